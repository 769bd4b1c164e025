#include "mission/MissionCompiler.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string_view>

#include "platform/IniUnit.h"
#include "mission/MissionFiles.h"
#include "platform/GameFolders.h"
#include "platform/OS.h"
#include "platform/TextCodec.h"

namespace sc {

namespace {

// A script reads at most this many route points per unit, although a slot holds 101.
constexpr int32_t ScriptRoutePoints = 59;
// Route actions that the units act on; any other code leaves a unit where it is.
constexpr int32_t HighestRouteAction = 8;
constexpr int32_t DefaultUnitPosition = 4500;
constexpr char Crlf[] = "\r\n";

// ---- names, the way the settings helpers match them ----

bool ParseKeyLine(std::string_view line, std::string_view& key) {
  std::string_view value;
  return IniKeyLine(line, key, value) && !key.empty();
}

// Lines without their line breaks (LF, or CR LF).
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    size_t end = nl == std::string_view::npos ? text.size() : nl;
    std::string_view line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (nl == std::string_view::npos) break;
    pos = nl + 1;
  }
  return lines;
}

// ---- UTF-8 ----

// Length of the well-formed UTF-8 character at s[i], 0 when the bytes there are not one.
size_t Utf8CharLength(std::string_view s, size_t i) {
  auto at = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = at(i);
  if (c < 0x80) return 1;
  size_t len;
  uint32_t cp;
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2;
    cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3;
    cp = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4;
    cp = c & 0x07;
  } else {
    return 0;
  }
  if (i + len > s.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    if ((at(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (at(i + k) & 0x3F);
  }
  if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
    return 0;
  return len;
}

bool IsUtf8WithNonAscii(std::string_view s) {
  bool nonAscii = false;
  for (size_t i = 0; i < s.size();) {
    size_t len = Utf8CharLength(s, i);
    if (len == 0) return false;
    nonAscii = nonAscii || len > 1;
    i += len;
  }
  return nonAscii;
}

// The characters of a UTF-8 line that Shift-JIS cannot hold, each once, quoted.
std::string UnconvertibleCharacters(std::string_view line, bool& invalidBytes) {
  std::string listed;
  std::set<std::string> seen;
  invalidBytes = false;
  for (size_t i = 0; i < line.size();) {
    size_t len = Utf8CharLength(line, i);
    if (len == 0) {
      invalidBytes = true;
      ++i;
      continue;
    }
    std::string ch(line.substr(i, len));
    i += len;
    if (len > 1 && Utf8ToCp932(ch) == "?" && seen.insert(ch).second) listed += "「" + ch + "」";
  }
  return listed;
}

// Where the bytes stop being Shift-JIS (CP932), or npos when they all are.
size_t FirstNonShiftJis(std::string_view s) {
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80 || (c >= 0xA1 && c <= 0xDF)) continue;
    bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
    if (!lead || i + 1 == s.size()) return i;
    unsigned char t = static_cast<unsigned char>(s[i + 1]);
    if (t < 0x40 || t == 0x7F || t > 0xFC) return i;
    ++i;
  }
  return std::string_view::npos;
}

// A file that is no script text would compile, silently, into a mission of
// defaults or of garbled names; the author is told instead.
void RefuseNonText(const std::string& path, std::string_view text) {
  auto lineOf = [&](size_t at) { return std::to_string(std::count(text.begin(), text.begin() + at, '\n') + 1); };
  const std::string resave = "UTF-8 か Shift-JIS のテキストとして保存し直してください。";
  if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF"))
    throw EMissionScriptError(path + " は UTF-16 で保存されているので読みこめません。" + resave);
  if (size_t nul = text.find('\0'); nul != std::string_view::npos)
    throw EMissionScriptError(path + " の " + lineOf(nul) +
                              " 行目に文字でないバイト（0）があります。テキストのミッションスクリプトではないので読みこめません。" +
                              resave);
  if (size_t bad = FirstNonShiftJis(text); bad != std::string_view::npos)
    throw EMissionScriptError(path + " の " + lineOf(bad) + " 行目は UTF-8 でも Shift-JIS でもないので読みこめません。" +
                              resave);
}

