// The mission editor's script model, without a window: scripts open and save
// without damage, edits touch only their own lines, and what the game
// compiles from the saved script changes exactly where the edit said.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "EditorCompile.h"
#include "MapRenderer.h"
#include "MissionEdits.h"
#include "ScriptDocument.h"
#include "mission/KindCatalogue.h"
#include "mission/MissionFiles.h"
#include "platform/OS.h"
#include "platform/TextCodec.h"
#include "support/RunProgram.h"
#include "support/TempFolder.h"

using namespace sc;
using namespace sc::edit;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> ShippedScripts() {
  std::vector<std::string> scripts;
  for (const auto& e : fs::directory_iterator(std::string(STORMCREST_SOURCE_DIR) + "data/missions"))
    if (e.path().extension() == ".msr") scripts.push_back(e.path().string());
  std::sort(scripts.begin(), scripts.end());
  return scripts;
}

std::string Shipped(const std::string& name) { return std::string(STORMCREST_SOURCE_DIR) + "data/missions/" + name; }
// A campaign script of the tests' own, whose units stay where these tests expect them
// however the shipped missions change: a warehouse as UNIT0, a unit with EX_VAL1 and one without.
std::string Fixture() { return std::string(STORMCREST_SOURCE_DIR) + "tests/fixtures/editor_campaign.msr"; }

std::vector<std::string> Lines(const TScriptDocument& doc) {
  std::vector<std::string> lines;
  for (size_t i = 0; i < doc.LineCount(); ++i) lines.push_back(doc.Line(i));
  return lines;
}

// What an edit did to the lines: the old lines it replaced and the new ones,
// found between the longest common beginning and end.
struct TChange {
  std::vector<std::string> Removed, Added;
};
TChange Diff(const std::vector<std::string>& before, const std::vector<std::string>& after) {
  size_t p = 0;
  while (p < before.size() && p < after.size() && before[p] == after[p]) ++p;
  size_t s = 0;
  while (s < before.size() - p && s < after.size() - p && before[before.size() - 1 - s] == after[after.size() - 1 - s]) ++s;
  return {{before.begin() + p, before.end() - s}, {after.begin() + p, after.end() - s}};
}

// Maps come from the game folder, as the editor in the game folder finds them.
class EditorModelTest : public ::testing::Test {
 protected:
  EditorModelTest() : saved_(ProgramFolder()) { SetProgramFolder(STORMCREST_GAME_DIR); }
  ~EditorModelTest() override { SetProgramFolder(saved_); }

  // The record compiled from the document, and from the document after the edit,
  // which must differ only as `expect` changes the first one.
  void ExpectRecordChange(const std::string& script, const std::function<void(TScriptDocument&)>& edit,
                          const std::function<void(TMissionRecord&)>& expect, TChange* change = nullptr) {
    TScriptDocument doc = TScriptDocument::Open(script);
    std::vector<std::string> before = Lines(doc);
    TCompiledMission original = CompileDocument(doc);
    ASSERT_EQ(original.Failure, "");
    edit(doc);
    // Saved and opened again, as the author's next session sees it.
    test::TempFolder folder("edit");
    doc.Save(folder / "saved.msr");
    TScriptDocument reopened = TScriptDocument::Open(folder / "saved.msr");
    EXPECT_EQ(Lines(reopened), Lines(doc));
    TCompiledMission edited = CompileDocument(reopened);
    ASSERT_EQ(edited.Failure, "");
    expect(*original.Record);
    for (int32_t i = 0; i < UnitSlotCount; ++i)
      EXPECT_EQ(std::memcmp(&original.Record->Units[i], &edited.Record->Units[i], sizeof(TUnitEntry)), 0) << "slot " << i;
    EXPECT_EQ(std::memcmp(original.Record.get(), edited.Record.get(), sizeof(TMissionRecord)), 0);
    if (change) *change = Diff(before, Lines(doc));
    // Undo brings back the very text.
    while (doc.Undo()) {
    }
    EXPECT_EQ(Lines(doc), before);
  }

  std::string saved_;
};

