// The one-line progress indicator: percent (or mebibytes when the total is
// unknown), the file count, the current command and file name, kept within
// 79 characters and redrawn at most every 200 ms.
#pragma once
#include <cstdint>

#include "console/StdOutStream.h"

namespace selvane {

class PercentLine {
public:
  static constexpr uint64_t kUnknownTotal = ~uint64_t{0};
  static constexpr size_t kMaxLineLength = 79;
  static constexpr uint32_t kUpdateIntervalMs = 200;

  // Without an interval every change is drawn at once.
  PercentLine(CStdOutStream *stream, bool useInterval) : stream_(stream), useInterval_(useInterval) {}

  void Reset();
  void Draw();
  // Removes the shown line, if any (carriage return, spaces, carriage return).
  void Erase();
  // The line as it would be drawn now.
  AString BuildLine() const;

  uint64_t completed = 0;
  uint64_t total = kUnknownTotal;
  uint64_t files = 0;
  AString command;
  UString fileName;

private:
  struct State {
    uint64_t completed, total, files;
    AString command;
    UString fileName;
    bool operator==(const State &o) const {
      return completed == o.completed && total == o.total && files == o.files && command == o.command &&
             fileName == o.fileName;
    }
  };
  State Current() const { return State{completed, total, files, command, fileName}; }

  CStdOutStream *stream_;
  bool useInterval_;
  AString shown_;
  State shownState_{};
  uint32_t lastTick_ = 0;
};

} // namespace selvane
