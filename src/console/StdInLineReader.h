// Standard input read line by line. One system read may bring several lines
// at once (a pipe hands over everything it holds), so the bytes after the
// first line are kept for the next question instead of being lost.
#pragma once
#include <cstdint>
#include <functional>

#include "base/Text.h"

namespace selvane {

class StdInLineReader {
public:
  // Reads at most `size` bytes; false on a read error; 0 bytes at the end.
  using Source = std::function<bool(void *data, uint32_t size, uint32_t &read)>;
  enum class Status { kLine, kZeroByte, kError };

  explicit StdInLineReader(Source source) : source_(std::move(source)) {}

  // The next line without its line feed (and without a carriage return
  // before it). At the end of input the line is what remained, possibly empty.
  Status ReadLine(AString &line);
  bool AtEnd() const { return atEnd_ && start_ == buffer_.size(); }

private:
  Source source_;
  AString buffer_;
  size_t start_ = 0;
  bool atEnd_ = false;
};

// The process's standard input.
StdInLineReader &StandardInputLines();

} // namespace selvane
