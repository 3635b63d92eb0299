// Line reading over a byte source.
#include "console/StdInLineReader.h"

#include "platform/ConsoleText.h"

namespace selvane {

// Nobody types a longer answer; a longer line is cut there and the rest is
// read as the following lines, so memory stays bounded.
constexpr size_t kMaxLine = 1 << 16;

StdInLineReader::Status StdInLineReader::ReadLine(AString &line) {
  line.clear();
  for (;;) {
    const size_t newline = buffer_.find('\n', start_);
    const bool full = buffer_.size() - start_ >= kMaxLine;
    if (newline != AString::npos || full || atEnd_) {
      const size_t end = newline != AString::npos ? newline : (full ? start_ + kMaxLine : buffer_.size());
      line.assign(buffer_, start_, end - start_);
      start_ = newline != AString::npos ? newline + 1 : end;
      if (start_ == buffer_.size()) {
        buffer_.clear();
        start_ = 0;
      }
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return line.find('\0') != AString::npos ? Status::kZeroByte : Status::kLine;
    }
    char chunk[4096];
    uint32_t got = 0;
    if (!source_(chunk, sizeof chunk, got)) return Status::kError;
    if (got == 0)
      atEnd_ = true;
    else
      buffer_.append(chunk, got);
  }
}

StdInLineReader &StandardInputLines() {
  static StdInLineReader reader(
      [](void *data, uint32_t size, uint32_t &read) { return platform::ReadStandardInputText(data, size, read); });
  return reader;
}

} // namespace selvane
