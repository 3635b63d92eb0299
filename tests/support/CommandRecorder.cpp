/*
 * Locates the recorder program in the build tree and parses the log beside a copy afresh on each
 * call, so that waiting is plain polling.
 */
#include "CommandRecorder.h"

#include <sstream>

#include "TestPaths.h"
#include "Waiting.h"

namespace fs = std::filesystem;

namespace selvane::test {

fs::path RecorderExe() { return fs::path(SELVANE_BINARY_DIR) / "tests" / "record-command-line.exe"; }

std::string RecorderBytes() { return ReadFileBytes(RecorderExe()); }

std::vector<RecordedRun> RecordedRuns(const fs::path &copy) {
  std::vector<RecordedRun> runs;
  const fs::path log = copy.string() + ".log";
  std::error_code ec;
  if (!fs::exists(log, ec)) return runs;
  std::istringstream in(ReadFileBytes(log));
  // Only complete lines: a record may be half-written while we read.
  for (std::string line; std::getline(in, line) && !in.eof();) {
    // The last tab separates the folder, so tabs inside the command line survive.
    const size_t tab = line.rfind('\t');
    runs.push_back({line.substr(0, tab), tab == std::string::npos ? std::string() : line.substr(tab + 1)});
  }
  return runs;
}

std::vector<RecordedRun> WaitForRecordedRuns(const fs::path &copy, size_t count, std::chrono::seconds timeout) {
  WaitUntil([&] { return RecordedRuns(copy).size() >= count; }, timeout);
  // After a timeout this may return fewer runs than asked for.
  return RecordedRuns(copy);
}

} // namespace selvane::test
