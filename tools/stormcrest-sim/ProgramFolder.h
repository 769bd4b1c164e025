#pragma once
// The program folder the game reads from and writes to during a run.
#include <string>

namespace sc::sim {

// Either the real folder, or a temporary stand-in holding a link to each of
// its entries but none to the files the game writes (settings, score log,
// error log): the game then creates those in the stand-in, which goes away
// with this object, and the real folder is left as it was.
class TProgramFolder {
public:
  // Throws std::runtime_error when the stand-in cannot be made.
  TProgramFolder(const std::string& real, bool writeToReal);
  ~TProgramFolder();
  TProgramFolder(const TProgramFolder&) = delete;
  TProgramFolder& operator=(const TProgramFolder&) = delete;

  // With its trailing '/'.
  const std::string& Path() const { return path_; }
  // A text of the game's with the stand-in's paths told as the real folder's.
  std::string InRealTerms(std::string text) const;

private:
  std::string real_;
  std::string path_;
  bool standIn_ = false;
};

// Reports what the game adds to its error log from now on.
class TErrorLogWatch {
public:
  explicit TErrorLogWatch(const std::string& programFolder);
  // The lines added since the last call, without CR.
  std::string NewLines();

private:
  std::string path_;
  size_t seen_ = 0;
};

}  // namespace sc::sim
