// The game window: start-up, the frame loop, the scene machine and its services.
#include <gtest/gtest.h>
#include <strings.h>

#include <filesystem>
#include <future>
#include <map>
#include <optional>
#include <stdexcept>
#include <thread>

#include "launcher/LauncherState.h"
#include "platform/Archive.h"
#include "platform/Numbers.h"
#include "platform/OS.h"
#include "shell/Logs.h"
#include "shell/MainForm.h"
#include "support/TempFolder.h"
#include "support/World.h"
#include "world/TextSprites.h"

using namespace sc;
using sc::test::ReadFile;
using sc::test::TempFolder;
using sc::test::WriteFile;
namespace fs = std::filesystem;

namespace {

// A program folder with the built game data, and a headless game window on it.
struct GameFixture : sc::test::GameFolderFixture {
  // Being a member, the window is destroyed before the base fixture. Tests that need a second
  // window reset it first, as Create builds the new one before the old one is released.
  std::unique_ptr<TMainForm> form;

  GameFixture() : GameFolderFixture("sc_game") {}
  ~GameFixture() override { form.reset(); }
  TMainForm& Create() {
    form = std::make_unique<TMainForm>(false);
    form->FormCreate();
    return *form;
  }
  // The display as the start button leaves it.
  TMainForm& Started() {
    TMainForm& f = Create();
    // Start-up leaves the display at 8 bits; the new depth is set between Finalize and Initialize
    // so that the display is opened again with it.
    f.DXDraw.Finalize();
    f.DXDraw.DisplayBitCount = 16;
    f.DXDraw.Initialize();
    return f;
  }
  std::string ErrorLog() { return ReadFile(folder / "ERRORS.LOG"); }
};

// Counts every match, ignoring case, where a lookup by name would hide a duplicate.
int32_t CountNamed(TDXImageList& list, const std::string& name) {
  int32_t n = 0;
  for (int32_t i = 0; i < list.Items.Count(); ++i)
    if (strcasecmp(list.Items[i].Name.c_str(), name.c_str()) == 0) ++n;
  return n;
}

}  // namespace

// One start-up checked from end to end: an empty error log, the paths, the 8-bit display with the
// archive's palette, the sounds, and the debris picture made from the ship.
TEST_F(GameFixture, StartUpLoadsArchivesPaletteSoundsAndMakesFletcherDebris) {
  TMainForm& f = Create();
  EXPECT_EQ(ErrorLog(), "");
  EXPECT_EQ(f.MissionFile, folder.Path() + "example.mis");
  EXPECT_EQ(f.FindFileDirectory, folder.Path());
  EXPECT_TRUE(f.DXDraw.Initialized());
  EXPECT_EQ(f.DXDraw.BitCount(), 8);
  EXPECT_EQ(f.DXDraw.ColorTable, f.ImageList.Items.ColorTable);
  EXPECT_EQ(f.DXDraw.DefColorTable, f.ImageList.Items.ColorTable);
  EXPECT_NE(f.MapSurface, nullptr);
  EXPECT_TRUE(f.DXTimer.Enabled());
  for (const char* name : {"baku", "Explosion", "30cal", "50cal", "kan", "bazooka", "bomb_drop", "destroyed",
                           "tank_hou", "20mm"})
    EXPECT_NO_THROW(f.DXWaveList.Find(name)) << name;
  ASSERT_GE(f.DXWaveMusicList.Count(), 1);
  EXPECT_TRUE(f.DXWaveMusicList[0].Looped);

  ASSERT_EQ(CountNamed(f.ImageList, "Fletcher"), 1);
  ASSERT_EQ(CountNamed(f.ImageList, "Fletcher_JIB"), 1);
  TPictureCollectionItem& ship = f.ImageList.Items.Find("Fletcher");
  TPictureCollectionItem& debris = f.ImageList.Items.Find("Fletcher_JIB");
  EXPECT_EQ(debris.Pixels(), ship.Pixels());
  EXPECT_EQ(debris.Transparent, ship.Transparent);
  int32_t pw = debris.PatternWidth(), ph = debris.PatternHeight();
  // The pattern size is drawn at random, so any of the three divisors passes. A ship pattern 120
  // wide may give debris 40, 30 or 24 wide.
  EXPECT_TRUE(pw == ship.PatternWidth() / 3 || pw == ship.PatternWidth() / 4 || pw == ship.PatternWidth() / 5) << pw;
  EXPECT_TRUE(ph == ship.PatternHeight() / 5 || ph == ship.PatternHeight() / 6 || ph == ship.PatternHeight() / 7) << ph;
}

