#pragma once
// Settings-format files (Skylance.ini, mission scripts): one value per call,
// the file opened, read or rewritten, and closed each time.
//
// Format: "[section]" lines open sections, "key=value" lines give values.
// Sections and keys match without regard to case (ASCII letters; the two
// bytes of a Shift-JIS character match exactly), the first occurrence counts,
// blanks around key and value are ignored and one pair of matching double or
// single quotes around a value is removed. Texts are byte strings.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace sc {

// The game's settings file in the program folder: the launcher's choices and the campaign progress.
inline constexpr const char* SettingsFileName = "Skylance.ini";

// A settings write the system refused. what() is "<file> に書き込めません".
class EIniWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The format's rules for one line, shared with the script compiler's index of a script.
std::string_view IniTrim(std::string_view s);
// Upper-cases ASCII letters, leaving both bytes of a Shift-JIS character alone:
// two names match when their folded forms are equal.
std::string IniFoldName(std::string_view name);
// "[name]" (blanks before it allowed); name is what lies between the brackets.
bool IniSectionLine(std::string_view line, std::string_view& name);
// "key=value"; both trimmed of blanks.
bool IniKeyLine(std::string_view line, std::string_view& key, std::string_view& value);
// What a reader gets of a key line's value: one pair of matching quotes
// removed, then at most IniMaxValueBytes of it.
inline constexpr size_t IniMaxValueBytes = 1023;  // what a 1024-byte buffer with its NUL holds
std::string_view IniValueText(std::string_view value);
// The integer rule of IniReadInteger: false for anything that is no 32-bit integer.
bool IniParseInteger(std::string_view text, int32_t& value);

// A bare file name (no '/') names a file in the program folder; any other
// name is used as given.
std::string ResolveIniPath(const std::string& fileName);

// The value, at most 1023 bytes of it, or def when the file, section or key
// is missing. Reading never fails.
std::string IniReadString(const std::string& fileName, const std::string& section, const std::string& key,
                          const std::string& def);
// Decimal with an optional sign, or hexadecimal after "$" or "0x"/"0X" (up to
// eight digits' worth: the 32 bits, so "$FFFFFFFF" is -1). Anything else,
// or a decimal outside the 32-bit range, gives def.
int32_t IniReadInteger(const std::string& fileName, const std::string& section, const std::string& key, int32_t def);
// Any integer but 0 is true.
bool IniReadBool(const std::string& fileName, const std::string& section, const std::string& key, bool def);

// Replaces the key's value, else adds the key at the end of its section, else
// adds the section at the end of the file, else creates the file. Every
// other byte of the file stays as it was. The new file is written beside the
// old one and renamed over it, so a failed write leaves the old file whole.
// Throws EIniWriteError when the file cannot be written, or when a name or
// value would break the file's lines (a line break anywhere, '=' in the key,
// ']' in the section, an empty name).
void IniWriteString(const std::string& fileName, const std::string& section, const std::string& key,
                    const std::string& value);
void IniWriteInteger(const std::string& fileName, const std::string& section, const std::string& key, int32_t value);
// Writes "1" or "0".
void IniWriteBool(const std::string& fileName, const std::string& section, const std::string& key, bool value);

}  // namespace sc
