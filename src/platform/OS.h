#pragma once
// What the game asks of the operating system: clock, sleep, files, message
// boxes and opening documents.
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sc {

uint32_t GetTickCount();  // milliseconds of a monotonic clock
void Sleep(uint32_t ms);

// Date and time written as the user's locale writes them: the short date, a
// blank, the long time; the time is left out at exactly midnight. Without a
// locale of its own the stamp reads like 2001/06/19 22:05:09.
std::string LocalTimeStamp();
std::string LocalTimeStamp(std::time_t when);

// The folder of the running executable, with its trailing '/'.
std::string ProgramFolder();
// Tests and tools may point the program folder elsewhere.
void SetProgramFolder(const std::string& folder);

// Regular files directly in a folder whose names match a wildcard pattern
// ('*' and '?') without regard to case, in the order the file system gives
// them, as full paths.
std::vector<std::string> ListFiles(const std::string& folder, const std::string& pattern);

bool FileExists(const std::string& path);

// Width and height of the desktop in pixels (the screen resolution), 640 x 480 without one.
void DesktopSize(int32_t& width, int32_t& height);
// A recorded flight played back sees the desktop it was flown on; nullopt: the real one.
void SetDesktopSizeOverride(std::optional<std::pair<int32_t, int32_t>> size);

// Opens a file with open(2)'s flags (and mode, for O_CREAT) without blocking
// on a pipe, and refuses anything but a regular file: a pipe or a device might
// never answer or never end. The descriptor, or -1 with errno set.
int OpenRegularFile(const std::string& path, int flags, unsigned mode = 0);
// Reads a regular file whole (opened as above). False with errno set when it cannot be read.
bool ReadRegularFile(const std::string& path, std::string& out);
// Replaces a file's whole contents safely: written beside it, synced, then
// renamed over it, so a failure leaves the old file whole. Keeps the old file's
// permissions and follows a link to the file it names. False on failure.
bool ReplaceFileContents(const std::string& path, const void* data, size_t size);

// Message box buttons and answers.
inline constexpr int32_t mbOK = 0, mbOKCancel = 1, mbYesNo = 4;
inline constexpr int32_t idOK = 1, idCancel = 2, idYes = 6, idNo = 7;
inline constexpr int32_t mbIconInformation = 0x40, mbIconWarning = 0x30, mbIconError = 0x10, mbIconQuestion = 0x20;

// A desktop to show windows on: an X or a Wayland display is named.
bool DesktopPresent();

// Shows a modal message box (UTF-8) and returns the answer: the game's own box
// (platform/MessageDialog.h) on a desktop, a line on standard error without one.
int32_t MessageBox(const std::string& text, const std::string& caption, int32_t flags = mbOK);
void ShowMessage(const std::string& text);
// Replaces the message box, for tests and runs without a desktop.
using TMessageBoxHook = std::function<int32_t(const std::string& text, const std::string& caption, int32_t flags)>;
void SetMessageBoxHook(TMessageBoxHook hook);

// Opens a file or web address in the desktop's default program, without a shell.
// False when there is no opener (xdg-open missing, or it finds no program).
bool OpenDocument(const std::string& pathOrUrl);

}  // namespace sc
