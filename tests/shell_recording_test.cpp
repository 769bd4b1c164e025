// Flight recordings: the file format, where the game keeps them, and a flight
// recorded in a headless game window played back to the same end.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/Keys.h"
#include "platform/Numbers.h"
#include "platform/OS.h"
#include "shell/FlightRecorder.h"
#include "shell/HeadlessGame.h"
#include "shell/MainForm.h"
#include "shell/Recording.h"
#include "shell/RecordingFolder.h"
#include "shell/ReplayViewer.h"
#include "support/TempFolder.h"

using namespace sc;
namespace fs = std::filesystem;

namespace {

// Tests flight recordings at three levels: the text form and its parser, the folder where
// recordings are kept and pruned, and whole flights flown headless and played back. A sample
// recording with values at the corners of the format is written out, read back and damaged piece
// by piece. The flight tests take what the form's recorder delivers, send it through a file on
// disk and let the playback or the viewer compare the world with the recorded one. In playback the
// order matters: open the recording, prepare the start, create the game, prepare the take-off, and
// only then take off.
TRecording Sample() {
  TRecording r;
  r.Mission = "1.cap";
  r.MissionSha256 = std::string(64, 'a');
  r.List = SceneCampaignList;
  r.Difficulty = 2;
  r.AircraftName = "三式戦　飛燕 Ⅰ型　丙";
  // Above 2147483647, so a seed read back as a signed 32-bit number would not survive.
  r.Seed = 4000000000u;
  r.StartSeed = 7;
  r.DesktopWidth = 1920;
  r.DesktopHeight = 1080;
  r.FixedStep = false;
  r.Paused = true;
  r.PauseFrames = 4;
  r.StartStates = 0x5;
  // Frame n is stored at index n - 1, so these entries are frames 1 to 130, and End.Frame below is
  // 130 too.
  r.MoveCounts = std::vector<int32_t>(130, 16);
  r.MoveCounts[0] = 1279;  // the frame after the take-off's fade
  r.MoveCounts[1] = 17;
  r.MoveCounts[2] = 51;
  r.MoveCounts[3] = 52;
  r.MoveCounts[4] = 3;
  r.MoveCounts[129] = 33;
  for (int i = 64; i < 70; ++i) r.MoveCounts[i] = 17;  // a 60-Hz display's frames
  // Inputs stand in order of arrival, and none may lie beyond the last frame: the key-up at 130 is
  // the latest allowed, and the parser refuses the same one at 131.
  r.Inputs = {{1, TRecordedInput::KeyDown, vk::Space, 0, 0},
              {1, TRecordedInput::States, 0, 0, 0x14},
              {5, TRecordedInput::KeyDown, vk::F(7), ssAlt, 0},
              {5, TRecordedInput::KeyUp, vk::F(7), ssAlt, 0},
              // A held key repeats: runs of repeats, broken by a long gap and by another key.
              {10, TRecordedInput::KeyDown, vk::Left, 0, 0},
              {10, TRecordedInput::States, 0, 0, 0x4},
              {12, TRecordedInput::KeyDown, vk::Left, 0, 0},
              {14, TRecordedInput::KeyDown, vk::Left, 0, 0},
              {14, TRecordedInput::KeyDown, vk::Left, 0, 0},
              {60, TRecordedInput::KeyDown, vk::Left, 0, 0},
              {60, TRecordedInput::States, 0, 0, (1ull << isStateCount) - 1},
              {61, TRecordedInput::KeyDown, vk::Left, 0, 0},
              {61, TRecordedInput::KeyUp, vk::Left, 0, 0},
              {70, TRecordedInput::KeyDown, vk::Right, ssShift, 0},
              {70, TRecordedInput::KeyDown, vk::Right, ssShift, 0},
              {71, TRecordedInput::KeyDown, vk::Right, 0, 0},
              {130, TRecordedInput::KeyUp, vk::Space, 0, 0}};
  r.Checksums = {{60, 0xfedcba9876543210ull}, {120, 1}};
  r.End = {"failure", 130, 10000, 0x1234, TRecordedPlayer{-300, 45299, 359, 0.7f, 12, -1, 16}};
  return r;
}

void ExpectSame(const TRecording& a, const TRecording& b) {
  EXPECT_EQ(a.Mission, b.Mission);
  EXPECT_EQ(a.MissionSha256, b.MissionSha256);
  EXPECT_EQ(a.List, b.List);
  EXPECT_EQ(a.Difficulty, b.Difficulty);
  EXPECT_EQ(a.AircraftName, b.AircraftName);
  EXPECT_EQ(a.Seed, b.Seed);
  EXPECT_EQ(a.StartSeed, b.StartSeed);
  EXPECT_EQ(a.DesktopWidth, b.DesktopWidth);
  EXPECT_EQ(a.DesktopHeight, b.DesktopHeight);
  EXPECT_EQ(a.FixedStep, b.FixedStep);
  EXPECT_EQ(a.Paused, b.Paused);
  EXPECT_EQ(a.PauseFrames, b.PauseFrames);
  EXPECT_EQ(a.StartStates, b.StartStates);
  EXPECT_EQ(a.MoveCounts, b.MoveCounts);
  // An assertion rather than an expectation, because the loop indexes both lists and would read
  // past the end of a shorter one.
  ASSERT_EQ(a.Inputs.size(), b.Inputs.size());
  for (size_t i = 0; i < a.Inputs.size(); ++i) {
    EXPECT_EQ(a.Inputs[i].Frame, b.Inputs[i].Frame) << i;
    EXPECT_EQ(a.Inputs[i].Kind, b.Inputs[i].Kind) << i;
    EXPECT_EQ(a.Inputs[i].Key, b.Inputs[i].Key) << i;
    EXPECT_EQ(a.Inputs[i].Shift, b.Inputs[i].Shift) << i;
    EXPECT_EQ(a.Inputs[i].StateBits, b.Inputs[i].StateBits) << i;
  }
  EXPECT_EQ(a.Checksums, b.Checksums);
  EXPECT_EQ(a.End.Outcome, b.End.Outcome);
  EXPECT_EQ(a.End.Frame, b.End.Frame);
  EXPECT_EQ(a.End.Score, b.End.Score);
  EXPECT_EQ(a.End.Hash, b.End.Hash);
  EXPECT_EQ(a.End.Player, b.End.Player);
}

// An empty result means the text was accepted. Only ERecordingError is caught, so any other
// exception fails the test that called.
std::string ErrorOf(const std::string& text) {
  try {
    ParseRecording(text, "x.screp");
  } catch (const ERecordingError& e) {
    return e.what();
  }
  return "";
}

TEST(RecordingFormat, EverythingWrittenReadsBackTheSame) {
  TRecording r = Sample();
  std::string text = WriteRecording(r);
  ExpectSame(r, ParseRecording(text, "x.screp"));
  // Keys of one frame share its line, in arrival order, the hash last.
  EXPECT_NE(text.find("\n5 k118+2 u118+2\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n60 r1 sfffffffff cfedcba9876543210\n61 u37\n65 bv100000000000\n70 k39+1 r\n71 k39\n"), std::string::npos) << text;
  // The line "12 r20" holds three repeats of key 37: at frame 12, two frames later at 14, and none
  // later, again at 14. The next comes 46 frames on, too long a gap, so frame 60 opens a run of
  // its own, "r1", which covers 60 and 61.
  EXPECT_NE(text.find("\n10 k37 s4\n12 r20\n"), std::string::npos) << text;
  // Times beyond 16..51 ms are written out; frames of 16 and 17 ms only go five a character.
  EXPECT_NE(text.find("\n1 t(1279)1z(52)(3)0"), std::string::npos) << text;
  // Frames 65 to 69 took 17 ms each: five set bits make 31, written v. Frame 70 is the last of the
  // 17 ms frames and the lowest bit of the next character, hence the 1.
  EXPECT_NE(text.find("\n65 bv100000000000\n"), std::string::npos) << text;
  // A single character counts from 16 ms, 0 to 9 and then letters. Frame 129 with 16 ms is 0, and
  // frame 130 with 33 ms is 17 above, which is h.
  EXPECT_NE(text.find("\n129 t0h\n"), std::string::npos) << text;

  // The player's state at the end is optional, so a recording without it must read back as well.
  r.End.Player.reset();
  r.End.Outcome = "closed";
  ExpectSame(r, ParseRecording(WriteRecording(r), "x.screp"));
}

TEST(RecordingFormat, UnusableFilesAreRefusedNamingTheFileAndTheReason) {
  std::string good = WriteRecording(Sample());
  // The searched text must occur in the sample, or replace throws for a position out of range. The
  // leading line break in many of them ties the match to a whole frame number, so that 5 is not
  // found within 65.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string t = good;
    t.replace(t.find(from), from.size(), to);
    return t;
  };
  // Each case pairs a damaged text with a word from its refusal. "s1fffffffff" has one bit more
  // than the full set of states, fffffffff, and "t0hh" gives a time to frame 131 of a flight that
  // ended at 130.
  struct TCase {
    std::string Text, Reason;
  } cases[] = {
      {"", "フライトレコーディングではありません"},
      {"PK\x03\x04 not ours", "フライトレコーディングではありません"},
      {replaced("RECORDING 1", "RECORDING 2"), "新しい形式 2"},
      {good.substr(0, good.size() / 2), "途中で切れています"},
      {good.substr(0, good.find("\ntime") + 1), "途中で切れています（time"},
      {replaced("mission 1.cap", "mission ../../etc/passwd"), "フォルダ"},
      {replaced("difficulty 2", "difficulty 3"), "難易度"},
      {replaced("list campaign", "list other"), "一覧"},
      {replaced("\n5 k118+2", "\n5 q118+2"), "知らない項目"},
      {replaced("\n5 k118+2", "\n5 k999"), "キー"},
      {replaced("\n60 r1 sfffffffff", "\n60 r1 s1fffffffff"), "入力状態"},
      {replaced("\n12 r20", "\n12 r2!"), "繰り返しの間隔"},
      {replaced("\n70 k39+1 r", "\n70 r"), "繰り返すキー"},
      {replaced("\n65 bv1", "\n65 bw1"), "フレーム時間の文字"},
      {replaced("\n130 u32", "\n131 u32"), "最後のフレームより後"},
      {replaced("\n129 t0h", "\n129 t0hh"), "最後のフレームより後"},
      {replaced("\n5 k118+2", "\n0 k118+2"), "フレーム番号"},
      {replaced("end failure", "end maybe"), "終わり方"},
      {good + "extra\n", "続き"},
      {replaced("\n1 t(1279)", "\n1 t(1279"), "フレーム時間"},
  };
  for (const TCase& c : cases) {
    std::string error = ErrorOf(c.Text);
    EXPECT_NE(error.find("x.screp"), std::string::npos) << error;
    EXPECT_NE(error.find(c.Reason), std::string::npos) << c.Reason << " / " << error;
  }
}

