// stormcrest-edit: the mission editor. Opens a mission script on its map,
// edits it in place with the mouse, shows the compiler's diagnostics as the
// author edits, and flies it at once.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "EditorWindow.h"
#include "ScriptDocument.h"

namespace {

constexpr int ExitDone = 0;
constexpr int ExitFailed = 1;
constexpr int ExitBadArguments = 2;

constexpr char Usage[] =
    "使い方: stormcrest-edit [SCRIPT]\n"
    "        stormcrest-edit --resave IN OUT\n"
    "  SCRIPT          開くミッションスクリプト（.msr、UTF-8 または Shift-JIS）。省くとテンプレートから始める\n"
    "  --resave IN OUT IN を開いてそのまま OUT に保存する（UTF-8）。変えていない UTF-8 のスクリプトは同じバイトになり、\n"
    "                  Shift-JIS のスクリプトは同じ文字の UTF-8 になる\n"
    "  --view X Y S    地図の左上を世界座標 (X, Y) に、縮尺を S（画面の点／世界のピクセル）にして開く\n"
    "  -h, --help      この説明\n";

int Bad(const std::string& message) {
  std::fprintf(stderr, "stormcrest-edit: %s\n%s", message.c_str(), Usage);
  return ExitBadArguments;
}

// The whole argument must be a number: "12x" fails because end stops at the 'x', and "" because
// end never moves.
bool Number(const char* text, double& out) {
  char* end = nullptr;
  out = std::strtod(text, &end);
  return end && *end == '\0' && end != text;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  sc::edit::TEditorStart start;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "-h" || a == "--help") {
      std::fputs(Usage, stdout);
      return ExitDone;
    }
    if (a == "--resave") {
      // Needs to be the first argument with exactly two after it, since it does its work here and
      // returns without opening a window.
      if (args.size() != 3 || i != 0) return Bad("--resave には IN と OUT の二つだけを指定します。");
      try {
        sc::edit::TScriptDocument doc = sc::edit::TScriptDocument::Open(args[1]);
        doc.Save(args[2]);
      } catch (const std::exception& e) {
        std::fprintf(stderr, "stormcrest-edit: %s\n", e.what());
        return ExitFailed;
      }
      return ExitDone;
    }
    if (a == "--view") {
      // At i = 0 at least four arguments must be present: the option and its three values.
      if (i + 3 >= args.size()) return Bad("--view には X Y S が要ります。");
      // Number writes straight into start.View even when it fails, which does no harm because Bad
      // ends the run.
      if (!Number(args[i + 1].c_str(), start.View.Left) || !Number(args[i + 2].c_str(), start.View.Top) ||
          !Number(args[i + 3].c_str(), start.View.Scale) || start.View.Scale <= 0 || start.View.Scale > 1)
        return Bad("--view の値が正しくありません（S は 0 より大きく 1 以下）。");
      start.ViewGiven = true;
      // Skips the three values, so a negative coordinate such as -500 is not taken for an unknown
      // option below.
      i += 3;
      continue;
    }
    // A lone "-" is not an option and is kept as the script's name.
    if (a.size() > 1 && a[0] == '-') return Bad("知らないオプションです: " + a);
    if (!start.Script.empty()) return Bad("スクリプトは一つだけ開けます。");
    start.Script = a;
  }
  return sc::edit::RunEditorWindow(start);
}