std::string Quote(std::string_view cp932) { return "「" + Cp932ToUtf8(cp932) + "」"; }

// ---- the texts the compiler writes itself, in Shift-JIS ----

struct TFixedTexts {
  std::string NoName = "NO_NAME";
  std::string NoInformation = Utf8ToCp932("　情報なし");
  std::string NothingToCondition = Utf8ToCp932("　得になし");
  std::string NothingToRemark = Utf8ToCp932("　特になし");
  std::string NameLabel = Utf8ToCp932("作戦名：　");
  std::string OrderLabel = Utf8ToCp932("任務：　");
  std::string SituationLabel = Utf8ToCp932("敵情：　");
  std::string WinLabel = Utf8ToCp932("成功条件　：");
  std::string DefeatLabel = Utf8ToCp932("失敗条件　：");
  std::string RemarkLabel = Utf8ToCp932("備考　：");
};

const TFixedTexts& Fixed() {
  static const TFixedTexts texts;
  return texts;
}

// ---- route keys ----

// SUBGOALk, SUBGOALk_X or SUBGOALk_Y: k, or 0 for any other key.
int64_t RouteKeyNumber(const std::string& folded) {
  static const std::string prefix = "SUBGOAL";
  if (folded.compare(0, prefix.size(), prefix) != 0) return 0;
  std::string rest = folded.substr(prefix.size());
  if (rest.size() > 2 && (rest.ends_with("_X") || rest.ends_with("_Y"))) rest.resize(rest.size() - 2);
  if (rest.empty() || rest.size() > 9 || !std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return 0;
  return std::stoll(rest);
}

std::string RouteKey(int32_t k, const char* suffix = "") { return "SUBGOAL" + std::to_string(k) + suffix; }

// ---- kind keywords ----

size_t EditDistance(const std::string& a, const std::string& b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      size_t up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = up;
    }
  }
  return row[b.size()];
}

// The keyword a misspelt KIND most likely meant, or empty.
std::string NearestKeyword(const std::string& kind) {
  std::vector<std::string> candidates = {"NONE"};
  for (const TKindInfo& k : KindCatalogue())
    if (k.Keyword) candidates.emplace_back(k.Keyword);
  std::string folded = IniFoldName(IniTrim(kind));
  if (folded.empty()) return {};
  std::string best;
  size_t bestDistance = SIZE_MAX;
  for (const std::string& c : candidates) {
    if (c == folded) return c;
    size_t d = EditDistance(folded, c);
    bool close = d <= 2 && 2 * d < c.size();
    bool contained = folded.size() >= 3 && (c.find(folded) != std::string::npos || folded.find(c) != std::string::npos);
    if ((close || contained) && d < bestDistance) {
      best = c;
      bestDistance = d;
    }
  }
  return best;
}

// MAPFILE names a file of the program folder and nothing else.
bool IsBareFileName(const std::string& name) {
  if (name.find_first_of("/\\") != std::string::npos) return false;
  if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]))) return false;
  return name != "..";
}

std::string Extension(const std::string& path) {
  size_t slash = path.rfind('/');
  size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return path.substr(dot);
}

void ReadTerrain(TMissionScript& script, TMissionRecord& record) {
  std::string name = Cp932ToUtf8(script.ReadString("GENERAL", "MAPFILE", DefaultMapFile));
  if (!IsBareFileName(name)) {
    script.Report("GENERAL", "MAPFILE",
                  "「" + name + "」はプログラムフォルダのファイル名ではない（フォルダやドライブは書けません）ので、" +
                      DefaultMapFile + " を使います。");
    name = DefaultMapFile;
  } else if (!FileExists(DataFolder() + name)) {
    if (name != DefaultMapFile)
      script.Report("GENERAL", "MAPFILE",
                    "「" + name + "」がプログラムフォルダ（" + DataFolder() + "）にないので、" + DefaultMapFile +
                        " を使います。");
    name = DefaultMapFile;
  }
  auto map = std::make_unique<TMissionRecord>();
  ReadMissionFile(*map, DataFolder() + name);
  std::memcpy(record.Terrain, map->Terrain, sizeof record.Terrain);
}

