#include "NativeHost.h"

#include <filesystem>

#include "TestPaths.h"

namespace fs = std::filesystem;

namespace selvane::test {

namespace {

RunResult RunNative(const fs::path &exe, const std::vector<std::string> &args, const RunOptions &options) {
  std::vector<std::string> argv{exe.string()};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunProgram(argv, options);
}

std::string NativePath(const fs::path &p) { return fs::absolute(p).lexically_normal().string(); }

} // namespace

SelfExtractorHost NativeHost() {
  SelfExtractorHost host;
  host.program = NativeExe();
  // The signature search covers the first 8 MiB of the program file; a
  // sanitizer build is larger, so its archive lies beside it instead.
  host.appendArchive = fs::file_size(host.program) < 0x800000 - 0x10000;
  host.run = RunNative;
  host.shownPath = NativePath;
  return host;
}

} // namespace selvane::test