TEST_F(EditorModelTest, EveryShippedScriptOpensAndSavesByteIdentical) {
  test::TempFolder folder("resave");
  std::vector<std::string> scripts = ShippedScripts();
  ASSERT_GE(scripts.size(), 7u);
  for (const std::string& script : scripts) {
    TScriptDocument doc = TScriptDocument::Open(script);
    EXPECT_FALSE(doc.Modified()) << script;
    doc.Save(folder / "out.msr");
    EXPECT_EQ(test::ReadFile(folder / "out.msr"), test::ReadFile(script)) << script;
  }
  // And through the command line.
  test::TRun run = test::RunProgram(STORMCREST_EDIT, "--resave " + test::Quoted(scripts[0]) + " " +
                                                          test::Quoted(folder / "cli.msr"), folder);
  EXPECT_EQ(run.Exit, 0) << run.Err;
  EXPECT_EQ(test::ReadFile(folder / "cli.msr"), test::ReadFile(scripts[0]));
}

TEST_F(EditorModelTest, LineBreaksByteOrderMarkAndAMissingLastBreakSurvive) {
  for (const std::string& text : {std::string("\xEF\xBB\xBF[GENERAL]\r\nMAPNAME=試験\r\n"),
                                  std::string("[GENERAL]\nMAPNAME = spaced  ;x\n\n; note\n[UNIT0]\nKIND=P40")}) {
    TScriptDocument doc = TScriptDocument::FromText(text);
    EXPECT_EQ(doc.Text(), text);
  }
  // A new key after a last line without a break: the file still ends as it did.
  TScriptDocument doc = TScriptDocument::FromText("[UNIT0]\r\nKIND=P40");
  doc.SetValue("UNIT0", "START_X", "100");
  EXPECT_EQ(doc.Text(), "[UNIT0]\r\nKIND=P40\r\nSTART_X=100");
  // Only the value is replaced; the key's spelling and the blanks stay.
  TScriptDocument spaced = TScriptDocument::FromText("[unit0]\nstart_x = 5 \n");
  spaced.SetValue("UNIT0", "START_X", "77");
  EXPECT_EQ(spaced.Text(), "[unit0]\nstart_x = 77 \n");
}

TEST_F(EditorModelTest, AShiftJisScriptSavesAsTheSameTextInUtf8AndCompilesTheSame) {
  test::TempFolder folder("sjis");
  std::string utf8 = test::ReadFile(Shipped("example.msr"));
  std::string sjis = Utf8ToCp932(utf8);
  ASSERT_NE(sjis, utf8);
  test::WriteFile(folder / "sjis.msr", sjis);
  TScriptDocument doc = TScriptDocument::Open(folder / "sjis.msr");
  EXPECT_TRUE(doc.WasShiftJis());
  EXPECT_EQ(doc.Text(), Cp932ToUtf8(sjis));
  doc.Save(folder / "saved.msr");
  auto a = NewMissionRecord(), b = NewMissionRecord();
  CompileMissionScript(folder / "sjis.msr", *a);
  CompileMissionScript(folder / "saved.msr", *b);
  EXPECT_EQ(std::memcmp(a.get(), b.get(), sizeof(TMissionRecord)), 0);
}

TEST_F(EditorModelTest, AScriptNamedWithoutAFolderIsTheOneInTheCurrentFolder) {
  // The settings helpers take a bare name for a file of the program folder;
  // the editor opens what the author named.
  test::TempFolder folder("relative");
  std::string text = test::ReadFile(Shipped("3.msr"));
  test::WriteFile(folder / "rel.msr", text);
  fs::path saved = fs::current_path();
  fs::current_path(folder.Path());
  TScriptDocument doc = TScriptDocument::Open("rel.msr");
  fs::current_path(saved);
  EXPECT_FALSE(doc.WasShiftJis());
  EXPECT_EQ(doc.Text(), text);
}

TEST_F(EditorModelTest, MovingAUnitRewritesItsTwoLinesAndMovesItInTheRecord) {
  TChange change;
  ExpectRecordChange(
      Shipped("3.msr"), [](TScriptDocument& doc) { MoveThing(doc, "UNIT2", 12345, 23456); },
      [](TMissionRecord& r) {
        r.Units[2].X = 12345;
        r.Units[2].Y = 23456;
      },
      &change);
  EXPECT_EQ(change.Removed.size(), 2u);
  EXPECT_EQ(change.Added, (std::vector<std::string>{"START_X=12345", "START_Y=23456"}));
}