TEST(RecordingFormat, EveryCutAndRandomBytesAreRefusedWithoutCrashing) {
  std::string good = WriteRecording(Sample());
  // The loop leaves out the cut that loses only the last character, so nothing is claimed about
  // that one.
  for (size_t n = 0; n + 1 < good.size(); ++n)
    EXPECT_FALSE(ErrorOf(good.substr(0, n)).empty()) << "cut at " << n;
  // The fixed seed gives the same noise in every run, so a failure can be repeated.
  std::mt19937 random(3);
  for (int i = 0; i < 200; ++i) {
    std::string noise(static_cast<size_t>(random() % 400), '\0');
    for (char& c : noise) c = static_cast<char>(random());
    // Odd rounds put the noise behind a genuine first third, which takes the parser past the
    // header before it meets the damage.
    if (i % 2) noise = good.substr(0, good.size() / 3) + noise;
    EXPECT_FALSE(ErrorOf(noise).empty());
  }
}

TEST(RecordingFormat, TheDigestIsSha256) {
  EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // An unreadable file gives an empty text, which cannot be mistaken for the digest of an empty
  // file.
  EXPECT_EQ(FileSha256("/nonexistent/file"), "");
}

TEST(RecordingFolder, NamesAreDatedAndSafeWhateverTheMissionIsCalled) {
  std::tm t{};
  // Years count from 1900 and months from 0, so 126 and 11 mean December 2026.
  t.tm_year = 126;
  t.tm_mon = 11;
  t.tm_mday = 18;
  t.tm_hour = 23;
  t.tm_min = 4;
  t.tm_sec = 5;
  t.tm_isdst = -1;
  std::time_t when = std::mktime(&t);
  EXPECT_EQ(RecordingFileName(when, "1.cap"), "20261218-230405-1.screp");
  // The six characters of "../../" become one underscore each, so no path can slip into the name.
  // The two kanji below also give six, because each is three bytes in UTF-8.
  EXPECT_EQ(RecordingFileName(when, "../../x.mis"), "20261218-230405-______x.screp");
  EXPECT_EQ(RecordingFileName(when, "敵機.mis"), "20261218-230405-______.screp");
  EXPECT_EQ(RecordingFileName(when, ".mis"), "20261218-230405-_mis.screp");
  // The date part with its dashes has 16 characters, the mission's name is cut to 48, and ".screp"
  // adds 6.
  EXPECT_EQ(RecordingFileName(when, std::string(300, 'a') + ".mis").size(), 16 + 48 + 6);
}