void ReportUnknownKind(TMissionScript& script, const std::string& section, const std::string& kind) {
  std::string message = Quote(kind) + "はユニットの種類ではないので、この枠は空になります。";
  std::string nearest = NearestKeyword(kind);
  if (!nearest.empty()) message += "「" + nearest + "」のことですか？";
  script.Report(section, "KIND", message);
}

void ReadRoute(TMissionScript& script, const std::string& section, TUnitEntry& entry) {
  for (int32_t k = 1; k <= ScriptRoutePoints; ++k) {
    TRoutePoint& point = entry.Route[k - 1];
    int32_t value = script.ReadInteger(section, RouteKey(k), 0);
    point.Action = static_cast<uint8_t>(value & 0xFF);
    point.Y = script.ReadInteger(section, RouteKey(k, "_Y"), DefaultUnitPosition);
    point.X = script.ReadInteger(section, RouteKey(k, "_X"), DefaultUnitPosition);
    if (value != point.Action) {
      if (point.Action == 0)
        script.Report(section, RouteKey(k),
                      "値 " + std::to_string(value) + " は下位8ビットの0として記録されるので、経路はここで終わります。");
      else
        script.Report(section, RouteKey(k),
                      "値 " + std::to_string(value) + " は下位8ビットの " + std::to_string(point.Action) +
                          " として記録されます。");
    }
    if (point.Action == 0) return;
    if (point.Action > HighestRouteAction)
      script.Report(section, RouteKey(k),
                    "動作 " + std::to_string(point.Action) +
                        " はありません（1〜8）。ユニットはこの地点で止まったままになります。");
  }
}

}  // namespace

// ---- TMissionScript ----

TMissionScript::TMissionScript(const std::string& path, TScriptDiagnostics* diagnostics)
    : path_(path), readPath_(path), diagnostics_(diagnostics) {
  std::string text;
  found_ = ReadRegularFile(ResolveIniPath(path), text);
  constexpr std::string_view bom = "\xEF\xBB\xBF";
  bool hasBom = std::string_view(text).starts_with(bom);
  utf8_ = hasBom || IsUtf8WithNonAscii(text);
  if (!utf8_) RefuseNonText(path, text);
  if (utf8_) {
    ConvertFromUtf8(hasBom ? text.substr(bom.size()) : text);
  } else {
    Index(text);
  }
}

TMissionScript::~TMissionScript() {
  if (!tempPath_.empty()) ::unlink(tempPath_.c_str());
}

void TMissionScript::ConvertFromUtf8(const std::string& text) {
  std::string converted;
  std::string section;
  int32_t lineNumber = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    size_t end = nl == std::string::npos ? text.size() : nl + 1;
    std::string_view line(text.data() + pos, end - pos);
    pos = end;
    ++lineNumber;
    std::string out = Utf8ToCp932(line);
    converted += out;
    // A character cut at the end of the file converts to nothing, leaving no line at all.
    std::vector<std::string_view> outLines = SplitLines(out);
    std::string_view outLine = outLines.empty() ? std::string_view() : outLines.front();
    std::string_view name, key;
    if (IniSectionLine(outLine, name)) {
      section = std::string(name);
      continue;
    }
    if (std::count(out.begin(), out.end(), '?') == std::count(line.begin(), line.end(), '?')) continue;
    bool invalidBytes;
    std::string chars = UnconvertibleCharacters(line, invalidBytes);
    std::string message;
    if (!chars.empty()) message += chars + "はShift-JISにない文字なので「?」になります。";
    if (invalidBytes) message += "UTF-8として正しくないバイトがあり、「?」になります。";
    if (!ParseKeyLine(outLine, key)) key = {};
    Report(section, std::string(key), lineNumber, message);
  }

  std::string pattern = (std::filesystem::temp_directory_path() / "stormcrest-script-").string() + std::string(6, 'X');  // mkstemp fills the Xs
  int fd = ::mkstemp(pattern.data());
  if (fd < 0) throw std::runtime_error(path_ + ": 一時ファイルを作れません");
  tempPath_ = pattern;
  readPath_ = pattern;
  size_t done = 0;
  while (done < converted.size()) {
    ssize_t n = ::write(fd, converted.data() + done, converted.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      throw std::runtime_error(path_ + ": 一時ファイルに書き込めません");
    }
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  Index(converted);
}