TEST_F(EditorModelTest, ChangingAHeadingRewritesOrAddsOneLine) {
  TScriptDocument doc = TScriptDocument::Open(Fixture());
  // One unit with EX_VAL1 and one without.
  int32_t with = -1, without = -1;
  for (int32_t n = 0, count = NumberedCount(doc, UnitPrefix); n < count; ++n) {
    bool has = doc.Value("UNIT" + std::to_string(n), "EX_VAL1").has_value();
    (has ? with : without) = (has ? with : without) < 0 ? n : (has ? with : without);
  }
  ASSERT_GE(with, 0);
  ASSERT_GE(without, 0);
  for (int32_t slot : {with, without}) {
    TChange change;
    ExpectRecordChange(
        Fixture(), [&](TScriptDocument& d) { SetHeading(d, "UNIT" + std::to_string(slot), 135); },
        [&](TMissionRecord& r) { r.Units[slot].ExVal1 = 135; }, &change);
    EXPECT_EQ(change.Added, (std::vector<std::string>{"EX_VAL1=135"}));
    EXPECT_EQ(change.Removed.size(), slot == with ? 1u : 0u);
  }
}

// The first unit of 3.msr with at least two route points, and their count.
int32_t RoutedUnit(const TCompiledMission& compiled, int32_t& count) {
  for (int32_t slot = 0; slot < UnitSlotCount; ++slot) {
    count = 0;
    while (compiled.Record->Units[slot].Route[count].Action != 0) ++count;
    if (count >= 2 && compiled.SlotSections[slot].starts_with("UNIT")) return slot;
  }
  return -1;
}

TEST_F(EditorModelTest, AddingARoutePointAtTheEndAddsThreeLines) {
  TScriptDocument doc = TScriptDocument::Open(Shipped("3.msr"));
  TCompiledMission compiled = CompileDocument(doc);
  int32_t count = 0;
  int32_t s = RoutedUnit(compiled, count);
  ASSERT_GE(s, 0);
  std::string section = "UNIT" + std::to_string(s);
  TChange change;
  ExpectRecordChange(
      Shipped("3.msr"), [&](TScriptDocument& d) { InsertRoutePoint(d, section, count, 1, 1111, 2222); },
      [&](TMissionRecord& r) {
        r.Units[s].Route[count] = {1, {}, 1111, 2222};
        // The end of the route moves one on; the compiler gives it the default place.
        r.Units[s].Route[count + 1] = {0, {}, 4500, 4500};
      },
      &change);
  EXPECT_TRUE(change.Removed.empty());
  std::string k = std::to_string(count + 1);
  EXPECT_EQ(change.Added, (std::vector<std::string>{"SUBGOAL" + k + "=1", "SUBGOAL" + k + "_X=1111",
                                                     "SUBGOAL" + k + "_Y=2222"}));
}

TEST_F(EditorModelTest, InsertingAndRemovingARoutePointRenumbersTheLaterOnes) {
  TScriptDocument doc = TScriptDocument::Open(Shipped("3.msr"));
  TCompiledMission compiled = CompileDocument(doc);
  int32_t count = 0;
  int32_t s = RoutedUnit(compiled, count);
  ASSERT_GE(s, 0);
  const TUnitEntry unit = compiled.Record->Units[s];
  std::string section = "UNIT" + std::to_string(s);
  ExpectRecordChange(
      Shipped("3.msr"), [&](TScriptDocument& d) { InsertRoutePoint(d, section, 1, 1, 3000, 4000); },
      [&](TMissionRecord& r) {
        for (int32_t i = count; i >= 1; --i) r.Units[s].Route[i + 1] = unit.Route[i];
        r.Units[s].Route[1] = {1, {}, 3000, 4000};
      });
  ExpectRecordChange(
      Shipped("3.msr"), [&](TScriptDocument& d) { RemoveRoutePoint(d, section, 0); },
      [&](TMissionRecord& r) {
        for (int32_t i = 0; i < count; ++i) r.Units[s].Route[i] = unit.Route[i + 1];
        // The old end point, now unread, keeps what the cleared record had.
        r.Units[s].Route[count] = {0, {}, 0, 0};
      });
}