TEST(RecordingFolder, KeepsTheLatestAsLastAndNoMoreThanAHundred) {
  test::TempFolder folder("replays");
  std::string replays = folder / "replays";
  fs::create_directories(replays);
  // An old recording of another name and a stray file stay out of the count.
  std::ofstream(replays + "/notes.txt") << "mine";
  TRecording r = Sample();
  std::time_t start = 1'700'000'000;
  std::string first;
  for (int i = 0; i < RecordingsKept + 5; ++i) {
    r.End.Score = i;
    // Halving the index gives two recordings the same second, such as 0 and 1. They need different
    // names all the same, or one would overwrite the other and the count below would fall short.
    std::string path = KeepRecording(r, replays, start + i / 2);  // two flights a second
    if (i == 0) first = path;
    EXPECT_EQ(test::ReadFile(path), WriteRecording(r));
    EXPECT_EQ(test::ReadFile(replays + "/last.screp"), WriteRecording(r));
  }
  int kept = 0;
  for (const auto& e : fs::directory_iterator(replays)) kept += e.path().extension() == ".screp";
  EXPECT_EQ(kept, RecordingsKept + 1);  // and last.screp
  EXPECT_FALSE(fs::exists(first)) << "the oldest goes first";
  EXPECT_TRUE(fs::exists(replays + "/notes.txt"));
  // No half-written file may stay behind under a temporary name.
  for (const auto& e : fs::directory_iterator(replays)) EXPECT_NE(e.path().extension(), ".part");
}

