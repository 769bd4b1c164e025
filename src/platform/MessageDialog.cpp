#include "platform/MessageDialog.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/fl_draw.H>
#include <SDL.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/OS.h"
#include "platform/Window.h"

namespace sc {

namespace {

constexpr Fl_Font kGothic = FL_FREE_FONT;  // " IPAPGothic": the leading blank means plain style
constexpr int kFontPx = 12;
constexpr int kMargin = 16, kIcon = 32, kGap = 12;
constexpr int kButtonW = 88, kButtonH = 25, kButtonGap = 8;
constexpr int kTextMaxW = 440;

// A round badge with the kind's sign, as desktops draw it.
class TIconBox : public Fl_Box {
public:
  TIconBox(int x, int y, char kind) : Fl_Box(x, y, kIcon, kIcon), sign_(SignOf(kind)) {
    label(sign_);
    labelfont(FL_HELVETICA_BOLD);
    labelsize(22);
    switch (kind) {
      case 'x': colour_ = fl_rgb_color(200, 32, 32); labelcolor(FL_WHITE); break;
      case '!': colour_ = fl_rgb_color(240, 180, 0); labelcolor(FL_BLACK); break;
      default: colour_ = fl_rgb_color(30, 90, 200); labelcolor(FL_WHITE); break;
    }
  }
  void draw() override {
    fl_color(colour_);
    fl_pie(x(), y(), w(), h(), 0, 360);
    draw_label();
  }

private:
  static const char* SignOf(char kind) {
    switch (kind) {
      case 'x': return "×";
      case '!': return "!";
      case '?': return "?";
      default: return "i";
    }
  }
  const char* sign_;
  Fl_Color colour_ = FL_BLUE;
};

// Lines no wider than the box allows; Japanese has no spaces to break at, so
// a line is broken between any two characters.
std::string Wrapped(const std::string& text, int maxWidth) {
  std::string out, line;
  size_t at = 0;
  while (at < text.size()) {
    size_t len = 1;
    unsigned char c = static_cast<unsigned char>(text[at]);
    if (c >= 0xF0) len = 4;
    else if (c >= 0xE0) len = 3;
    else if (c >= 0xC0) len = 2;
    std::string ch = text.substr(at, len);
    at += len;
    if (ch == "\n") {
      out += line + "\n";
      line.clear();
      continue;
    }
    if (!line.empty() && fl_width((line + ch).c_str()) > maxWidth) {
      out += line + "\n";
      line.clear();
    }
    line += ch;
  }
  return out + line;
}

struct TChoice {
  const char* Caption;
  int32_t Answer;
};

std::vector<TChoice> ChoicesOf(int32_t flags) {
  switch (flags & 0x0F) {
    case mbYesNo: return {{"はい", idYes}, {"いいえ", idNo}};
    case mbOKCancel: return {{"OK", idOK}, {"キャンセル", idCancel}};
    default: return {{"OK", idOK}};
  }
}

// The rectangle the box is centred on: the launcher when it is up, else the
// game window, else the screen.
void OwnerFrame(int& x, int& y, int& w, int& h, const Fl_Window* box) {
  for (Fl_Window* win = Fl::first_window(); win; win = Fl::next_window(win)) {
    if (win == box || !win->visible() || win->parent()) continue;
    x = win->x();
    y = win->y();
    w = win->w();
    h = win->h();
    return;
  }
  Fl::screen_xywh(x, y, w, h);
  TWindow* game = TWindow::OnScreen();
  if (game && game->Handle() && !game->FullScreen()) {
    SDL_GetWindowPosition(game->Handle(), &x, &y);
    SDL_GetWindowSize(game->Handle(), &w, &h);
  }
}

// A full-screen game window would hide the box: it is a window while the box is up.
class TOutOfFullScreen {
public:
  TOutOfFullScreen() {
    TWindow* game = TWindow::OnScreen();
    if (game && game->Handle() && game->FullScreen()) {
      handle_ = game->Handle();
      SDL_SetWindowFullscreen(handle_, 0);
    }
  }
  ~TOutOfFullScreen() {
    if (handle_) SDL_SetWindowFullscreen(handle_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    // The game window has the keys again, not the desktop behind it.
    if (TWindow* game = TWindow::OnScreen(); game && game->Handle()) SDL_RaiseWindow(game->Handle());
  }
  TOutOfFullScreen(const TOutOfFullScreen&) = delete;
  TOutOfFullScreen& operator=(const TOutOfFullScreen&) = delete;

private:
  SDL_Window* handle_ = nullptr;
};

// The icon of the box's kind: 'x' error, '!' warning, '?' question, 'i' information.
char MessageIconKind(int32_t flags) {
  switch (flags & 0xF0) {
    case mbIconError: return 'x';
    case mbIconWarning: return '!';
    case mbIconQuestion: return '?';
    case mbIconInformation: return 'i';
    default: return (flags & 0x0F) == mbYesNo ? '?' : 'i';
  }
}

}  // namespace

int32_t ShowMessageDialog(const std::string& text, const std::string& caption, int32_t flags) {
  Fl::set_font(kGothic, " IPAPGothic");
  fl_open_display();
  fl_font(kGothic, kFontPx);
  std::string lines = Wrapped(text, kTextMaxW);
  int textW = 0, textH = 0;
  fl_measure(lines.c_str(), textW, textH, 0);
  std::vector<TChoice> choices = ChoicesOf(flags);
  int buttonsW = static_cast<int>(choices.size()) * (kButtonW + kButtonGap) - kButtonGap;
  int w = std::max({kMargin + kIcon + kGap + textW + kMargin, kMargin + buttonsW + kMargin, 240});
  int bodyH = std::max(kIcon, textH);
  int h = kMargin + bodyH + kGap + kButtonH + kGap;

  TOutOfFullScreen windowed;
  auto box = std::make_unique<Fl_Double_Window>(w, h);
  box->copy_label(caption.c_str());
  new TIconBox(kMargin, kMargin, MessageIconKind(flags));
  auto* message = new Fl_Box(kMargin + kIcon + kGap, kMargin + (bodyH - textH) / 2, textW, textH);
  message->copy_label(lines.c_str());
  message->labelfont(kGothic);
  message->labelsize(kFontPx);
  message->align(FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_INSIDE);

  // Escape or the window's close button gives the last choice (いいえ, キャンセル, or OK).
  int32_t answer = choices.back().Answer;
  struct TPress {
    int32_t* Out;
    int32_t Value;
  };
  std::vector<TPress> presses;
  presses.reserve(choices.size());
  int x = w - kMargin - buttonsW;
  for (size_t i = 0; i < choices.size(); ++i, x += kButtonW + kButtonGap) {
    auto* b = new Fl_Button(x, h - kGap - kButtonH, kButtonW, kButtonH);
    if (i == 0) b->shortcut(FL_Enter);  // Enter gives the first choice (OK, はい)
    b->label(choices[i].Caption);
    b->labelfont(kGothic);
    b->labelsize(kFontPx);
    presses.push_back({&answer, choices[i].Answer});
    b->callback(
        [](Fl_Widget* widget, void* press) {
          auto* p = static_cast<TPress*>(press);
          *p->Out = p->Value;
          widget->window()->hide();
        },
        &presses.back());
  }
  box->end();
  box->callback([](Fl_Widget* window, void*) { window->hide(); });

  int ox = 0, oy = 0, ow = 0, oh = 0;
  OwnerFrame(ox, oy, ow, oh, box.get());
  box->position(ox + (ow - w) / 2, oy + (oh - h) / 2);
  box->set_modal();
  box->show();
  while (box->shown()) Fl::wait();
  return answer;
}

}  // namespace sc