TEST_F(EditorModelTest, AddingATriggerAddsItsSectionAndItsSlot) {
  // A single mission without triggers: the new trigger takes the first free slot.
  TChange change;
  ExpectRecordChange(
      Shipped("example.msr"), [](TScriptDocument& d) { AddTrigger(d, 1000, 2000, 3000, 4000, "敵機発見"); },
      [](TMissionRecord& r) {
        int32_t slot = 0;
        while (r.Units[slot].Kind != 0) ++slot;
        TUnitEntry& t = r.Units[slot];
        t.Kind = EventTriggerKind;
        t.X = 1000, t.Y = 2000, t.Width = 3000, t.Height = 4000;
        std::string text = Utf8ToCp932("敵機発見");
        std::memset(t.Text, 0, sizeof t.Text);
        std::memcpy(t.Text, text.data(), text.size());
      },
      &change);
  EXPECT_TRUE(change.Removed.empty());
  EXPECT_EQ(std::count(change.Added.begin(), change.Added.end(), "[TRIGGER0]"), 1);
  EXPECT_EQ(std::count(change.Added.begin(), change.Added.end(), "TEXT=敵機発見"), 1);
}

TEST_F(EditorModelTest, RemovingAUnitRenumbersTheSectionsAfterIt) {
  TScriptDocument doc = TScriptDocument::Open(Shipped("example.msr"));
  int32_t count = NumberedCount(doc, UnitPrefix);
  ASSERT_GE(count, 3);
  TCompiledMission before = CompileDocument(doc);
  auto comments = [](const TScriptDocument& d) {
    std::vector<std::string> found;
    for (size_t i = 0; i < d.LineCount(); ++i)
      if (d.Line(i).starts_with(";")) found.push_back(d.Line(i));
    return found;
  };
  std::vector<std::string> commentsBefore = comments(doc);
  size_t linesBefore = doc.LineCount();
  size_t unitLines = doc.Keys("UNIT1").size() + 1;
  RemoveNumbered(doc, "UNIT1");
  EXPECT_EQ(NumberedCount(doc, UnitPrefix), count - 1);
  // The author's comments stay; the section's header, keys and one blank line go.
  EXPECT_EQ(comments(doc), commentsBefore);
  EXPECT_EQ(doc.LineCount(), linesBefore - unitLines - 1);
  TCompiledMission after = CompileDocument(doc);
  for (int32_t i = 1; i + 1 < count; ++i)
    EXPECT_EQ(std::memcmp(&after.Record->Units[i], &before.Record->Units[i + 1], sizeof(TUnitEntry)), 0) << i;
  EXPECT_EQ(after.Record->Units[count - 1].Kind, 0);
  // One step of undo.
  EXPECT_TRUE(doc.Undo());
  EXPECT_EQ(doc.Text(), test::ReadFile(Shipped("example.msr")));
  EXPECT_TRUE(doc.Redo());
  EXPECT_EQ(NumberedCount(doc, UnitPrefix), count - 1);
}

TEST_F(EditorModelTest, UndoAndRedoStepThroughEveryEditAndModifiedFollows) {
  TScriptDocument doc = TScriptDocument::Open(Shipped("example.msr"));
  std::string original = doc.Text();
  MoveThing(doc, "UNIT0", 1, 2);
  std::string moved = doc.Text();
  AddUnit(doc, "P40", 3, 4, 90);
  std::string added = doc.Text();
  EXPECT_TRUE(doc.Modified());
  ASSERT_TRUE(doc.Undo());
  EXPECT_EQ(doc.Text(), moved);
  ASSERT_TRUE(doc.Undo());
  EXPECT_EQ(doc.Text(), original);
  EXPECT_FALSE(doc.Modified());
  EXPECT_FALSE(doc.Undo());
  ASSERT_TRUE(doc.Redo());
  ASSERT_TRUE(doc.Redo());
  EXPECT_EQ(doc.Text(), added);
  EXPECT_FALSE(doc.Redo());
  // A new edit forgets what could be redone.
  doc.Undo();
  SetHeading(doc, "GENERAL", 45);
  EXPECT_FALSE(doc.CanRedo());
  EXPECT_EQ(doc.Value("GENERAL", "START_KAKU"), "45");
}

