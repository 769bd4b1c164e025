#include "Batch.h"

#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <thread>

namespace sc::balance {

namespace {

struct TPipe {
  int Read = -1;
  int Write = -1;
};

TPipe MakePipe() {
  int fds[2];
  if (pipe(fds) != 0) {
    std::perror("stormcrest-balance: pipe");
    std::exit(1);
  }
  return {fds[0], fds[1]};
}

pid_t Fork() {
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid < 0) {
    std::perror("stormcrest-balance: fork");
    std::exit(1);
  }
  return pid;
}

bool WriteAll(int fd, const std::string& text) {
  for (size_t at = 0; at < text.size();) {
    ssize_t n = write(fd, text.data() + at, text.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += static_cast<size_t>(n);
  }
  return true;
}

// Reads what there is: false at the end (or on an error), with the descriptor closed.
bool ReadSome(int fd, std::string& into) {
  char buffer[512];
  ssize_t n;
  do n = read(fd, buffer, sizeof buffer);
  while (n < 0 && errno == EINTR);
  if (n > 0) {
    into.append(buffer, static_cast<size_t>(n));
    return true;
  }
  close(fd);
  return false;
}

void Poll(std::vector<pollfd>& polls) {
  while (poll(polls.data(), polls.size(), -1) < 0)
    if (errno != EINTR) {
      std::perror("stormcrest-balance: poll");
      std::exit(1);
    }
}

bool Ready(const pollfd& p) { return p.revents & (POLLIN | POLLHUP | POLLERR); }

// A fork keeps only the thread that forks: a game with another running cannot be shared so.
bool RunsOneThread() {
  std::error_code ec;
  auto threads = std::distance(std::filesystem::directory_iterator("/proc/self/task", ec),
                               std::filesystem::directory_iterator());
  return !ec && threads == 1;
}

// The process of one seed: the game started with it, then for each flight
// number read from commands a process forked from it, whose line goes to
// results as "FLIGHT LINE". Ends when commands are closed and its flights are in.
[[noreturn]] void RunStarter(int commands, int results, uint32_t seed, const TStarter& start) {
  TFlyer fly = start(seed);
  if (fly && !RunsOneThread()) {
    std::fprintf(stderr, "stormcrest-balance: ゲームの起動がスレッドを残したので、飛行を分けられません（種 %u）。\n", seed);
    fly = nullptr;
  }
  struct TChild {
    pid_t Pid;
    int Fd;
    size_t Flight;
    std::string Text;
  };
  std::vector<TChild> children;
  std::string received;
  bool open = true;
  bool delivered = true;
  auto answer = [&](size_t flight, const std::string& text) {
    delivered = WriteAll(results, std::to_string(flight) + " " + text.substr(0, text.find('\n')) + "\n") && delivered;
  };
  while (open || !children.empty()) {
    std::vector<pollfd> polls;
    for (const TChild& c : children) polls.push_back(pollfd{c.Fd, POLLIN, 0});
    if (open) polls.push_back(pollfd{commands, POLLIN, 0});
    Poll(polls);
    for (size_t i = children.size(); i-- > 0;) {
      TChild& c = children[i];
      if (!Ready(polls[i]) || ReadSome(c.Fd, c.Text)) continue;
      int status = 0;
      waitpid(c.Pid, &status, 0);
      answer(c.Flight, WIFEXITED(status) && WEXITSTATUS(status) == 0 ? c.Text : "");
      children.erase(children.begin() + static_cast<std::ptrdiff_t>(i));
    }
    if (!open || !Ready(polls.back())) continue;
    open = ReadSome(commands, received);
    for (size_t end; (end = received.find('\n')) != std::string::npos;) {
      size_t flight = std::strtoul(received.substr(0, end).c_str(), nullptr, 10);
      received.erase(0, end + 1);
      if (!fly) {
        answer(flight, "");
        continue;
      }
      TPipe line = MakePipe();
      pid_t pid = Fork();
      if (pid == 0) {
        // The flight as a process of its own has it.
        signal(SIGPIPE, SIG_DFL);
        close(line.Read);
        close(results);
        if (open) close(commands);
        for (const TChild& c : children) close(c.Fd);
        bool written = WriteAll(line.Write, fly(flight));
        std::fflush(nullptr);
        // Ends without tearing down the game it shares with its starter.
        _exit(written ? 0 : 1);
      }
      close(line.Write);
      children.push_back(TChild{pid, line.Read, flight, {}});
    }
  }
  fly = nullptr;  // the game and whatever it holds, its folder with it
  std::fflush(nullptr);
  _exit(delivered ? 0 : 1);
}

}  // namespace

std::vector<std::string> FlyBatch(const std::vector<TBatchFlight>& flights, int32_t jobs, const TStarter& start) {
  std::vector<std::string> lines(flights.size());
  // The flights by seed, in the order the seeds come, each seed's costliest first.
  std::vector<uint32_t> seeds;
  std::vector<std::vector<size_t>> bySeed;
  std::map<uint32_t, size_t> groupOf;
  for (size_t i = 0; i < flights.size(); ++i) {
    auto [at, added] = groupOf.emplace(flights[i].Seed, seeds.size());
    if (added) {
      seeds.push_back(flights[i].Seed);
      bySeed.emplace_back();
    }
    bySeed[at->second].push_back(i);
  }
  for (auto& group : bySeed)
    std::stable_sort(group.begin(), group.end(),
                     [&](size_t a, size_t b) { return flights[a].Expected > flights[b].Expected; });

  struct TStarterProcess {
    pid_t Pid = -1;
    int Commands = -1;  // written: flight numbers; closed once all are sent
    int Results = -1;   // read: "FLIGHT LINE" lines; -1 once it has ended
    std::string Text;
    int32_t Out = 0;    // flights sent and not yet back
  };
  std::vector<TStarterProcess> starters(seeds.size());
  // A pipe whose reader has gone ends no process of the batch but the flights:
  // a starter gone, its flights are not waited for; the batch gone, a starter
  // still ends its flights and takes its folder away.
  signal(SIGPIPE, SIG_IGN);
  auto launch = [&](size_t g) {
    if (starters[g].Pid >= 0) return;
    TPipe commands = MakePipe(), results = MakePipe();
    pid_t pid = Fork();
    if (pid == 0) {
      close(commands.Write);
      close(results.Read);
      // Another starter's pipes held open here would keep it from ever seeing the end of its commands.
      for (const TStarterProcess& s : starters) {
        if (s.Commands >= 0) close(s.Commands);
        if (s.Results >= 0) close(s.Results);
      }
      RunStarter(commands.Read, results.Write, seeds[g], start);
    }
    close(commands.Read);
    close(results.Write);
    starters[g] = TStarterProcess{pid, commands.Write, results.Read, {}, 0};
  };

  int32_t flying = 0;
  size_t group = 0, next = 0;
  auto live = [&] {
    return std::any_of(starters.begin(), starters.end(), [](const TStarterProcess& s) { return s.Results >= 0; });
  };
  while (group < bySeed.size() || live()) {
    while (flying < jobs && group < bySeed.size()) {
      launch(group);
      // The next seed's game starts while this one's flights fly.
      if (group + 1 < bySeed.size()) launch(group + 1);
      TStarterProcess& s = starters[group];
      if (s.Results >= 0 && WriteAll(s.Commands, std::to_string(bySeed[group][next]) + "\n")) {
        ++s.Out;
        ++flying;
      }
      if (++next == bySeed[group].size()) {
        close(s.Commands);
        s.Commands = -1;
        ++group;
        next = 0;
      }
    }
    std::vector<pollfd> polls;
    std::vector<size_t> polled;
    for (size_t g = 0; g < starters.size(); ++g)
      if (starters[g].Results >= 0) {
        polls.push_back(pollfd{starters[g].Results, POLLIN, 0});
        polled.push_back(g);
      }
    if (polls.empty()) continue;
    Poll(polls);
    for (size_t i = 0; i < polls.size(); ++i) {
      if (!Ready(polls[i])) continue;
      TStarterProcess& s = starters[polled[i]];
      bool more = ReadSome(s.Results, s.Text);
      for (size_t end; (end = s.Text.find('\n')) != std::string::npos;) {
        std::string line = s.Text.substr(0, end);
        s.Text.erase(0, end + 1);
        size_t space = line.find(' ');
        size_t flight = std::strtoul(line.substr(0, space).c_str(), nullptr, 10);
        if (space == std::string::npos || flight >= lines.size()) continue;
        lines[flight] = line.substr(space + 1);
        --s.Out;
        --flying;
      }
      if (more) continue;
      // Its flights still out will not come back.
      flying -= s.Out;
      s.Out = 0;
      s.Results = -1;
      if (s.Commands >= 0) close(s.Commands);
      s.Commands = -1;
      waitpid(s.Pid, nullptr, 0);
    }
  }
  return lines;
}

int32_t CoresToRunOn() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace sc::balance