TEST(RecordingFolder, AFolderThatCannotBeWrittenIsLoggedOnceAndTheGameGoesOn) {
  test::TempFolder folder("replays");
  std::ofstream(folder / "replays") << "a file where the folder should be";
  EXPECT_THROW(KeepRecording(Sample(), folder / "replays", 0), std::runtime_error);
  // The program folder is a setting of the whole process, so it is put back before the checks,
  // which may leave the test early.
  std::string before = ProgramFolder();
  SetProgramFolder(folder.Path());
  KeepFlightRecording(Sample());
  // The second failure must stay silent; the search below starts one character after the first
  // message to prove it.
  KeepFlightRecording(Sample());
  SetProgramFolder(before);
  std::string log = test::ReadFile(folder / "ERRORS.LOG");
  size_t first = log.find("飛行の記録を保存できません");
  ASSERT_NE(first, std::string::npos) << log;
  EXPECT_EQ(log.find("飛行の記録を保存できません", first + 1), std::string::npos) << log;
}

// A flight in the headless game, flown with keys, recorded, then played back.
class RecordedFlight : public ::testing::Test {
protected:
  void SetUp() override {
    SetProgramFolder(STORMCREST_GAME_DIR);
    SetFixedSeed(5);
  }
  // These settings outlive the form, so one left over would reach the next test.
  void TearDown() override {
    SetFixedSeed(std::nullopt);
    SetDesktopSizeOverride(std::nullopt);
    SetProgramFolder(STORMCREST_GAME_DIR);
  }

