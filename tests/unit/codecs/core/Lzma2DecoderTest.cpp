// The LZMA2 stream decoder: liblzma streams, stored chunks, multi-block
// streams decoded with one and two threads, and damaged streams.
#include "codecs/core/Lzma2MtDecoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "CoreByteStreams.h"
#include "LzmaStreams.h"

namespace selvane::core {
namespace {

using test::StringByteSink;
using test::StringByteSource;

struct Decoded {
  Lzma2DecodeResult result;
  std::string out;
};

Decoded Decode(const std::string &stream, uint32_t threads, const uint64_t *outSize = nullptr,
           bool finish = true, uint8_t prop = 16, size_t maxRead = 100000) {
  Lzma2DecoderProps props;
  props.numThreads = threads;
  props.inBufSize_ST = 70000;
  props.outStep_ST = 50000;
  props.inBufSize_MT = 30000;
  props.outBlockMax = 1u << 20;
  props.inBlockMax = 1u << 20;
  StringByteSource in(stream, maxRead);
  StringByteSink out;
  Lzma2MtDecoder dec;
  Decoded r;
  r.result = dec.Decode(prop, props, &out, outSize, finish, &in, nullptr);
  r.out = out.out;
  return r;
}

struct Blocks {
  std::string data;
  std::string stream;
  std::vector<size_t> starts;  // offset of each block in the stream
};

Blocks MakeBlocks(size_t count, size_t blockSize) {
  Blocks b;
  std::vector<std::string> parts;
  for (size_t i = 0; i < count; i++) {
    const std::string d = test::MixedData(blockSize + i * 1000, uint32_t(i + 40));
    b.data += d;
    parts.push_back(test::EncodeLzma2(d, 1u << 16));
  }
  b.stream = test::JoinLzma2Blocks(parts);
  size_t pos = 0;
  for (const std::string &p : parts) {
    b.starts.push_back(pos);
    pos += p.size() - 1;
  }
  return b;
}

TEST(Lzma2Decoder, DecodesLiblzmaStreamsIncludingStoredChunks) {
  std::mt19937 rng(2);
  std::string incompressible(300000, '\0');
  for (char &c : incompressible) c = char(rng());
  for (const std::string &data : {test::MixedData(3000000, 9), incompressible, std::string()}) {
    const std::string stream = test::EncodeLzma2(data, 1u << 20);
    for (size_t maxRead : {size_t(1), size_t(4099), size_t(1) << 20}) {
      if (maxRead == 1 && data.size() > 300000) continue;
      const Decoded r = Decode(stream, 1, nullptr, true, 18, maxRead);
      EXPECT_EQ(r.result.status, kStatusOk);
      EXPECT_EQ(r.result.inProcessed, stream.size());
      EXPECT_TRUE(r.out == data);
    }
  }
}

TEST(Lzma2Decoder, HandMadeStoredChunks) {
  const std::string stream("\x01\x00\x04hello\x02\x00\x01!!\x00", 14);
  const Decoded r = Decode(stream, 1);
  EXPECT_EQ(r.result.status, kStatusOk);
  EXPECT_EQ(r.out, "hello!!");
  // A stream must start with a dictionary reset; 0x03..0x7F are not controls.
  EXPECT_EQ(Decode(std::string("\x02\x00\x00x\x00", 5), 1).result.status, kStatusDataError);
  EXPECT_EQ(Decode(std::string("\x01\x00\x00x\x03", 5), 1).result.status, kStatusDataError);
  EXPECT_EQ(Decode(stream, 1, nullptr, true, 41).result.status, kStatusUnsupported);
}

TEST(Lzma2Decoder, OutputSizeAndFinishMode) {
  const std::string data = test::MixedData(100000, 4);
  const std::string stream = test::EncodeLzma2(data);
  const uint64_t exact = data.size(), shorter = data.size() - 1000, longer = data.size() + 1;
  EXPECT_EQ(Decode(stream, 1, &exact).result.status, kStatusOk);
  EXPECT_EQ(Decode(stream, 1, &shorter).result.status, kStatusDataError);
  const Decoded cut = Decode(stream, 1, &shorter, false);
  EXPECT_EQ(cut.result.status, kStatusOk);
  EXPECT_TRUE(cut.out == data.substr(0, size_t(shorter)));
  EXPECT_EQ(Decode(stream, 1, &longer).result.status, kStatusDataError);
  EXPECT_EQ(Decode(stream.substr(0, stream.size() - 1), 1).result.status, kStatusInputEof);
}

TEST(Lzma2Decoder, MultiBlockStreamDecodesAlikeWithOneAndTwoThreads) {
  const Blocks b = MakeBlocks(6, 150000);
  const Decoded one = Decode(b.stream, 1);
  const Decoded two = Decode(b.stream, 2);
  EXPECT_EQ(one.result.status, kStatusOk);
  EXPECT_FALSE(one.result.isMt);
  EXPECT_TRUE(one.out == b.data);
  EXPECT_EQ(two.result.status, kStatusOk);
  EXPECT_TRUE(two.result.isMt);
  EXPECT_TRUE(two.out == b.data);
  EXPECT_EQ(two.result.inProcessed, b.stream.size());
  // An output size inside the stream: the tail is left to one thread.
  const uint64_t part = b.data.size() / 2;
  const Decoded cut = Decode(b.stream, 2, &part, false);
  EXPECT_EQ(cut.result.status, kStatusOk);
  EXPECT_TRUE(cut.out == b.data.substr(0, size_t(part)));
}

// Text that packs far better than eight to one: a worker's block outgrows
// its first buffer, and its matches reach back `unit` bytes, across the
// point where it moved to a larger one.
Blocks MakeRepetitiveBlocks(size_t count, size_t blockSize, size_t unit) {
  Blocks b;
  std::vector<std::string> parts;
  for (size_t i = 0; i < count; i++) {
    const std::string text = test::MixedData(unit, uint32_t(i + 70));
    std::string d;
    for (size_t k = 0; d.size() < blockSize; k++) d += std::to_string(k) + text;
    d.resize(blockSize);
    b.data += d;
    parts.push_back(test::EncodeLzma2(d, 1u << 16));
  }
  b.stream = test::JoinLzma2Blocks(parts);
  return b;
}

// Blocks up to twice the declared dictionary decode straight into their
// buffer, larger ones through a window of the dictionary: either way the
// output is the stream's, and a match reaching past the declared dictionary
// (a stream written with a larger one) is damage, as with one thread.
TEST(Lzma2Decoder, BlocksDecodeAlikeStraightIntoTheirBufferOrThroughAWindow) {
  struct Case {
    const char *what;
    size_t blockSize, unit;
    uint8_t prop;  // declared dictionary: 0 is 4 KiB, 8 is the writer's 64 KiB, 16 is 1 MiB
    Status expected;
  };
  const Case cases[] = {
      {"straight into the buffer", 600000, 20000, 16, kStatusOk},
      {"through a window", 600000, 20000, 8, kStatusOk},
      {"straight into the buffer, past the dictionary", 8000, 5000, 0, kStatusDataError},
      {"through a window, past the dictionary", 600000, 20000, 0, kStatusDataError},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const Blocks b = MakeRepetitiveBlocks(4, c.blockSize, c.unit);
    if (c.expected == kStatusOk) {
      ASSERT_LT(b.stream.size() * 8, b.data.size());
    }
    const Decoded one = Decode(b.stream, 1, nullptr, true, c.prop);
    const Decoded two = Decode(b.stream, 2, nullptr, true, c.prop);
    EXPECT_EQ(one.result.status, c.expected);
    EXPECT_EQ(two.result.status, c.expected);
    EXPECT_TRUE(two.result.isMt);
    EXPECT_TRUE(two.out == one.out);
    if (c.expected == kStatusOk) {
      EXPECT_TRUE(two.out == b.data);
    }
  }
}

TEST(Lzma2Decoder, SingleBlockOrOversizedBlocksFallBackToOneThread) {
  const std::string data = test::MixedData(400000, 8);
  const Decoded single = Decode(test::EncodeLzma2(data), 2);
  EXPECT_EQ(single.result.status, kStatusOk);
  EXPECT_FALSE(single.result.isMt);
  EXPECT_TRUE(single.out == data);
  const Blocks big = MakeBlocks(3, 1500000);  // each block above the 1 MiB limits
  const Decoded r = Decode(big.stream, 2);
  EXPECT_EQ(r.result.status, kStatusOk);
  EXPECT_FALSE(r.result.isMt);
  EXPECT_TRUE(r.out == big.data);
}

TEST(Lzma2Decoder, DamageInALaterBlockGivesTheSameResultWithThreads) {
  const Blocks b = MakeBlocks(5, 120000);
  std::mt19937 rng(12);
  for (int trial = 0; trial < 12; trial++) {
    std::string bad = b.stream;
    const size_t block = 1 + trial % 4;
    const size_t end = block + 1 < b.starts.size() ? b.starts[block + 1] : bad.size();
    if (trial % 4 == 3) {
      bad.resize(b.starts[block] + rng() % (end - b.starts[block]));
    } else {
      const size_t at = b.starts[block] + 10 + rng() % (end - b.starts[block] - 10);
      bad[at] = char(bad[at] ^ (1 << (rng() % 8)));
    }
    const Decoded one = Decode(bad, 1);
    const Decoded two = Decode(bad, 2);
    SCOPED_TRACE(trial);
    EXPECT_EQ(one.result.status, two.result.status);
    EXPECT_TRUE(one.out == two.out);
    EXPECT_NE(one.result.status, kStatusOk);
    if (trial % 4 == 3) {
      EXPECT_EQ(one.result.status, kStatusInputEof);
    }
  }
}

} // namespace
} // namespace selvane::core
