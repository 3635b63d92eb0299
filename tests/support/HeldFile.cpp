// The file holder for end-to-end tests.
#include "HeldFile.h"

#include "Waiting.h"
#include "WineRunner.h"

namespace fs = std::filesystem;

namespace selvane::test {

fs::path HoldFileExe() { return fs::path(SELVANE_BINARY_DIR) / "tests" / "hold-file.exe"; }

HeldFile::HeldFile(const fs::path &file) {
  const fs::path held = markers_ / "held";
  holder_ = std::thread([this, file, held] {
    RunOptions options;
    options.timeout = std::chrono::seconds(120);
    result_ = RunUnderWine(HoldFileExe(), {WinePath(file), WinePath(held), WinePath(markers_ / "release")}, options);
    ended_ = true;
  });
  // `ended_` stops the wait early when the holder fails to start or to open the file; the marker
  // alone then decides whether the file is held.
  WaitUntil([&] { return ended_ || fs::exists(held); }, std::chrono::seconds(60));
  held_ = fs::exists(held);
}

HeldFile::~HeldFile() {
  // The release marker must come before the join, which otherwise waits until the run times out.
  WriteFileBytes(markers_ / "release", "");
  holder_.join();
}

} // namespace selvane::test