  // Keys as a player presses them, the pause, the map, the wingmen, abandoning at the end.
  TRecording Fly() {
    auto form = StartHeadlessGame({8, 1});
    std::optional<TRecording> recorded;
    form->Recorder.OnFinished = [&](const TRecording& r) { recorded = r; };
    form->FixedStep = false;
    form->AircraftName = "四式戦　疾風 乙型";
    EXPECT_TRUE(HeadlessTakeOff(*form, std::string(STORMCREST_GAME_DIR) + "dogfight.mis", SceneSingleList));
    // A positive number presses the key and a negative one releases it, each in the given round of
    // the loop below.
    const std::pair<int32_t, int32_t> keys[] = {{1, vk::Space},     {1, vk::Left},      {40, -vk::Left},
                                                {41, vk::Down},     {42, -vk::Down},      {60, vk::Letter('M')},
                                                {61, -vk::Letter('M')}, {90, vk::Letter('P')}, {91, -vk::Letter('P')},
                                                {99, vk::Letter('P')},  {99, -vk::Letter('P')}, {120, vk::Letter('F')},
                                                {150, -vk::Space},  {200, vk::Escape}};
    // The loop counts its own rounds, not flight frames. Keys still arrive while the timer is
    // stopped, which is how the P in round 99 can end the pause begun in round 90.
    for (int32_t frame = 1; frame <= 260 && form->Scene == SceneFlight; ++frame) {
      for (auto [at, key] : keys)
        if (at == frame) key > 0 ? form->PressKey(key) : form->ReleaseKey(-key);
      // The step runs through 16, 25 and 34 ms in turn, so the recording has to carry real frame
      // times and not one constant.
      if (form->DXTimer.Enabled()) Application().Guard([&] { form->DXTimer.Tick(16 + frame % 3 * 9); });
    }
    EXPECT_NE(form->Scene, SceneFlight);
    EXPECT_TRUE(recorded.has_value());
    return recorded.value_or(TRecording{});
  }

  // Played back headless as the simulator does; the playback's verdict.
  std::string PlayBack(const TRecording& recording, TRecordingEnd* played = nullptr) {
    std::string mission;
    std::string path = folder_ / "flight.screp";
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before it is opened for reading.
    std::ofstream(path, std::ios::binary) << WriteRecording(recording);
    TFlightPlayback playback(OpenRecording(path, mission));
    PrepareStart(playback.Recording());
    auto form = StartHeadlessGame({8, recording.Difficulty});
    PrepareTakeOff(*form, playback, mission);
    EXPECT_TRUE(HeadlessTakeOff(*form, mission, recording.List));
    // The bound turns a playback that never ends into a failed test instead of a hang.
    for (int32_t n = 0; !playback.Finished() && n < 10000; ++n) playback.Step(*form);
    EXPECT_TRUE(playback.Finished());
    if (played) *played = playback.Played();
    return playback.Difference();
  }

  test::TempFolder folder_{"recorded"};
};

TEST_F(RecordedFlight, PlaysBackToTheSameEnd) {
  TRecording r = Fly();
  EXPECT_EQ(r.Mission, "dogfight.mis");
  EXPECT_EQ(r.Difficulty, 1);
  EXPECT_EQ(r.Seed, 5u);
  EXPECT_FALSE(r.FixedStep);
  EXPECT_EQ(r.End.Outcome, "failure");
  // The pause stopped the timer: the frames it held back are not in the recording.
  EXPECT_LT(r.End.Frame, 200);
  EXPECT_TRUE(std::any_of(r.MoveCounts.begin(), r.MoveCounts.end(), [](int32_t ms) { return ms > 16; }));
  TRecordingEnd played;
  EXPECT_EQ(PlayBack(r, &played), "");
  EXPECT_EQ(played.Frame, r.End.Frame);
  EXPECT_EQ(played.Hash, r.End.Hash);
}

TEST_F(RecordedFlight, APlaybackThatDriftsSaysWhereFirst) {
  TRecording r = Fly();
  // Without one of the two throttle steps (key and input state) the world drifts from the frame it came in.
  auto up = std::find_if(r.Inputs.begin(), r.Inputs.end(),
                         [](const TRecordedInput& e) { return e.Kind == TRecordedInput::KeyDown && e.Key == vk::Down; });
  ASSERT_NE(up, r.Inputs.end());
  // The key press is gone but the input states recorded with it remain, so playback gets only half
  // of the throttle change.
  r.Inputs.erase(up);
  std::string difference = PlayBack(r);
  EXPECT_NE(difference.find("フレーム 120 で世界が記録と違います"), std::string::npos) << difference;


  // A changed end alone is named as such.
  TRecording s = Fly();
  // Only the recorded end is altered here, so the worlds agree throughout and the score is left as
  // the difference to name.
  s.End.Score += 1;
  difference = PlayBack(s);
  EXPECT_NE(difference.find("スコア 記録"), std::string::npos) << difference;
}

