// The packing progress line (see the header).
#include "PackProgress.h"

#include <cstdio>
#include <string>

#include "platform/Clock.h"
#include "platform/ConsoleControl.h"

namespace selvane::build {
namespace {
// Keeps running totals of packed bytes and finished files and redraws one status line on standard
// error. AddBytes and FileDone raise a total and then call Show, which returns early unless 250 ms
// have passed since the last drawing. Show and End share the length of the line on screen, so that
// leftovers can be blanked.
constexpr uint32_t kIntervalMs = 250;
constexpr double kMiB = 1024.0 * 1024.0;
} // namespace

PackProgress::PackProgress(uint64_t totalBytes, size_t totalFiles)
    : enabled_(platform::StandardErrorIsTerminal()), totalBytes_(totalBytes), totalFiles_(totalFiles),
      startTick_(platform::TickCount()), lastTick_(startTick_) {}

void PackProgress::AddBytes(uint64_t bytes) {
  bytes_ += bytes;
  Show(false);
}

void PackProgress::FileDone() {
  ++files_;
  Show(false);
}

void PackProgress::Show(bool force) {
  if (!enabled_) return;
  const uint32_t now = platform::TickCount();
  // Unsigned subtraction stays right when the tick counter wraps: 0x10 - 0xFFFFFFF0 is 0x20.
  if (!force && now - lastTick_ < kIntervalMs) return;
  lastTick_ = now;
  const double seconds = (now - startTick_) / 1000.0;
  const unsigned percent = totalBytes_ ? static_cast<unsigned>(bytes_ * 100 / totalBytes_) : 100;
  char line[160];
  std::snprintf(line, sizeof(line), "%3u%%  %zu/%zu files  %.1f/%.1f MiB  %.1f MiB/s", percent, files_, totalFiles_,
                bytes_ / kMiB, totalBytes_ / kMiB, seconds > 0 ? bytes_ / kMiB / seconds : 0.0);
  const std::string text(line);
  // Spaces cover the tail of a longer earlier line: 50 characters after 53 need 3.
  const size_t pad = lineLength_ > text.size() ? lineLength_ - text.size() : 0;
  std::fprintf(stderr, "\r%s%s", text.c_str(), std::string(pad, ' ').c_str());
  std::fflush(stderr);
  lineLength_ = text.size();
}

void PackProgress::End() {
  if (!enabled_ || lineLength_ == 0) return;
  std::fprintf(stderr, "\r%s\r", std::string(lineLength_, ' ').c_str());
  std::fflush(stderr);
  lineLength_ = 0;
}

} // namespace selvane::build
