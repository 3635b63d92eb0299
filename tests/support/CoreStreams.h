// In-memory byte channels for driving codec-core decoders directly in tests
// and benchmarks: a source over a string, a sink that keeps or only counts.
#pragma once
#include <algorithm>
#include <string>

#include "codecs/core/CoreTypes.h"

namespace selvane::test {

// Hands out the string in reads of at most `chunk` bytes. The string must
// outlive the source.
class StringByteSource final : public core::ByteSource {
public:
  explicit StringByteSource(const std::string &s, size_t chunk = SIZE_MAX) : s_(s), chunk_(chunk) {}
  int Read(void *buf, size_t *size) override {
    *size = std::min({*size, chunk_, s_.size() - pos_});
    s_.copy(static_cast<char *>(buf), *size, pos_);
    pos_ += *size;
    return core::kStatusOk;
  }

private:
  const std::string &s_;
  size_t chunk_;
  size_t pos_ = 0;
};

// Keeps what it is given (or, with `keep` false, only counts it).
class StringByteSink final : public core::ByteSink {
public:
  explicit StringByteSink(bool keep = true) : keep_(keep) {}
  size_t Write(const void *data, size_t size) override {
    if (keep_) out.append(static_cast<const char *>(data), size);
    total += size;
    return size;
  }
  std::string out;
  uint64_t total = 0;

private:
  bool keep_;
};

} // namespace selvane::test
