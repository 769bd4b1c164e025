#pragma once
// A headless game window for driving the menus with frames and clicks.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/OS.h"
#include "support/World.h"
#include "world/TextSprites.h"

namespace sc::test {

// How often part stands in text.
inline int32_t Occurrences(const std::string& text, const std::string& part) {
  int32_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// A headless game window on a program folder with the maps and example.mis;
// message boxes are caught instead of shown.
class MenuFixture : public WorldFixture {
protected:
  MenuFixture() {
    std::filesystem::copy_file(std::string(STORMCREST_GAME_DIR) + "example.mis", folder / "example.mis");
    SetMessageBoxHook([this](const std::string& text, const std::string&, int32_t) {
      messages.push_back(text);
      return idOK;
    });
    form->MouseX = 320;
    form->MouseY = 300;
  }
  ~MenuFixture() override { SetMessageBoxHook(nullptr); }

  void Frames(int n = 1) {
    for (int i = 0; i < n; ++i) form->DXTimerTimer(16);
  }
  int64_t Flips() { return form->DXDraw.FlipCount(); }

  std::vector<TMojiIconSprite*> Items() {
    std::vector<TMojiIconSprite*> items;
    for (int32_t i = 0; i < form->SpriteEngine_fixed.Count(); ++i)
      if (auto* item = dynamic_cast<TMojiIconSprite*>(form->SpriteEngine_fixed[i])) items.push_back(item);
    return items;
  }
  TMojiIconSprite* Item(const std::string& caption) {
    for (TMojiIconSprite* item : Items())
      if (item->Caption == caption) return item;
    return nullptr;
  }
  // A click in the middle of an item as it was last drawn.
  void Click(const std::string& caption, TMouseButton button = TMouseButton::Left) {
    TMojiIconSprite* item = Item(caption);
    ASSERT_NE(item, nullptr) << caption;
    ASSERT_GT(item->TextWidth, 0) << caption << " has not been drawn";
    form->DXDrawMouseDown(button, 0, static_cast<int32_t>(item->X) + item->TextWidth / 2,
                          static_cast<int32_t>(item->Y) + item->TextHeight / 2);
  }
  // Clicks an item and runs the tick that applies the request; the new scene has drawn once after.
  void ClickOn(const std::string& caption) {
    Click(caption);
    Frames(2);
  }
  // A free-standing item drawn once, in a scene that listens to clicks.
  TMojiIconSprite* DrawnItem(double x, double y, int32_t kind, const std::string& command = "",
                             const std::string& caption = "一式戦　隼Ⅰ型") {
    form->Scene = SceneAircraftSelect;
    auto* item = new TMojiIconSprite(&form->SpriteEngine_fixed);
    item->X = x;
    item->Y = y;
    item->ItemKind = kind;
    item->Command = command;
    item->Caption = caption;
    form->SpriteEngine_fixed.Draw();
    return item;
  }
  std::string MisInFolder(const std::string& name) { return folder / name; }

  std::vector<std::string> messages;
};

}  // namespace sc::test
