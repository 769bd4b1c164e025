/*
 * Answers the game's questions to the operating system straight through POSIX calls, with SDL for
 * the desktop's size and a separate dialog for message boxes. Program folder, desktop size and
 * message box each have a replaceable setting kept in static storage here, which is consulted
 * before the system is. File reading goes through one opener that accepts regular files alone, and
 * replacing a file goes through a temporary neighbour and a rename. Failures come back as return
 * values, and callers must check them.
 */
#include "platform/OS.h"

#include <SDL.h>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <thread>

#include "platform/MessageDialog.h"

extern char** environ;

namespace sc {

// The count wraps to 0 after 2^32 ms, about 49.7 days. Subtract two readings as uint32_t and the
// wrap does no harm: from 4294967290 to 4 gives 10.
uint32_t GetTickCount() {
  auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void Sleep(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::string LocalTimeStamp() { return LocalTimeStamp(std::time(nullptr)); }

std::string LocalTimeStamp(std::time_t when) {
  // Runs once, at the first stamp, and switches the whole process's LC_TIME to the user's locale;
  // later changes of the environment have no effect. A refused locale counts as "C", and "C.UTF-8"
  // is caught by the prefix test.
  static const bool plainLocale = [] {
    const char* name = std::setlocale(LC_TIME, "");
    std::string n = name ? name : "C";
    return n == "C" || n == "POSIX" || n.rfind("C.", 0) == 0;
  }();
  std::tm tm{};
  localtime_r(&when, &tm);
  char date[64], time[64];
  // strftime returns 0 when the text does not fit and leaves the buffer undefined, so it is made
  // an empty string.
  if (std::strftime(date, sizeof date, plainLocale ? "%Y/%m/%d" : "%x", &tm) == 0) date[0] = 0;
  if (tm.tm_hour == 0 && tm.tm_min == 0 && tm.tm_sec == 0) return date;
  if (std::strftime(time, sizeof time, plainLocale ? "%H:%M:%S" : "%X", &tm) == 0) time[0] = 0;
  return std::string(date) + " " + time;
}

namespace {
std::string& ProgramFolderSetting() {
  static std::string folder;
  return folder;
}
}  // namespace

std::string ProgramFolder() {
  // A reference to the stored setting, so the lookup below is done once and kept until
  // SetProgramFolder changes it.
  std::string& folder = ProgramFolderSetting();
  if (folder.empty()) {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n > 0) {
      // readlink writes no terminating NUL, so the length comes from n. "/opt/game/sc" gives
      // "/opt/game/".
      std::string exe(buf, static_cast<size_t>(n));
      folder = exe.substr(0, exe.rfind('/') + 1);
    } else {
      folder = "./";
    }
  }
  return folder;
}

void SetProgramFolder(const std::string& f) {
  // An empty folder is stored as it is, which makes the next ProgramFolder() look up the
  // executable again.
  ProgramFolderSetting() = f.empty() || f.back() == '/' ? f : f + "/";
}

namespace {
std::optional<std::pair<int32_t, int32_t>> desktopOverride;
}  // namespace

void SetDesktopSizeOverride(std::optional<std::pair<int32_t, int32_t>> size) { desktopOverride = size; }

void DesktopSize(int32_t& width, int32_t& height) {
  if (desktopOverride) {
    width = desktopOverride->first;
    height = desktopOverride->second;
    return;
  }
  // These values stand when SDL's video part is not running or gives no usable mode.
  width = 640;
  height = 480;
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0) {
    width = mode.w;
    height = mode.h;
  }
}

bool FileExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int OpenRegularFile(const std::string& path, int flags, unsigned mode) {
  // Without O_NONBLOCK, opening a pipe for reading would wait here for a writer, before its type
  // could be checked.
  int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, static_cast<mode_t>(mode));
  if (fd < 0) return -1;
  struct stat st {};
  // Checks the open descriptor, not the path, so the file tested is the file returned even if the
  // name changes hands meanwhile.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = EINVAL;
    return -1;
  }
  // A regular file never blocks; the flag goes so that reads and writes behave as usual.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

