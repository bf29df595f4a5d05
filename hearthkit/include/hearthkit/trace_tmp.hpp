/*
 * Prints a timestamped trace line with a label and a number to stderr, only when HK_TRACE is set.
 */
#pragma once
#include <cstdio>
#include <cstdlib>
#include <ctime>
inline void hk_trace(const char* what, long extra = -1) {
  if (std::getenv("HK_TRACE") == nullptr) return;
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::fprintf(stderr, "TRACE %lld.%03ld %s %ld\n", (long long)ts.tv_sec, ts.tv_nsec / 1000000, what, extra);
}