void TMissionScript::Index(const std::string& text) {
  constexpr size_t none = SIZE_MAX;
  size_t current = none;
  std::vector<std::string_view> lines = SplitLines(text);
  for (size_t i = 0; i < lines.size(); ++i) {
    int32_t lineNumber = static_cast<int32_t>(i + 1);
    std::string_view name, key;
    if (IniSectionLine(lines[i], name)) {
      std::string folded = IniFoldName(name);
      auto found = sectionIndex_.find(folded);
      if (found != sectionIndex_.end()) {
        // The helpers only ever see the first section of a name.
        duplicates_.push_back({found->second, std::string(name), lineNumber, true});
        current = none;
        continue;
      }
      current = sections_.size();
      sectionIndex_[folded] = current;
      TSection section;
      section.Name = name;
      section.Line = lineNumber;
      sections_.push_back(std::move(section));
      continue;
    }
    if (current == none || !ParseKeyLine(lines[i], key)) continue;
    TSection& section = sections_[current];
    std::string folded = IniFoldName(key);
    if (section.KeyIndex.count(folded)) {
      duplicates_.push_back({current, std::string(key), lineNumber, false});
      continue;
    }
    section.KeyIndex[folded] = section.Keys.size();
    TKey entry;
    entry.Name = key;
    entry.Line = lineNumber;
    section.Keys.push_back(std::move(entry));
  }
}

TMissionScript::TSection* TMissionScript::Find(const std::string& section) {
  auto found = sectionIndex_.find(IniFoldName(section));
  return found == sectionIndex_.end() ? nullptr : &sections_[found->second];
}

const TMissionScript::TSection* TMissionScript::Find(const std::string& section) const {
  auto found = sectionIndex_.find(IniFoldName(section));
  return found == sectionIndex_.end() ? nullptr : &sections_[found->second];
}

void TMissionScript::MarkRead(const std::string& section, const std::string& key) {
  TSection* s = Find(section);
  if (!s) return;
  s->Read = true;
  auto k = s->KeyIndex.find(IniFoldName(key));
  if (k != s->KeyIndex.end()) s->Keys[k->second].Read = true;
}

std::string TMissionScript::ReadString(const std::string& section, const std::string& key, const std::string& def) {
  MarkRead(section, key);
  return IniReadString(readPath_, section, key, def);
}

int32_t TMissionScript::ReadInteger(const std::string& section, const std::string& key, int32_t def) {
  MarkRead(section, key);
  int32_t value = IniReadInteger(readPath_, section, key, def);
  if (value != def || !HasKey(section, key)) return value;
  // A value that parses gives the same result whatever the default.
  int32_t otherDefault = def == INT32_MAX ? def - 1 : def + 1;
  if (IniReadInteger(readPath_, section, key, otherDefault) != otherDefault) return value;
  std::string text = IniReadString(readPath_, section, key, "");
  Report(section, key,
         (text.empty() ? std::string("値がない") : Quote(text) + "は整数ではない") + "ので、既定値 " +
             std::to_string(def) + " を使います。");
  return value;
}