TEST_F(EditorModelTest, TheDiagnosticsAreTheCompilersOwn) {
  TScriptDocument doc = TScriptDocument::FromText("[GENERAL]\nMAPNAME=x\n[UNIT0]\nKIND=P4O\nGOAL_WIN=1\nSTART_X=abc\n");
  TCompiledMission compiled = CompileDocument(doc);
  test::TempFolder folder("diag");
  test::WriteFile(folder / "s.msr", doc.Text());
  TScriptDiagnostics direct;
  auto record = NewMissionRecord();
  CompileMissionScript(folder / "s.msr", *record, &direct);
  ASSERT_FALSE(direct.empty());
  ASSERT_EQ(compiled.Diagnostics.size(), direct.size());
  for (size_t i = 0; i < direct.size(); ++i) {
    EXPECT_EQ(compiled.Diagnostics[i].Message, direct[i].Message);
    EXPECT_EQ(compiled.Diagnostics[i].Line, direct[i].Line);
  }
}

TEST_F(EditorModelTest, EveryDiagnosticLeadsToItsSection) {
  TScriptDocument doc = TScriptDocument::FromText(
      "[GENERAL]\nMAPNAME=x\n[UNIT0]\nKIND=P40\nGOAL_WIN=1\nSTART_X=100\n[UNIT1]\nKIND=B17\nSTART_Y=abc\n"
      "[UNIT2]\nKIND=P4O\n[TRIGGER0]\nSTART_X=1\nSTART_Y=2\nWIDTH=0\nHEIGHT=5\nTEXT=t\n");
  TCompiledMission compiled = CompileDocument(doc);
  std::set<std::string> sections;
  for (const TScriptDiagnostic& d : compiled.Diagnostics) sections.insert(DiagnosticSection(doc, d));
  // The bad integer, the unknown kind, the trigger nobody can enter.
  EXPECT_TRUE(sections.count("UNIT1"));
  EXPECT_TRUE(sections.count("UNIT2"));
  EXPECT_TRUE(sections.count("TRIGGER0"));
  EXPECT_EQ(SlotOfSection(compiled, "UNIT1"), 1);
  // An unknown kind leaves its slot empty: nothing on the map to select.
  EXPECT_EQ(SlotOfSection(compiled, "UNIT2"), -1);
  EXPECT_EQ(compiled.Record->Units[SlotOfSection(compiled, "TRIGGER0")].Kind, EventTriggerKind);
  // A diagnostic known only by its line lies in the section of that line.
  EXPECT_EQ(DiagnosticSection(doc, {"", "", 5, "x"}), "UNIT0");
}

TEST_F(EditorModelTest, CampaignSectionsLandInTheirSlotsAsMkdataPutsThem) {
  TScriptDocument doc = TScriptDocument::Open(Shipped("3.msr"));
  TCompiledMission compiled = CompileDocument(doc);
  auto campaign = NewMissionRecord();
  ReadMissionFile(*campaign, std::string(STORMCREST_GAME_DIR) + "3.cap");
  int32_t triggers = NumberedCount(doc, TriggerPrefix), spawners = NumberedCount(doc, SpawnerPrefix);
  ASSERT_GT(triggers + spawners, 0);
  for (int32_t i = 0; i < UnitSlotCount; ++i)
    EXPECT_EQ(std::memcmp(&compiled.Record->Units[i], &campaign->Units[i], sizeof(TUnitEntry)), 0) << i;
  int32_t slot = SlotOfSection(compiled, "TRIGGER0");
  ASSERT_GE(slot, 0);
  EXPECT_EQ(compiled.Record->Units[slot].Kind, EventTriggerKind);
  if (spawners > 0) {
    EXPECT_EQ(compiled.Record->Units[SlotOfSection(compiled, "SPAWNER0")].Kind, SpawnerKind);
  }
  // The test flight flies it as a single mission.
  EXPECT_EQ(ReadMissionTextBytes(compiled.Record->MissionMode), "SINGLEM");
}

