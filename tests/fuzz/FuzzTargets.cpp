#include "fuzz/FuzzTargets.h"

#include <stdlib.h>
#include <unistd.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/IniUnit.h"
#include "mission/MissionCompiler.h"
#include "mission/MissionFiles.h"
#include "mission/MissionLoader.h"
#include "platform/Application.h"
#include "platform/Archive.h"
#include "platform/DXImageList.h"
#include "platform/DXInput.h"
#include "platform/DXSound.h"
#include "platform/Numbers.h"
#include "platform/OS.h"
#include "shell/HeadlessGame.h"
#include "shell/Recording.h"
#include "shell/ReplayViewer.h"
#include "world/Fighter.h"
#include "shell/MenuScenes.h"

namespace sc::fuzz {

namespace {

namespace fs = std::filesystem;

// What the targets keep between inputs: starting a game window costs far more
// than flying one input, so one window serves them all.
struct TSession {
  std::string Folder;  // scratch program folder, with its trailing '/'
  std::unique_ptr<TMainForm> Form;
  std::unique_ptr<TDXSound> Sound;
};
// A plain pointer: a fuzzer leaves by exit(), and the window must not be torn
// down behind SDL's back then. Only the scratch folder is swept at exit.
TSession* session = nullptr;

struct TSweeper {
  ~TSweeper() {
    std::error_code ec;
    if (session) fs::remove_all(session->Folder, ec);
  }
} sweeper;

TSession& Session() {
  if (session) return *session;
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  std::string pattern = (fs::temp_directory_path() / "stormcrest-fuzz-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a scratch folder in " + pattern);
  session = new TSession;
  session->Folder = pattern + "/";
  // The game data are read in place: linked, not copied, into the scratch program folder.
  for (const char* f : {"img.dat", "mapimg.dat", "DefMusic.dxw", "normal1.map", "allare.map", "normal2.map",
                        "bigisland.map", "allyama.map"}) {
    std::string from = std::string(STORMCREST_GAME_DIR) + f;
    if (!FileExists(from)) throw std::runtime_error("the game data are missing (build the game first): " + from);
    fs::create_symlink(from, session->Folder + f);
  }
  return *session;
}

// Inside a target the program folder is the scratch folder and message boxes
// are answered at once; both are put back afterwards.
class TInScratch {
 public:
  TInScratch() : saved_(ProgramFolder()) {
    SetProgramFolder(Session().Folder);
    SetMessageBoxHook([](const std::string&, const std::string&, int32_t) { return idOK; });
  }
  ~TInScratch() {
    SetMessageBoxHook(nullptr);
    SetProgramFolder(saved_);
  }
  TInScratch(const TInScratch&) = delete;
  TInScratch& operator=(const TInScratch&) = delete;

  std::string operator/(const std::string& name) const { return Session().Folder + name; }

