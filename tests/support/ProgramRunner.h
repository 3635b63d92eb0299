// Runs a program with given arguments and standard input, capturing standard
// output, standard error (as bytes) and the exit code, with a time limit.
#pragma once
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace selvane::test {

struct RunResult {
  int exitCode = -1;  // -1 when ended by a signal or killed at the time limit
  bool timedOut = false;
  std::string out;
  std::string err;
};

struct RunOptions {
  std::string standardInput;
  std::filesystem::path workingDirectory;  // empty: the test's scratch folder is not implied
  std::chrono::seconds timeout{60};
  // The largest file the program may write (RLIMIT_FSIZE). Writing past it
  // fails with EFBIG, the signal that would end the program is ignored: a
  // disk that fills up at a known point.
  std::optional<uint64_t> fileSizeLimit;
};

// The pointers execv takes, into `argv` (which must outlive them). Made before
// fork: a child of a threaded process must not allocate.
std::vector<char *> ExecArguments(std::vector<std::string> &argv);

// Runs argv[0] (a path) with the rest of argv as its arguments.
RunResult RunProgram(const std::vector<std::string> &argv, const RunOptions &options = {});

} // namespace selvane::test
