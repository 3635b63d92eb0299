// The codec core's byte channels over strings, for tests, fuzzers and
// benchmarks that drive core decoders directly.
#pragma once
#include <algorithm>
#include <string>

#include "codecs/core/CoreTypes.h"

namespace selvane::test {

// Hands out at most `maxRead` bytes per Read; from byte `failAt` on, reads
// fail with `failure`.
class StringByteSource final : public core::ByteSource {
public:
  explicit StringByteSource(const std::string &data, size_t maxRead = SIZE_MAX, size_t failAt = SIZE_MAX,
                            core::Status failure = core::kStatusReadError)
      : data_(data), maxRead_(maxRead), failAt_(failAt), failure_(failure) {}
  core::Status Read(void *buf, size_t *size) override {
    if (pos_ >= failAt_) {
      *size = 0;
      return failure_;
    }
    const size_t n = std::min({*size, maxRead_, data_.size() - pos_, failAt_ - pos_});
    data_.copy(static_cast<char *>(buf), n, pos_);
    pos_ += n;
    *size = n;
    return core::kStatusOk;
  }

private:
  const std::string &data_;
  size_t maxRead_, failAt_;
  core::Status failure_;
  size_t pos_ = 0;
};

// Keeps what is written, or only counts it.
class StringByteSink final : public core::ByteSink {
public:
  explicit StringByteSink(bool keep = true) : keep_(keep) {}
  size_t Write(const void *data, size_t size) override {
    if (keep_) out.append(static_cast<const char *>(data), size);
    written += size;
    return size;
  }
  std::string out;
  uint64_t written = 0;

private:
  bool keep_;
};

} // namespace selvane::test