// The game's one random generator, read in the background: the reading
// thread draws nothing, and the debris is cut on the main thread when the data
// is taken in, leaving the generator as a start-up at once leaves it.
TEST_F(GameFixture, ReadingInTheBackgroundDrawsTheRandomNumbersAsAtOnce) {
  struct TDrawn {
    // What a start-up leaves behind that depends on the generator; two start-ups are equal when
    // both seeds and all debris sizes are.
    uint32_t StartSeed = 0, SeedAfter = 0;
    std::map<std::string, std::pair<int32_t, int32_t>> Debris;  // pattern sizes
    bool operator==(const TDrawn&) const = default;
  };
  auto drawn = [](TMainForm& f) {
    TDrawn d{f.Recorder.StartSeed, RandSeed, {}};
    for (int32_t i = 0; i < f.ImageList.Items.Count(); ++i) {
      const TPictureCollectionItem& p = f.ImageList.Items[i];
      if (p.Name.ends_with("_JIB")) d.Debris[p.Name] = {p.PatternWidth(), p.PatternHeight()};
    }
    return d;
  };
  for (uint32_t seed : {1u, 27183u, 0xFFFFFFF0u}) {
    SCOPED_TRACE(seed);
    // The fixed seed holds for both windows below, which is why RandSeed is expected back at this
    // value after the first one has drawn.
    SetFixedSeed(seed);
    TDrawn atOnce = drawn(Create());
    form.reset();
    // Without this, two start-ups that made no debris would compare as equal.
    ASSERT_GE(atOnce.Debris.size(), 3u);
    std::promise<void> gate;
    form = std::make_unique<TMainForm>(false);
    // The reading thread waits at this gate until the seed has been checked; otherwise it could be
    // done before the check. It is set before FormCreate, which starts the reading. share() makes
    // the capture copyable, as a plain future is not.
    form->OnReadingBegins = [opened = gate.get_future().share()] { opened.wait(); };
    form->FormCreate(TDataReading::InBackground);
    EXPECT_EQ(RandSeed, seed) << "nothing drawn before the data is in";
    gate.set_value();
    while (!form->DataRead()) std::this_thread::yield();
    EXPECT_EQ(RandSeed, seed) << "the reading thread drew";
    // Finished reading is not yet taken in: this call does that on the main thread, and the random
    // numbers are drawn here.
    form->AwaitData();
    EXPECT_TRUE(drawn(*form) == atOnce);
    form.reset();
  }
  // Lifts the fixed seed, which would otherwise outlast this test in the same process.
  SetFixedSeed(std::nullopt);
}

// Fletcher_JIB is in the archive but Fletcher is not. The count staying at 4 shows that the debris
// name is not itself taken for a ship to copy.
TEST_F(GameFixture, ArchiveWithoutTheThreeNamesGetsNoCopies) {
  TImageArchive a;
  for (int i = 0; i < 256; ++i) a.Palette[i] = {static_cast<uint8_t>(i), 0, 0, 0};
  for (const char* name : {"title", "mouse", "bottles", "Fletcher_JIB"}) {
    TArchiveImage img;
    img.Name = name;
    img.Picture.Width = img.Picture.Height = 4;
    img.Picture.Pixels.assign(16, 1);
    a.Images.push_back(img);
  }
  // The archive is replaced before Create, since start-up reads it there.
  WriteImageArchive(folder / "img.dat", a);
  TMainForm& f = Create();
  EXPECT_EQ(f.ImageList.Items.Count(), 4);
}

