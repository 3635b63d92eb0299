// A file that another program has in use: a small Windows program started
// under Wine opens it without sharing and keeps it open while this object
// lives, so Windows programs can neither delete nor overwrite it.
#pragma once
#include <atomic>
#include <filesystem>
#include <thread>

#include "ProgramRunner.h"
#include "TestPaths.h"

namespace selvane::test {

// The holder program of this build tree.
std::filesystem::path HoldFileExe();

class HeldFile {
public:
  // Returns once the file is held, or the holder gave up (see IsHeld).
  explicit HeldFile(const std::filesystem::path &file);
  // Lets go of the file and waits for the holder to end.
  ~HeldFile();
  HeldFile(const HeldFile &) = delete;
  HeldFile &operator=(const HeldFile &) = delete;

  bool IsHeld() const { return held_; }

private:
  ScratchDir markers_{"held"};
  std::thread holder_;
  RunResult result_;
  std::atomic<bool> ended_{false};
  bool held_ = false;
};

} // namespace selvane::test
