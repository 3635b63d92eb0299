// The codec core's byte channels over memory, for tests and benchmarks that
// drive core decoders directly: a source that hands out a string in pieces
// of at most `maxRead` bytes, a sink that keeps what it gets, and one that
// only counts.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>

#include "codecs/core/CoreTypes.h"

namespace selvane::test {

class StringSource final : public core::ByteSource {
public:
  explicit StringSource(const std::string &data, size_t maxRead = SIZE_MAX) : data_(data), maxRead_(maxRead) {}
  int Read(void *buf, size_t *size) override {
    const size_t n = std::min({*size, maxRead_, data_.size() - pos_});
    data_.copy(static_cast<char *>(buf), n, pos_);
    pos_ += n;
    *size = n;
    return core::kStatusOk;
  }

private:
  const std::string &data_;
  size_t maxRead_;
  size_t pos_ = 0;
};

class StringSink final : public core::ByteSink {
public:
  size_t Write(const void *data, size_t size) override {
    out.append(static_cast<const char *>(data), size);
    return size;
  }
  std::string out;
};

class CountingSink final : public core::ByteSink {
public:
  size_t Write(const void *, size_t size) override {
    total += size;
    return size;
  }
  uint64_t total = 0;
};

} // namespace selvane::test
