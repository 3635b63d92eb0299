// The stand-in program that installers start in the tests: each copy of it
// appends a line per start to <copy>.log with its command line and current
// folder (source: windows/RecordCommandLine.c, built for 64-bit Windows).
#pragma once
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace selvane::test {

// The built recorder (it may be missing when no Windows C compiler was found).
std::filesystem::path RecorderExe();
std::string RecorderBytes();

struct RecordedRun {
  std::string commandLine;
  std::string folder;
};

// What the copy at `copy` has recorded so far, in order.
std::vector<RecordedRun> RecordedRuns(const std::filesystem::path &copy);
// Waits until the copy recorded at least `count` runs or `timeout` passed;
// returns what was recorded. Started programs are never waited for by the
// installer, so their records arrive whenever they run.
std::vector<RecordedRun> WaitForRecordedRuns(const std::filesystem::path &copy, size_t count,
                                             std::chrono::seconds timeout = std::chrono::seconds(15));

} // namespace selvane::test
