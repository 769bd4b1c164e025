// Menu faults mended: a mission spoilt while the player picks an aircraft, and
// a damaged menu map.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/OS.h"
#include "shell/MenuScenes.h"
#include "support/World.h"
#include "world/CameraAndTerrain.h"
#include "world/TextSprites.h"

using namespace sc;
namespace fs = std::filesystem;

namespace {

// Replays two kinds of file damage against the menus by feeding timer ticks and mouse clicks into
// the form by hand. The constructor copies the mission into the fixture's folder and diverts
// message boxes into a list, so a test can count the boxes a player would have met. Clicks are
// found by caption and then run the frames that carry out the change of scene. A menu must have
// been drawn once before it is clicked, because the position comes from the sprite's measured
// text.
class MenuMendTest : public sc::test::WorldFixture {
protected:
  MenuMendTest() {
    fs::copy_file(std::string(STORMCREST_GAME_DIR) + "example.mis", folder / "example.mis");
    SetMessageBoxHook([this](const std::string& text, const std::string&, int32_t) {
      messages.push_back(text);
      return idOK;
    });
    form->MouseX = 320;
    form->MouseY = 300;
  }
  // The hook captures this, so it has to go before the fixture does; a later box would be pushed
  // into a destroyed vector.
  ~MenuMendTest() override { SetMessageBoxHook(nullptr); }
  void Frames(int n = 1) {
    for (int i = 0; i < n; ++i) form->DXTimerTimer(16);
  }
  void ClickOn(const std::string& caption) {
    for (int32_t i = 0; i < form->SpriteEngine_fixed.Count(); ++i)
      if (auto* item = dynamic_cast<TMojiIconSprite*>(form->SpriteEngine_fixed[i]); item && item->Caption == caption) {
        form->DXDrawMouseDown(TMouseButton::Left, 0, static_cast<int32_t>(item->X) + item->TextWidth / 2,
                              static_cast<int32_t>(item->Y) + item->TextHeight / 2);
        Frames(2);
        return;
      }
    ADD_FAILURE() << caption << " is not there";
  }
  std::vector<std::string> messages;
};

}  // namespace

TEST_F(MenuMendTest, MissionSpoiltWhileTheAircraftIsChosenSaysSoOnceThenTheList) {
  form->SwitchScene(SceneSingleList);
  Frames(1);
  ClickOn("example.mis");
  ClickOn("出撃準備へ");
  ASSERT_EQ(form->Scene, SceneAircraftSelect);
  // The player takes a while over the choice, as players do.
  Frames(200);
  // Cut only now, after the list and the briefing have accepted the file, so that the damage is
  // met by a reading that follows the aircraft click.
  fs::resize_file(folder / "example.mis", 1000);
  ClickOn("二式単戦　鍾馗Ⅰ型　乙");
  Frames(200);
  ASSERT_EQ(messages.size(), 1u) << "one message, not a second from the flight";
  EXPECT_EQ(messages[0].rfind(folder / "example.mis" + "のファイル形式が違います。", 0), 0u) << messages[0];
  EXPECT_EQ(form->Scene, SceneSingleList);
  EXPECT_FALSE(Game().InFlight);
}

TEST_F(MenuMendTest, TruncatedMenuMapIsNamedOnceInABoxAndTheMenusGoOn) {
  for (const char* f : {"normal2.map", "bigisland.map", "allyama.map"}) fs::remove(folder / f);
  fs::resize_file(folder / "allare.map", 5000);
  fs::resize_file(folder / "normal1.map", 0);
  const std::string damaged = " が壊れています。ゲームのデータが傷んでいるので、ゲームを入れ直してください。";

  form->SwitchScene(SceneTitle);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], folder / "normal1.map" + damaged);
  EXPECT_NE(ErrorLog().find(folder / "normal1.map" + damaged), std::string::npos) << "logged as before";
  EXPECT_EQ(Game().ScrollBackground, nullptr) << "the title over black, as for a missing map";
  Frames(3);

  // The lists draw one of four maps: the three missing ones are only logged, the short one is said once.
  for (int32_t visit = 0; visit < 12; ++visit) {
    form->SwitchScene(SceneCampaignList);
    Frames(1);
  }
  int32_t aboutAllare = 0;
  // Each comparison adds 0 or 1, so the sum counts exact copies of this one text.
  for (const std::string& m : messages) aboutAllare += m == folder / "allare.map" + damaged;
  EXPECT_EQ(aboutAllare, 1) << "once, however often the menus take that map";
  form->SwitchScene(SceneTitle);
  // One box for normal1.map and one for allare.map; the second visit to the title adds none.
  EXPECT_EQ(messages.size(), 2u) << "normal1.map is not said again";
  for (const std::string& m : messages) EXPECT_EQ(m.find("normal2.map"), std::string::npos) << "a missing map only logs";
  EXPECT_EQ(form->Scene, SceneTitle);
}
