#pragma once
// Timing helpers shared by the benchmark programs.
#include <algorithm>
#include <chrono>
#include <vector>

namespace oak::bench {

using Clock = std::chrono::steady_clock;

inline double millis(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

template <class F>
double timed(F&& f) {
  auto start = Clock::now();
  f();
  return millis(Clock::now() - start);
}

// Runs both, `first` first on even rounds and last on odd ones, so that
// neither always finds the cache warmer.
template <class A, class B>
void inTurn(int round, A&& first, B&& second) {
  if (round % 2) {
    second();
    first();
  } else {
    first();
    second();
  }
}

inline double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace oak::bench