TEST_F(GameFixture, ExpMusicIsPreferredAndDefMusicNotRead) {
  TSoundSamples s;
  s.Name = "Expansion";
  s.Samples.assign(100, 0);
  WriteSoundArchive(folder / "ExpMusic.dxw", {s});
  // Reading this file would fail and leave an entry in the error log, so the empty log below shows
  // that it was left alone.
  WriteFile(folder / "DefMusic.dxw", "broken");
  TMainForm& f = Create();
  EXPECT_EQ(ErrorLog(), "");
  ASSERT_EQ(f.DXWaveMusicList.Count(), 1);
  EXPECT_EQ(f.DXWaveMusicList[0].Name, "Expansion");
  EXPECT_TRUE(f.DXWaveMusicList[0].Looped) << "every music item is looped";
}

TEST_F(GameFixture, MissingArchiveIsLoggedAndTheRestSkipped) {
  fs::remove(folder / "mapimg.dat");
  // The failure must not escape from start-up: Create returns a window, and the error is found in
  // the log.
  TMainForm& f = Create();
  std::string log = ErrorLog();
  EXPECT_NE(log.find("mapimg.dat"), std::string::npos) << log;
  EXPECT_EQ(f.DXWaveList.Count(), 0) << "the steps after the failure did not run";
}

TEST_F(GameFixture, OpeningRunsEightyFramesThenTitleStartsCountingAtOne) {
  TMainForm& f = Started();
  f.SwitchScene(SceneOpening);
  EXPECT_EQ(f.Scene, SceneOpening);
  ASSERT_EQ(f.SpriteEngine_fixed.Count(), 0);
  f.DXTimerTimer(16);
  f.DXTimerTimer(16);
  EXPECT_EQ(f.SpriteEngine_fixed.Count(), 1) << "the splash is released at frame 1";
  // With the two ticks above this makes 81, for frames 0 to 80, so the count stands at 81 and the
  // next tick changes the scene.
  for (int i = 2; i <= 80; ++i) f.DXTimerTimer(16);
  EXPECT_EQ(f.Scene, SceneOpening);
  EXPECT_EQ(f.SceneFrames, 81);
  f.DXTimerTimer(16);
  EXPECT_EQ(f.Scene, SceneTitle);
  EXPECT_EQ(f.SceneFrames, 1) << "the new scene's count includes the frame that switched to it";
  // The title may have sprites of its own, so the check is for the splash's type and not for an
  // empty engine.
  for (int32_t i = 0; i < f.SpriteEngine_fixed.Count(); ++i)
    EXPECT_EQ(dynamic_cast<TMojiSprite*>(f.SpriteEngine_fixed[i]), nullptr) << "leaving cleared the splash";
}

TEST_F(GameFixture, PendingSceneIsAppliedAfterTheStepAndBeforeTheFlip) {
  TMainForm& f = Started();
  f.SwitchScene(SceneTitle);
  f.MouseX = 320;
  f.MouseY = 240;
  f.DXTimerTimer(16);
  int64_t flips = f.DXDraw.FlipCount();
  // Every fourth pixel both ways is sampled, 160 * 120 = 19200 in all, and those that are not
  // black are counted.
  int32_t lit = 0;
  for (int32_t y = 0; y < 480; y += 4)
    for (int32_t x = 0; x < 640; x += 4) lit += f.DXDraw.PresentedPixel(x, y) != TRGB{0, 0, 0};
  EXPECT_GT(lit, 0) << "the title frame draws the title picture and the cursor";

  // The tick still steps the title, then changes the scene, then flips once. The black picture
  // below shows that the title's frame was not presented after the change.
  f.PendingScene = SceneCampaignList;
  f.DXTimerTimer(16);
  EXPECT_EQ(f.Scene, SceneCampaignList);
  EXPECT_EQ(f.PendingScene, 0);
  EXPECT_EQ(f.SceneFrames, 0) << "the new scene's own step runs from the next tick";
  EXPECT_EQ(f.DXDraw.FlipCount(), flips + 1);
  for (int32_t y = 0; y < 480; y += 40)
    for (int32_t x = 0; x < 640; x += 40) ASSERT_EQ(f.DXDraw.PresentedPixel(x, y), (TRGB{0, 0, 0})) << x << "," << y;

  f.PendingScene = SceneTitle;
  f.DXTimerTimer(16);
  EXPECT_EQ(f.ReturnScene, SceneCampaignList) << "leaving a list scene remembers it";
}