TEST_F(RecordedFlight, AnotherMissionsOrAMissingMissionIsRefused) {
  TRecording r = Fly();
  std::string path = folder_ / "flight.screp", mission;
  // The name still points to dogfight.mis, which exists, so the digest alone gives the mismatch
  // away.
  r.MissionSha256 = FileSha256(std::string(STORMCREST_GAME_DIR) + "1.cap");
  std::ofstream(path, std::ios::binary) << WriteRecording(r);
  try {
    OpenRecording(path, mission);
    ADD_FAILURE() << "another mission's recording was taken";
  } catch (const ERecordingError& e) {
    EXPECT_NE(std::string(e.what()).find("SHA-256"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
  }
  // The digest is still the wrong one, but a missing mission is reported before digests can be
  // compared.
  r.Mission = "gone.mis";
  std::ofstream(path, std::ios::binary | std::ios::trunc) << WriteRecording(r);
  try {
    OpenRecording(path, mission);
    ADD_FAILURE() << "a missing mission's recording was taken";
  } catch (const ERecordingError& e) {
    EXPECT_NE(std::string(e.what()).find("gone.mis が見つかりません"), std::string::npos) << e.what();
  }
}

TEST_F(RecordedFlight, AMissionBesideTheRecordingIsFound) {
  TRecording r = Fly();
  // The copy has the same bytes under another name, so the recorded digest still fits and only the
  // search for the file is tested.
  fs::copy_file(std::string(STORMCREST_GAME_DIR) + "dogfight.mis", folder_ / "mine.mis");
  r.Mission = "mine.mis";
  std::string path = folder_ / "flight.screp", mission;
  std::ofstream(path, std::ios::binary) << WriteRecording(r);
  OpenRecording(path, mission);
  EXPECT_EQ(fs::path(mission), fs::path(folder_ / "mine.mis"));
}

TEST_F(RecordedFlight, WatchingChangesTheSpeedInStepsAndPauses) {
  TRecording r = Fly();
  std::string path = folder_ / "flight.screp", mission;
  std::ofstream(path, std::ios::binary) << WriteRecording(r);
  TRecording opened = OpenRecording(path, mission);
  auto form = StartHeadlessGame({8, r.Difficulty});
  TReplayViewer viewer(*form, std::move(opened), mission);
  viewer.Start();
  EXPECT_EQ(form->Scene, SceneMissionTitle);
  EXPECT_EQ(viewer.SpeedIndex(), 1);
  // Speeds are held by index from 0 to 3, starting at 1. Three steps up would reach 4 and stop at
  // 3; the four steps down that follow stop at 0.
  for (int32_t key : {vk::OemPlus, vk::Add, vk::OemPlus}) viewer.KeyDown(key);
  EXPECT_EQ(viewer.SpeedIndex(), 3) << "4x is the fastest";
  for (int32_t key : {vk::OemMinus, vk::Subtract, vk::OemMinus, vk::OemMinus}) viewer.KeyDown(key);
  EXPECT_EQ(viewer.SpeedIndex(), 0) << "half speed is the slowest";
  viewer.KeyDown(vk::Letter('P'));
  int32_t frame = viewer.Playback().Frame();
  // Far more ticks than the mission title lasts, so a pause that did not hold would already have
  // left that scene.
  for (int i = 0; i < 300; ++i) viewer.Tick(16);
  EXPECT_EQ(viewer.Playback().Frame(), frame) << "paused";
  EXPECT_EQ(form->Scene, SceneMissionTitle);
  viewer.KeyDown(vk::Letter('P'));
  // One step up from the slowest brings back 1x, which the timing check at the end depends on.
  viewer.KeyDown(vk::OemPlus);
  // The title, then at 1x (16 ms a tick) the flight's frames as they came.
  for (int i = 0; i < 120 && !viewer.Playback().Flying(); ++i) viewer.Tick(16);
  ASSERT_TRUE(viewer.Playback().Flying());
  int32_t total = 0;
  for (int i = 0; i < 2000 && !viewer.Playback().Finished(); ++i) {
    viewer.Tick(16);
    total += 16;
  }
  EXPECT_TRUE(viewer.Playback().Finished());
  EXPECT_EQ(viewer.Playback().Difference(), "");
  EXPECT_EQ(form->Scene, SceneFailure);
  int32_t recorded = 0;
  for (int32_t ms : r.MoveCounts) recorded += ms;
  // The tick in which the flight began was spent in the loop before and is missing from the total,
  // so one tick of 16 ms is allowed for.
  EXPECT_GE(total + 16, recorded) << "no faster than real time at 1x";
}

}  // namespace