TEST_F(EditorModelTest, BadInputGetsAClearMessageAndNothingIsWritten) {
  test::TempFolder folder("bad");
  // Not text: refused with the compiler's own message, which names the file.
  for (const std::string& bytes : {std::string("\xFF\xFE[\0G\0", 6), std::string("[GENERAL]\nMAPNAME=\x01\x80\xFF\0x", 22)}) {
    test::WriteFile(folder / "bin.msr", bytes);
    try {
      TScriptDocument::Open(folder / "bin.msr");
      ADD_FAILURE() << "opened";
    } catch (const EScriptOpenError& e) {
      EXPECT_NE(std::string(e.what()).find("bin.msr"), std::string::npos) << e.what();
    }
    EXPECT_EQ(test::ReadFile(folder / "bin.msr"), bytes);
  }
  EXPECT_THROW(TScriptDocument::Open(folder / "missing.msr"), EScriptOpenError);

  // A program folder without any map: the compiler's message, and the units still there to draw.
  test::TempFolder empty("nomap");
  SetProgramFolder(empty.Path());
  std::string text = test::ReadFile(Shipped("example.msr"));
  test::WriteFile(folder / "e.msr", text);
  TScriptDocument doc = TScriptDocument::Open(folder / "e.msr");
  MoveThing(doc, "UNIT0", 10, 20);
  TCompiledMission compiled = CompileDocument(doc);
  EXPECT_NE(compiled.Failure.find("allare.map"), std::string::npos) << compiled.Failure;
  EXPECT_EQ(compiled.Record->Units[0].X, 10);
  EXPECT_NE(compiled.Record->Units[1].Kind, 0);
  EXPECT_EQ(ProgramFolder(), empty.Path());
  // Edits are not saved until the author saves.
  EXPECT_EQ(test::ReadFile(folder / "e.msr"), text);
  EXPECT_FALSE(fs::exists(folder / "e.mis"));
}

TEST_F(EditorModelTest, TheCommandLineResavesAndRefusesWhatItCannotDo) {
  test::TempFolder folder("cli");
  auto run = [&](const std::string& args) { return test::RunProgram(STORMCREST_EDIT, args, folder); };
  test::TRun help = run("--help");
  EXPECT_EQ(help.Exit, 0);
  EXPECT_NE(help.Out.find("--resave IN OUT"), std::string::npos);
  for (const std::string& bad : {std::string("--resave only-one.msr"), std::string("--frobnicate"),
                                 std::string("--view 1 2"), std::string("--view 0 0 5 x.msr")}) {
    test::TRun r = run(bad);
    EXPECT_EQ(r.Exit, 2) << bad;
    EXPECT_NE(r.Err.find("使い方"), std::string::npos) << bad;
  }
  // A script that is not text: the compiler's message, and nothing written.
  test::WriteFile(folder / "binary.msr", std::string("\x89PNG\r\n\x1a\n\0\0\0", 11));
  test::TRun r = run("--resave " + test::Quoted(folder / "binary.msr") + " " + test::Quoted(folder / "out.msr"));
  EXPECT_EQ(r.Exit, 1);
  EXPECT_NE(r.Err.find("binary.msr"), std::string::npos) << r.Err;
  EXPECT_FALSE(fs::exists(folder / "out.msr"));
}

// ---- the map picture ----

class EditorMapTest : public EditorModelTest {
 protected:
  EditorMapTest() { images_.LoadFromFile(std::string(STORMCREST_GAME_DIR) + "img.dat"); }
  TDXImageList images_;
};