 private:
  std::string saved_;
};

std::string WriteInput(const std::string& path, const uint8_t* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  out.close();
  if (!out) throw std::runtime_error("cannot write the input to " + path);
  return path;
}

// Writes the archive an input spells (FuzzTargets.h) as a ZIP file.
std::string WriteArchive(const std::string& path, const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  if (input.starts_with("PK")) return WriteInput(path, data, size);
  struct TEntry {
    std::string Name;
    std::string_view Bytes;
  };
  std::vector<TEntry> entries;
  std::string name = "manifest.txt";
  constexpr std::string_view kMark = "\n==> ";
  for (;;) {
    size_t mark = input.find(kMark);
    entries.push_back({name, input.substr(0, mark)});
    if (mark == std::string_view::npos) break;
    input.remove_prefix(mark + kMark.size());
    size_t eol = input.find('\n');
    name = std::string(input.substr(0, eol));
    input.remove_prefix(eol == std::string_view::npos ? input.size() : eol + 1);
  }
  int err = 0;
  zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (!zip) throw std::runtime_error("cannot write an archive to " + path);
  for (const TEntry& e : entries) {
    zip_source_t* source = zip_source_buffer(zip, e.Bytes.data(), e.Bytes.size(), 0);
    // A name libzip refuses (empty, repeated) leaves the entry out, as an archiver would.
    zip_int64_t at = source ? zip_file_add(zip, e.Name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
    if (at < 0) {
      if (source) zip_source_free(source);
      continue;
    }
    zip_set_file_compression(zip, static_cast<zip_uint64_t>(at), ZIP_CM_STORE, 0);
  }
  if (zip_close(zip) != 0) {
    zip_discard(zip);
    throw std::runtime_error("cannot write an archive to " + path);
  }
  return path;
}

TMainForm& Form() {
  TSession& s = Session();
  if (s.Form) return *s.Form;
  // As the launcher's start leaves it, at its default of 256 colours.
  s.Form = StartHeadlessGame();
  return *s.Form;
}

void Frame(TMainForm& form) {
  Application().Guard([&] { form.DXTimerTimer(16); });
}

void Key(TMainForm& form, int32_t key, bool down) {
  Application().Guard([&] {
    if (down)
      form.PressKey(key);
    else
      form.ReleaseKey(key);
  });
}

constexpr int32_t kTitleFrameLimit = 1000;  // the mission title runs a little over 80 frames
constexpr int32_t kFlightFrames = 300;

// Pad0 of the record is read by nothing: the fuzzer's choice of aircraft and difficulty lives there.
constexpr size_t kChoiceOffset = offsetof(TMissionRecord, Pad0);

bool IsUtf8(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    size_t extra = c < 0x80 ? 0 : c < 0xC2 ? 9 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : c < 0xF5 ? 3 : 9;
    if (extra == 9 || i + extra >= s.size()) return false;
    for (size_t k = 1; k <= extra; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += extra + 1;
  }
  return true;
}

}  // namespace

bool FuzzMissionFile(const uint8_t* data, size_t size) {
  TInScratch scratch;
  TMainForm& form = Form();
  // Logs start empty, so that a long run does not fill the disk.
  for (const char* f : {"ERRORS.LOG", "scores.log", "Skylance.ini"}) ::unlink((scratch / f).c_str());
  std::string path = WriteInput(scratch / "fuzz.mis", data, size);

  const uint8_t* choice = size >= kChoiceOffset + 2 ? data + kChoiceOffset : nullptr;
  form.AircraftName = SelectableAircraft[choice ? choice[0] % 4 : 0].Caption;
  form.Choices.Difficulty = static_cast<uint8_t>(choice ? choice[1] % 3 : 0);
  SetFixedSeed(1);
  RandSeed = 1;

  // Picked from the list its mode word names, as a player finds it.
  uint8_t list = SceneSingleList;
  auto record = NewMissionRecord();
  try {
    ReadMissionFile(*record, path);
    if (MissionModeWord(*record) == "CAMPAIGN") list = SceneCampaignList;
  } catch (const EMissionFileError&) {
    // The game says so itself when the title scene reads it.
  }
  form.MissionFile = path;
  form.Scene = list;
  Application().Guard([&] { form.SwitchScene(SceneMissionTitle); });
  for (int32_t n = 0; form.Scene == SceneMissionTitle && n < kTitleFrameLimit; ++n) Frame(form);

  bool flown = form.Scene == SceneFlight;
  if (flown) {
    // Circling with the guns firing; a rocket, a bomb, a climb, the map view and the developer view on the way.
    Key(form, vk::Space, true);
    Key(form, vk::Left, true);
    for (int32_t frame = 1; frame <= kFlightFrames; ++frame) {
      for (auto [at, key] : {std::pair{60, vk::Letter('V')}, {120, vk::Letter('B')}, {180, vk::Letter('C')},
                             {200, vk::Letter('M')}, {240, vk::Letter('M')}, {260, vk::F(1)}}) {
        if (frame == at) Key(form, key, true);
        if (frame == at + 1) Key(form, key, false);
      }
      Frame(form);
    }
    Key(form, vk::Space, false);
    Key(form, vk::Left, false);
  }
  // Every input starts from no scene, nothing in the world.
  Application().Guard([&] { form.SwitchScene(SceneNone); });
  form.PendingScene = 0;
  form.Paused = false;
  form.Keys().ReleaseAll();
  return flown;
}

size_t MutateMissionFile(uint8_t* data, size_t size, size_t maxSize, unsigned seed, TMutate mutate) {
  std::minstd_rand pick(seed);
  if (size != sizeof(TMissionRecord) || pick() % 16 == 0) return mutate(data, size, maxSize);
  struct TSpan {
    size_t At, Size;
  };
  constexpr size_t kUnits = offsetof(TMissionRecord, Units), kAfterUnits = offsetof(TMissionRecord, GoalWinDisabled);
  constexpr TSpan kTexts[] = {{offsetof(TMissionRecord, MissionName), MissionTextShifted},
                              {offsetof(TMissionRecord, Briefing), MissionTextShifted},
                              {offsetof(TMissionRecord, MissionMode), MissionTextShifted}};
  constexpr TSpan kUnitParts[] = {{0, offsetof(TUnitEntry, Text)},
                                  {offsetof(TUnitEntry, Text), sizeof(TUnitEntry::Text)},
                                  {offsetof(TUnitEntry, Route), sizeof(TUnitEntry::Route)},
                                  {offsetof(TUnitEntry, GoalWin), sizeof(TUnitEntry) - offsetof(TUnitEntry, GoalWin)}};
  TSpan span;
  switch (pick() % 8) {
    case 0: span = kTexts[pick() % 3]; break;
    case 1: span = {kChoiceOffset, kUnits - kChoiceOffset}; break;  // the choices, notes, loadout, terrain, start
    case 2: span = {kAfterUnits, sizeof(TMissionRecord) - kAfterUnits}; break;
    default: {
      // The first slots are the ones missions use; the rest are as often empty as not.
      size_t slot = pick() % 2 ? pick() % 16 : pick() % UnitSlotCount;
      TSpan part = kUnitParts[pick() % 4];
      span = {kUnits + slot * sizeof(TUnitEntry) + part.At, part.Size};
    }
  }
  mutate(data + span.At, span.Size, span.Size);
  return size;
}

bool FuzzMissionScript(const uint8_t* data, size_t size) {
  TInScratch scratch;
  std::string path = WriteInput(scratch / "fuzz.msr", data, size);
  auto record = NewMissionRecord();
  TScriptDiagnostics diagnostics;
  bool compiled = true;
  try {
    CompileMissionScript(path, *record, &diagnostics);
  } catch (const EMissionFileError&) {
    compiled = false;
  } catch (const EMissionScriptError& e) {
    if (!IsUtf8(e.what())) throw EFuzzFinding("the refusal of a script is not a UTF-8 message");
    compiled = false;
  }
  for (const TScriptDiagnostic& d : diagnostics)
    if (d.Message.empty() || !IsUtf8(d.Message))
      throw EFuzzFinding("a diagnostic of [" + d.Section + "] " + d.Key + " is not a UTF-8 message");
  return compiled;
}

bool FuzzSettings(const uint8_t* data, size_t size) {
  TInScratch scratch;
  constexpr size_t kFields = 9;
  std::vector<std::string> fields;
  size_t at = 0;
  while (fields.size() < kFields && at < size) {
    size_t end = at;
    while (end < size && data[end] != 0) ++end;
    fields.emplace_back(reinterpret_cast<const char*>(data + at), end - at);
    at = end + 1;
  }
  fields.resize(kFields);
  at = std::min(at, size);
  std::string file = WriteInput(scratch / "fuzz.ini", data + at, size - at);

  // What was written and must read back unchanged, found by the key without
  // its blanks as the reader finds it; values the reader unquotes or trims are not checked.
  struct TWritten {
    std::string Section, Key, Value;
  };
  std::vector<TWritten> written;
  auto check = [&] {
    for (const TWritten& w : written)
      if (IniReadString(file, w.Section, w.Key, "\x01") != w.Value)
        throw EFuzzFinding("[" + w.Section + "] " + w.Key + " no longer reads \"" + w.Value + "\"");
  };
  auto forget = [&](const std::string& section, const std::string& key) {
    std::erase_if(written, [&](const TWritten& w) {
      return IniFoldName(w.Section) == IniFoldName(section) && IniFoldName(w.Key) == IniFoldName(key);
    });
  };
  auto plain = [](const std::string& s) {
    return IniTrim(s) == s && !(s.size() >= 2 && (s[0] == '"' || s[0] == '\'') && s.back() == s[0]);
  };

  bool accepted = false;
  for (size_t i = 0; i < kFields; i += 3) {
    const std::string &section = fields[i], &key = fields[i + 1], &value = fields[i + 2];
    IniReadString(file, section, key, value);
    int32_t number = IniReadInteger(file, section, key, static_cast<int32_t>(value.size()));
    IniReadBool(file, section, key, true);
    try {
      IniWriteString(file, section, key, value);
      accepted = true;
    } catch (const EIniWriteError&) {
      continue;
    }
    std::string name(IniTrim(key));
    if (name.empty()) throw EFuzzFinding("a key of blanks was written in [" + section + "]");
    forget(section, name);
    if (plain(value) && value.size() <= 1023) written.push_back({section, name, value});
    check();
    IniWriteInteger(file, section, key, number);
    forget(section, name);
    written.push_back({section, name, std::to_string(number)});
    check();
  }
  return accepted;
}

bool FuzzImageArchive(const uint8_t* data, size_t size) {
  TInScratch scratch;
  std::string path = WriteArchive(scratch / "fuzz_img.dat", data, size);
  TDXImageList list;
  try {
    list.LoadFromFile(path);
  } catch (const EArchiveError&) {
    return false;
  }
  auto palette = std::make_shared<const TPalette>(list.Items.ColorTable);
  for (int32_t bits : {8, 16}) {
    TSurface surface(640, 480, bits, palette);
    for (int32_t i = 0; i < list.Items.Count(); ++i) {
      const TPictureCollectionItem& item = list.Items[i];
      if (&list.Items.Find(item.Name) != &list.Items[list.Items.IndexOf(item.Name)])
        throw EFuzzFinding("the image \"" + item.Name + "\" is not found by its name");
      int32_t last = item.PatternCount() - 1;
      item.Draw(surface, 0, 0, 0);
      // Cut by the surface's edges, and drawn through a pattern number beyond the count.
      item.Draw(surface, 640 - item.PatternWidth() / 2, -item.PatternHeight() / 2, last);
      item.Draw(surface, -item.PatternWidth() / 2, 480 - item.PatternHeight() / 2, last + 1);
      item.StretchDraw(surface, {-20, 300, 700, 500}, last);
    }
  }
  return true;
}

bool FuzzSoundArchive(const uint8_t* data, size_t size) {
  TInScratch scratch;
  std::string path = WriteArchive(scratch / "fuzz.dxw", data, size);
  TSession& s = Session();
  if (!s.Sound) {
    s.Sound = std::make_unique<TDXSound>();
    s.Sound->Initialize();
  }
  std::vector<TArchiveSound> sounds;
  try {
    sounds = ReadSoundArchive(path);
  } catch (const EArchiveError&) {
    return false;
  }
  for (const TArchiveSound& sound : sounds) DecodeWav(sound.Wav, sound.Name);
  TDXWaveList list(s.Sound.get());
  list.LoadFromFile(path);
  for (int32_t i = 0; i < list.Count(); ++i) {
    TWaveCollectionItem& item = list.Find(list[i].Name);
    item.MaxPlayingCount = 2;
    item.Play();
    item.Play();
    item.Play();
    item.PlayingChannels();
  }
  for (int32_t i = 0; i < list.Count(); ++i) list[i].Stop();
  return true;
}

void StartGameWindow() {
  TInScratch scratch;
  Form();
}

void EndFuzzSession() {
  if (!session) return;
  TSession* s = session;
  session = nullptr;
  s->Form.reset();
  s->Sound.reset();
  Application().OnException = nullptr;
  SetFixedSeed(std::nullopt);
  std::error_code ec;
  fs::remove_all(s->Folder, ec);
  delete s;
}

bool FuzzRecording(const uint8_t* data, size_t size) {
  TInScratch scratch;
  TRecording recording;
  try {
    recording = ParseRecording(std::string(reinterpret_cast<const char*>(data), size), "fuzz.screp");
  } catch (const ERecordingError&) {
    return false;
  }
  std::string written = WriteRecording(recording);
  if (WriteRecording(ParseRecording(written, "written.screp")) != written)
    throw EFuzzFinding("a recording written and read back is not the same");

  // Played over a mission of the game's own (the hash is not asked), short
  // frames, so that a long recording does not stall the run.
  TMainForm& form = Form();
  recording.End.Frame = std::min(recording.End.Frame, kFlightFrames);
  recording.MoveCounts.resize(static_cast<size_t>(recording.End.Frame), 16);
  for (int32_t& ms : recording.MoveCounts) ms = std::min(ms, 1000);
  TFlightPlayback playback(std::move(recording));
  PrepareTakeOff(form, playback, std::string(STORMCREST_GAME_DIR) + "example.mis");
  form.Scene = playback.Recording().List;
  Application().Guard([&] { form.SwitchScene(SceneMissionTitle); });
  for (int32_t n = 0; !playback.Finished() && n < kTitleFrameLimit + kFlightFrames; ++n) playback.Step(form);
  bool flown = playback.Finished();

  Application().Guard([&] { form.SwitchScene(SceneNone); });
  form.Playback = nullptr;
  form.PendingScene = 0;
  form.Paused = false;
  form.FixedStep = true;
  form.Keys().ReleaseAll();
  SetFixedSeed(1);
  return flown;
}

}  // namespace sc::fuzz
