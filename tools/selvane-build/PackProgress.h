// Progress of packing on a terminal: files and bytes done, percent and rate,
// on one line of standard error that rewrites itself a few times a second.
// Silent when standard error is not a terminal.
#pragma once
#include <cstddef>
#include <cstdint>

namespace selvane::build {

class PackProgress {
public:
  PackProgress(uint64_t totalBytes, size_t totalFiles);
  void AddBytes(uint64_t bytes);
  void FileDone();
  // Erases the line.
  void End();

private:
  void Show(bool force);

  bool enabled_;
  uint64_t totalBytes_;
  size_t totalFiles_;
  uint64_t bytes_ = 0;
  size_t files_ = 0;
  uint32_t startTick_;
  uint32_t lastTick_;
  size_t lineLength_ = 0;
};

} // namespace selvane::build