// The lag passes through unchanged, even 250. In fixed step both a long and a short lag count as
// 16, so the game's movement does not depend on the machine's speed.
TEST_F(GameFixture, MoveCountIsSixteenInFixedStepAndTheLagOtherwise) {
  TMainForm& f = Started();
  f.SwitchScene(SceneTitle);
  f.DXTimerTimer(250);
  EXPECT_EQ(f.MoveCount, 250);
  f.FixedStep = true;
  f.DXTimerTimer(250);
  EXPECT_EQ(f.MoveCount, 16);
  f.DXTimerTimer(3);
  EXPECT_EQ(f.MoveCount, 16);
}

TEST_F(GameFixture, ResultScenesReturnToTheListTheMissionCameFrom) {
  TMainForm& f = Started();
  for (uint8_t list : {SceneCampaignList, SceneSingleList}) {
    f.SwitchScene(list);
    // The briefing and the result scene come after the list, and neither may overwrite the
    // remembered list.
    f.SwitchScene(SceneBriefing);
    f.SwitchScene(SceneFailure);
    // This makes 82 ticks, frames 0 to 81, the same length as the opening.
    for (int i = 0; i <= 81; ++i) f.DXTimerTimer(16);
    EXPECT_EQ(f.Scene, list);
  }
}

TEST_F(GameFixture, CommonEnterResetsViewsAndCounts) {
  TMainForm& f = Started();
  f.SwitchScene(SceneTitle);
  // All are set to true first, so that the values read below can only come from the scene change.
  f.Flight.MapView = f.Flight.DebugView = f.Flight.WingmenFollow = true;
  f.SceneFrames = 55;
  f.SwitchScene(SceneSingleList);
  EXPECT_FALSE(f.Flight.MapView);
  EXPECT_FALSE(f.Flight.DebugView);
  EXPECT_FALSE(f.Flight.WingmenFollow);
  EXPECT_EQ(f.SceneFrames, 0);
}

// The margin is 300 around 640 x 480, so x plays between -300 and 940 and y between -300 and 780,
// with the limits themselves already silent.
TEST_F(GameFixture, PlaySoundAtCullsStrictlyOutsideTheScreenMargin) {
  TMainForm& f = Started();
  // A name that is not in the list raises only when the position lets it play.
  struct Case { double x, y; bool plays; };
  for (Case c : {Case{0, 0, true}, {-299.9, 779.9, true}, {939.9, -299.9, true}, {-300, 0, false}, {940, 0, false},
                 {0, -300, false}, {0, 780, false}, {5000, 5000, false}}) {
    if (c.plays)
      EXPECT_THROW(f.PlaySoundAt("no such sound", c.x, c.y), EWaveNotFound) << c.x << "," << c.y;
    else
      EXPECT_NO_THROW(f.PlaySoundAt("no such sound", c.x, c.y)) << c.x << "," << c.y;
  }
  EXPECT_NO_THROW(f.PlaySoundAt("kan", 100, 100));
}

TEST_F(GameFixture, ErrorInAHandlerReachesTheErrorLog) {
  TMainForm& f = Started();
  // Guard has to catch the exception and log it; if it got out, the test would fail here.
  Application().Guard([&] { f.PlaySound("no such sound"); });
  std::string log = ErrorLog();
  EXPECT_NE(log.find("no such sound"), std::string::npos) << log;
  EXPECT_EQ(log.substr(log.size() - 3), ")\r\n");
}

TEST_F(GameFixture, FadeLeavesTheScreenInTheColour) {
  TMainForm& f = Started();
  f.SwitchScene(SceneTitle);
  f.DXTimerTimer(16);
  // Taken after the title's tick, so that tick's own flip is not counted among the fade's.
  int64_t flips = f.DXDraw.FlipCount();
  f.FadeOut({255, 0, 0}, 1000);
  EXPECT_EQ(f.DXDraw.FlipCount(), flips + 5) << "four fills and flips, then one more";
  EXPECT_EQ(f.DXDraw.PresentedPixel(10, 10), (TRGB{255, 0, 0}));
}
