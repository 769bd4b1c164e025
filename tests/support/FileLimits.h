#pragma once
// A full disk, for root too: every file write of this process stopped at a size.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <functional>

namespace sc::test {

// Runs fn with every file write of this process stopped at the given size, as a full disk stops it.
inline void WithFileSizeLimit(rlim_t bytes, const std::function<void()>& fn) {
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
  rlimit limit = saved;
  limit.rlim_cur = bytes;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  fn();
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, oldHandler);
}

}  // namespace sc::test