bool TMissionScript::ReadBool(const std::string& section, const std::string& key, bool def) {
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

bool TMissionScript::HasSection(const std::string& section) const { return Find(section) != nullptr; }

bool TMissionScript::HasKey(const std::string& section, const std::string& key) const {
  const TSection* s = Find(section);
  return s && s->KeyIndex.count(IniFoldName(key));
}

int32_t TMissionScript::LineOf(const std::string& section, const std::string& key) const {
  const TSection* s = Find(section);
  if (!s) return 0;
  if (key.empty()) return s->Line;
  auto k = s->KeyIndex.find(IniFoldName(key));
  return k == s->KeyIndex.end() ? 0 : s->Keys[k->second].Line;
}

bool TMissionScript::WasRead(const std::string& section) const {
  const TSection* s = Find(section);
  return s && s->Read;
}

std::vector<std::string> TMissionScript::SectionNames() const {
  std::vector<std::string> names;
  for (const TSection& s : sections_) names.push_back(s.Name);
  return names;
}

void TMissionScript::SetIgnored(const std::string& section) {
  if (TSection* s = Find(section)) s->Ignored = true;
}

std::vector<TMissionScript::TUnreadKey> TMissionScript::UnreadKeys() const {
  std::vector<TUnreadKey> unread;
  auto reported = [&](const TSection& s) { return s.Read && !s.Ignored; };
  for (const TSection& s : sections_) {
    if (!reported(s)) continue;
    for (const TKey& k : s.Keys)
      if (!k.Read) unread.push_back({s.Name, k.Name, k.Line, false});
  }
  for (const TDuplicate& d : duplicates_) {
    const TSection& s = sections_[d.Section];
    if (reported(s)) unread.push_back({s.Name, d.IsSection ? std::string() : d.Name, d.Line, true});
  }
  std::sort(unread.begin(), unread.end(), [](const TUnreadKey& a, const TUnreadKey& b) { return a.Line < b.Line; });
  return unread;
}

void TMissionScript::Report(const std::string& section, const std::string& key, const std::string& message) {
  Report(section, key, LineOf(section, key), message);
}

void TMissionScript::Report(const std::string& section, const std::string& key, int32_t line,
                            const std::string& message) {
  if (diagnostics_) diagnostics_->push_back({section, key, line, message});
}

// ---- the compiler ----

bool CompileUnitSection(TMissionScript& script, const std::string& section, TScriptKinds& kinds, TUnitEntry& entry) {
  std::string keyword = script.ReadString(section, "KIND", "NONE");
  if (keyword == "NONE") return false;

  TCompiledKind kind = kinds.Resolve(keyword);
  entry.Kind = kind.Kind;
  entry.Side = kind.Side;
  const TKindInfo* named = FindKindByKeyword(keyword);
  if (!named) {
    ReportUnknownKind(script, section, keyword);
  } else if (named->Code != kind.Kind) {
    script.Report(section, "KIND",
                  "僚機は" + std::to_string(MaxWingmen) + "機までなので、この " + keyword + " は敵の " +
                      FindKind(kind.Kind)->Keyword + " になります。");
  }

  entry.GoalWin = script.ReadBool(section, "GOAL_WIN", false) ? 1 : 0;
  if (kind.ReadsAttributeEnemy) {
    entry.Side = script.ReadBool(section, "ATTRIBUTE_ENEMY", true) ? 1 : 0;
  } else if (script.HasKey(section, "ATTRIBUTE_ENEMY")) {
    bool enemy = script.ReadBool(section, "ATTRIBUTE_ENEMY", true);
    if (kind.Kind != 0 && enemy != (entry.Side != 0))
      script.Report(section, "ATTRIBUTE_ENEMY",
                    keyword + " の陣営は決まっている（" + (entry.Side ? "敵" : "味方") +
                        "）ので、ATTRIBUTE_ENEMY は使われません。");
  }
  entry.EngagesGround = script.ReadBool(section, "ATTENTION_NOFIGHTER", true) ? 1 : 0;
  entry.EngagesFighters = script.ReadBool(section, "ATTENTION_FIGHTER", true) ? 1 : 0;
  ReadRoute(script, section, entry);
  entry.X = script.ReadInteger(section, "START_X", DefaultUnitPosition);
  entry.Y = script.ReadInteger(section, "START_Y", DefaultUnitPosition);
  entry.ExVal1 = script.ReadInteger(section, "EX_VAL1", 0);
  return true;
}

void CompileMissionScript(TMissionScript& script, TMissionRecord& record) {
  const TFixedTexts& fixed = Fixed();
  ClearMission(record);
  if (!script.Found())
    script.Report("", "", "スクリプトを読みこめないので、既定値だけのミッションになります。");
  else if (!script.HasSection("GENERAL"))
    script.Report("GENERAL", "", "GENERAL セクションがないので、作戦名や弾数などは既定値になります。");

  const std::string general = "GENERAL";
  std::string name = script.ReadString(general, "MAPNAME", fixed.NoName);
  std::string desc[6];
  for (int i = 0; i < 6; ++i) desc[i] = script.ReadString(general, i == 0 ? "DESC" : "DESC" + std::to_string(i + 1), "");
  std::string order = script.ReadString(general, "ORDER", fixed.NoInformation);
  std::string situation = script.ReadString(general, "SITUATION", fixed.NoInformation);
  std::string win = script.ReadString(general, "CONDITION_WIN", fixed.NothingToCondition);
  std::string defeat = script.ReadString(general, "CONDITION_DEFEAT", fixed.NothingToCondition);
  std::string remark = script.ReadString(general, "BY", fixed.NothingToRemark);

  std::string briefing = fixed.NameLabel + name + Crlf + Crlf;
  for (const std::string& line : desc) briefing += line + Crlf;
  briefing += Crlf + fixed.OrderLabel + order + Crlf + Crlf + fixed.SituationLabel + situation + Crlf + Crlf +
              fixed.WinLabel + win + Crlf + Crlf + fixed.DefeatLabel + defeat + Crlf + Crlf + fixed.RemarkLabel + remark;
  if (briefing.size() > MissionTextShifted)
    script.Report(general, "",
                  "ブリーフィングが " + std::to_string(briefing.size()) + " バイトあり、最初の " +
                      std::to_string(MissionTextShifted) + " バイトしか表示されません。");
  WriteMissionTextBytes(record.Briefing, briefing);
  WriteMissionTextBytes(record.MissionName, name);
  WriteMissionTextBytes(record.MissionMode, "SINGLEM");

  record.GoalWinDisabled = 0;
  int32_t defend = script.ReadInteger(general, "DEFEND_MODE", 0);
  record.DefendMode = static_cast<uint8_t>(defend & 0xFF);
  if (record.DefendMode > 1)
    script.Report(general, "DEFEND_MODE",
                  "値 " + std::to_string(defend) + " では防衛モードになりません（防衛モードは1です）。");

  int32_t rounds = script.ReadInteger(general, "TAMA_KAZU", 1000);
  int32_t bombs = script.ReadInteger(general, "BOMB_KAZU", 10);
  int32_t rockets = script.ReadInteger(general, "ROCKET_KAZU", 10);
  for (int d = 0; d < 3; ++d) {
    record.GunRounds[d] = rounds;
    record.Bombs[d] = bombs;
    record.Rockets[d] = rockets;
  }
  record.PlayerStartX = script.ReadInteger(general, "START_X", 0);
  record.PlayerStartY = script.ReadInteger(general, "START_Y", 8850);
  record.PlayerStartHeading = script.ReadInteger(general, "START_KAKU", 0);

  ReadTerrain(script, record);

  TScriptKinds kinds;
  int32_t count = 0;
  while (count < UnitSlotCount && CompileUnitSection(script, "UNIT" + std::to_string(count), kinds, record.Units[count]))
    ++count;
  std::string last = "UNIT" + std::to_string(count);
  if (count < UnitSlotCount && script.HasSection(last)) {
    if (!script.HasKey(last, "KIND"))
      script.Report(last, "", "KIND がないので、ユニットの並びはここで終わります。");
    script.SetIgnored(last);
  }
  ReportSkippedSections(script, "UNIT", count, UnitSlotCount);

  int32_t enemyGoals = 0, ownGoals = 0;
  for (const TUnitEntry& unit : record.Units) {
    const TKindInfo* kind = FindKind(unit.Kind);
    if (!unit.GoalWin || !kind || (kind->Class != TKindClass::Fighter && kind->Class != TKindClass::NoFighter)) continue;
    ++(unit.Side != 0 ? enemyGoals : ownGoals);
  }
  if (enemyGoals == 0)
    script.Report(general, "", "GOAL_WIN=1 の敵ユニットがないので、ミッションは始まるとすぐ成功します。");
  if (record.DefendMode == 1 && ownGoals == 0)
    script.Report(general, "DEFEND_MODE",
                  "防衛モードなのに GOAL_WIN=1 の味方ユニットがないので、ミッションは始まるとすぐ失敗します。");
}

void CompileMissionScript(const std::string& scriptPath, TMissionRecord& record, TScriptDiagnostics* diagnostics) {
  TMissionScript script(scriptPath, diagnostics);
  CompileMissionScript(script, record);
  ReportUnreadKeys(script);
}

void ReportSkippedSections(TMissionScript& script, const std::string& prefix, int32_t count, int32_t limit) {
  std::string foldedPrefix = IniFoldName(prefix);
  for (const std::string& name : script.SectionNames()) {
    std::string folded = IniFoldName(name);
    if (folded.size() <= foldedPrefix.size() || folded.compare(0, foldedPrefix.size(), foldedPrefix) != 0) continue;
    std::string digits = folded.substr(foldedPrefix.size());
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
    if (script.WasRead(name)) continue;
    size_t first = digits.find_first_not_of('0');
    std::string number = first == std::string::npos ? "0" : digits.substr(first);
    if (number != digits) {
      script.Report(name, "",
                    "番号の前に0があるので、このセクションは読まれません（" + prefix + number + " と書きます）。");
      continue;
    }
    int64_t n = number.size() > 9 ? INT64_MAX : std::stoll(number);
    if (n >= limit)
      script.Report(name, "",
                    prefix + " は " + prefix + "0 から " + prefix + std::to_string(limit - 1) +
                        " までなので、このセクションは読まれません。");
    else if (n >= count)
      script.Report(name, "",
                    "並びが " + prefix + std::to_string(count) +
                        " で途切れているので、このセクションは読まれません（番号は0から抜けなく付けます）。");
  }
}

void ReportUnreadKeys(TMissionScript& script) {
  std::set<std::pair<std::string, int>> once;  // a section's route messages are given once
  for (const TMissionScript::TUnreadKey& unread : script.UnreadKeys()) {
    if (unread.Duplicate) {
      script.Report(unread.Section, unread.Key, unread.Line,
                    unread.Key.empty() ? "同じ名前のセクションが前にあるので、このセクションは読まれません。"
                                       : "同じキーが前にあるので、この行は読まれません。");
      continue;
    }
    if (unread.Key.front() == ';' || unread.Key.front() == '#') continue;  // a comment that holds '='
    int64_t routePoint = RouteKeyNumber(IniFoldName(unread.Key));
    if (routePoint > ScriptRoutePoints) {
      if (once.insert({IniFoldName(unread.Section), 1}).second)
        script.Report(unread.Section, unread.Key, unread.Line,
                      "経路は" + std::to_string(ScriptRoutePoints) + "地点までなので、これより後の地点は読まれません。");
    } else if (routePoint > 0) {
      if (once.insert({IniFoldName(unread.Section), 2}).second)
        script.Report(unread.Section, unread.Key, unread.Line,
                      "経路は動作0の地点で終わっているので、これより後の地点は読まれません。");
    } else {
      script.Report(unread.Section, unread.Key, unread.Line, "このキーは使われません。");
    }
  }
}

std::string MissionPathForScript(const std::string& scriptPath) {
  std::string ext = Extension(scriptPath);
  return scriptPath.substr(0, scriptPath.size() - ext.size()) + ".mis";
}

bool OutputWouldReplaceScript(const std::string& scriptPath, const std::string& outputPath) {
  if (IniFoldName(Extension(scriptPath)) == ".MIS") return true;
  namespace fs = std::filesystem;
  std::error_code ec;
  if (fs::equivalent(scriptPath, outputPath, ec)) return true;
  fs::path a = fs::weakly_canonical(fs::absolute(scriptPath, ec), ec);
  fs::path b = fs::weakly_canonical(fs::absolute(outputPath, ec), ec);
  return !a.empty() && a == b;
}

}  // namespace sc