bool ReadRegularFile(const std::string& path, std::string& out) {
  out.clear();
  int fd = OpenRegularFile(path, O_RDONLY);
  if (fd < 0) return false;
  struct stat st {};
  ::fstat(fd, &st);
  // Only saves reallocations; the loop reads to the end of the file whatever size was reported.
  out.reserve(static_cast<size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // close may overwrite errno, and the caller is promised the read's error.
      int err = errno;
      ::close(fd);
      errno = err;
      return false;
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return true;
}

bool ReplaceFileContents(const std::string& path, const void* data, size_t size) {
  std::string target = path;
  // realpath gives null for a file that does not exist yet; the path is then used as given.
  if (char* real = ::realpath(path.c_str(), nullptr)) {
    target = real;
    std::free(real);
  }
  struct stat st;
  bool exists = ::stat(target.c_str(), &st) == 0;
  // A device or pipe in the file's place (or at the end of its link) is not
  // ours to replace: renaming over it would take /dev/full away, for one.
  if (exists && !S_ISREG(st.st_mode)) return false;
  size_t slash = target.rfind('/');
  std::string dir = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  static unsigned serial = 0;
  // The same folder keeps the rename within one file system, where it is atomic. For "/a/b.ini" in
  // process 412 the first name is "/a/.b.ini.tmp412-1".
  std::string temp = dir + "." + base + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(++serial);
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  // The umask trims the mode given to open, so an existing file's permission bits are set
  // explicitly.
  bool ok = !exists || ::fchmod(fd, st.st_mode & 07777) == 0;
  const char* p = static_cast<const char*>(data);
  for (size_t done = 0; ok && done < size;) {
    ssize_t n = ::write(fd, p + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else done += static_cast<size_t>(n);
  }
  // Synced before the rename, so the target's name never passes to data still unwritten.
  ok = ok && ::fsync(fd) == 0;
  // close stands first so that it runs even after a failure.
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

std::vector<std::string> ListFiles(const std::string& folder, const std::string& pattern) {
  std::vector<std::string> out;
  std::string dir = folder.empty() ? "./" : folder;
  if (dir.back() != '/') dir += '/';
  DIR* d = opendir(dir.c_str());
  if (!d) return out;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    if (fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) != 0) continue;
    std::string path = dir + name;
    if (FileExists(path)) out.push_back(path);
  }
  closedir(d);
  return out;
}

namespace {
TMessageBoxHook& Hook() {
  static TMessageBoxHook hook;
  return hook;
}
}  // namespace

void SetMessageBoxHook(TMessageBoxHook hook) { Hook() = std::move(hook); }

bool DesktopPresent() { return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"); }

int32_t MessageBox(const std::string& message, const std::string& caption, int32_t flags) {
  // A box draws a carriage return as "^M": every line break is a plain one.
  std::string text;
  // "a\r\nb\rc" becomes "a\nb\nc": a return before a newline is dropped, a lone one turns into a
  // newline.
  for (size_t i = 0; i < message.size(); ++i) {
    if (message[i] != '\r') text += message[i];
    else if (i + 1 >= message.size() || message[i + 1] != '\n') text += '\n';
  }
  if (Hook()) return Hook()(text, caption, flags);
  int32_t buttons = flags & 0x0F;
  if (!DesktopPresent()) {
    std::cerr << caption << ": " << text << "\n";
    // With nobody to ask, the answer is the declining one, the same as closing the dialog gives.
    return buttons == mbYesNo ? idNo : buttons == mbOKCancel ? idCancel : idOK;
  }
  return ShowMessageDialog(text, caption, flags);
}

void ShowMessage(const std::string& text) { MessageBox(text, "Stormcrest", mbOK); }

bool OpenDocument(const std::string& target) {
  // The target is one argument to xdg-open, never parsed by a shell.
  pid_t pid;
  const char* argv[] = {"xdg-open", target.c_str(), nullptr};
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) return false;
  // xdg-open says within moments when the desktop has nothing to open the
  // target with; an opener still running after that has taken it.
  for (int waited = 0; waited < 1500; waited += 10) {
    int status = 0;
    pid_t done = waitpid(pid, &status, WNOHANG);
    // An opener that ends within the 1.5 seconds of polling decides the result by its exit code.
    if (done == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (done < 0) return true;
    Sleep(10);
  }
  // Reap it in the background so no zombie stays.
  std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
  return true;
}

}  // namespace sc
