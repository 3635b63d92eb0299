// Timing of one benchmark case against its peer: each runs kRuns times in
// turns (peer, ours, peer, ours ...) so that a change of load on the machine
// hits both alike, and one line gives the medians:
// "RESULT <case> <peer> <peer seconds> <our seconds>".
#pragma once
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace selvane::bench {

constexpr int kRuns = 5;

template <class F>
double Seconds(F f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

template <class Peer, class Ours>
void Compare(const char *name, const char *peerName, Peer peer, Ours ours) {
  std::vector<double> peerTimes, ourTimes;
  for (int i = 0; i < kRuns; i++) {
    peerTimes.push_back(Seconds(peer));
    ourTimes.push_back(Seconds(ours));
  }
  std::printf("RESULT %s %s %.4f %.4f\n", name, peerName, Median(peerTimes), Median(ourTimes));
  std::fflush(stdout);
}

} // namespace selvane::bench