TEST_F(EditorMapTest, TerrainAndAUnitAreDrawnWhereTheScriptPutsThem) {
  TMapPictures pictures;
  pictures.Load(images_.Items);
  ASSERT_TRUE(pictures.HasTerrain());
  TMapRenderer renderer(pictures);
  TScriptDocument doc = TScriptDocument::Open(Fixture());
  TCompiledMission compiled = CompileDocument(doc);
  const TUnitEntry& unit = compiled.Record->Units[2];
  const TPictureCollectionItem& tiles = images_.Items.Find("MAP");
  for (double scale : {0.02, 0.1, 0.5, 1.0}) {
    TViewport view;
    view.Scale = scale;
    view.Left = unit.X - 300 / scale;
    view.Top = unit.Y - 200 / scale;
    TRgbImage image;
    image.Resize(640, 480);
    std::vector<TLabel> labels;
    renderer.Render(*compiled.Record, {}, view, image, labels);
    // The unit's frame in its side's colour, around its picture's box.
    TMapRenderer::TBox box = renderer.UnitBox(unit, view);
    uint32_t side = unit.Side == 0 ? PlayerSideColour : EnemySideColour;
    EXPECT_EQ(image.At(int32_t((box.Left + box.Right) / 2), int32_t(box.Top) - 2), side) << scale;
    // Near 1:1 the ground is the tile's own pixel.
    if (scale >= 0.5) {
      int32_t px = 20, py = 470;
      double wx = view.WorldX(px + 0.5), wy = view.WorldY(py + 0.5);
      int32_t col = int32_t(wx) / 1500, row = int32_t(wy) / 1500;
      int32_t pattern = compiled.Record->Terrain[col * 30 + row] % tiles.PatternCount();
      TRect r = tiles.PatternRect(pattern);
      const TPaletteEntry& e = tiles.Palette()[tiles.PixelIndex(r.Left + int32_t(wx) % 1500, r.Top + int32_t(wy) % 1500)];
      EXPECT_EQ(image.At(px, py), (uint32_t(e.peRed) << 16) | (uint32_t(e.peGreen) << 8) | e.peBlue) << scale;
    }
  }
}

TEST_F(EditorMapTest, WithoutPicturesTheMissionIsStillDrawn) {
  TPictureCollection none;
  TMapPictures pictures;
  pictures.Load(none);
  EXPECT_FALSE(pictures.HasTerrain());
  TMapRenderer renderer(pictures);
  TScriptDocument doc = TScriptDocument::Open(Fixture());
  TCompiledMission compiled = CompileDocument(doc);
  TViewport view;
  TRgbImage image;
  image.Resize(900, 900);
  std::vector<TLabel> labels;
  renderer.Render(*compiled.Record, {}, view, image, labels);
  TMapRenderer::TBox box = renderer.UnitBox(compiled.Record->Units[2], view);
  uint32_t side = compiled.Record->Units[2].Side == 0 ? PlayerSideColour : EnemySideColour;
  EXPECT_EQ(image.At(int32_t((box.Left + box.Right) / 2), int32_t((box.Top + box.Bottom) / 2)), side);
  EXPECT_FALSE(labels.empty());
}

TEST_F(EditorMapTest, PositionsFarOutsideTheAreaAreDrawnWithoutHarm) {
  // Nothing in a record is range-checked: the editor draws what it is given.
  TMapPictures pictures;
  pictures.Load(images_.Items);
  TMapRenderer renderer(pictures);
  auto record = NewMissionRecord();
  const int32_t extremes[] = {INT32_MIN, -1, 0, 22500, INT32_MAX};
  int32_t slot = 0;
  for (int32_t x : extremes)
    for (int32_t y : extremes) {
      TUnitEntry& u = record->Units[slot % UnitSlotCount];
      u.Kind = slot % 3 == 0 ? EventTriggerKind : slot % 3 == 1 ? FighterKind(3) : NoFighterKind(9);
      u.X = x, u.Y = y, u.Width = INT32_MAX, u.Height = x, u.ExVal1 = y;
      u.Route[0] = {1, {}, y, x};
      u.Route[1] = {3, {}, 0, 0};
      ++slot;
    }
  record->PlayerStartX = INT32_MIN;
  record->PlayerStartHeading = INT32_MIN;
  for (double scale : {0.01, 1.0}) {
    TViewport view;
    view.Scale = scale;
    TRgbImage image;
    image.Resize(320, 240);
    std::vector<TLabel> labels;
    renderer.Render(*record, {1, false, 1}, view, image, labels);
    EXPECT_EQ(image.Rgb.size(), 320u * 240 * 3);
  }
}

}  // namespace
