#pragma once
// Runs a built program as a user would from a shell, for the tests of the tools.
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "support/TempFolder.h"

namespace sc::test {

// A word for the shell, quoted so that nothing in it is read as shell syntax.
inline std::string Quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

struct TRun {
  int Exit = -1;
  std::string Out, Err;
};

// program + arguments (already quoted where needed), with no input; what it
// printed is caught in files of the scratch folder.
inline TRun RunProgram(const std::string& program, const std::string& args, const TempFolder& scratch) {
  std::string out = scratch / "stdout.txt", err = scratch / "stderr.txt";
  std::string command = Quoted(program) + " " + args + " >" + Quoted(out) + " 2>" + Quoted(err) + " </dev/null";
  int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(out), ReadFile(err)};
}

}  // namespace sc::test
