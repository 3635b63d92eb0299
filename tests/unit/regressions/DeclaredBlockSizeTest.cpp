// A block's size in the LZMA2 chunk headers is only a claim: a few hundred
// bytes of headers can declare 200 MiB. A worker decoding such a block must
// hold about what the block really produces, not what it declares.
#include <gtest/gtest.h>

#include <string>

#include "AllocationLimit.h"
#include "codecs/core/Lzma2MtDecoder.h"

namespace selvane::core {
namespace {

class StringSource final : public ByteSource {
public:
  explicit StringSource(const std::string &data) : data_(data) {}
  Status Read(void *buf, size_t *size) override {
    *size = data_.copy(static_cast<char *>(buf), *size, pos_);
    pos_ += *size;
    return kStatusOk;
  }

private:
  const std::string &data_;
  size_t pos_ = 0;
};

class NullSink final : public ByteSink {
public:
  size_t Write(const void *, size_t size) override { return size; }
};

// A stored chunk with a dictionary reset, then 100 LZMA chunks that each
// claim 2 MiB of output from five bytes whose range coder runs dry after a
// byte or so; a second block lets the first go to a worker.
std::string HugeClaimStream() {
  std::string s("\x01\x00\x03" "abcd", 7);
  for (int i = 0; i < 100; i++) s += std::string("\xDF\xFF\xFF\x00\x04\x5D\x00\x00\x00\x00\x00", 11);
  s += std::string("\x01\x00\x00x\x00", 5);
  return s;
}

TEST(DeclaredBlockSize, AHugeClaimIsNotAllocated) {
  const std::string stream = HugeClaimStream();
  Lzma2DecoderProps props;
  props.numThreads = 2;
  StringSource in(stream);
  NullSink out;
  Lzma2MtDecoder dec;
  test::ScopedAllocationLimit limit(16u << 20, test::LimitScope::kAllThreads);
  const Lzma2DecodeResult r = dec.Decode(16, props, &out, nullptr, true, &in, nullptr);
  EXPECT_FALSE(limit.Exceeded());
  EXPECT_TRUE(r.isMt);
  EXPECT_EQ(r.status, kStatusDataError);
}

} // namespace
} // namespace selvane::core
