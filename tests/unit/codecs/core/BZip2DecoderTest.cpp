// The BZip2 decoder core against libbz2: data of every shape at every
// level, many blocks and many streams on one and two threads, the output
// and finish rules, and damaged streams that must end in an error with only
// checked blocks written.
#include "codecs/core/BZip2Decoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "BZip2Streams.h"
#include "CoreByteStreams.h"
#include "LzmaStreams.h"
#include "codecs/core/BZip2Crc.h"

namespace selvane::core {
namespace {

using test::EncodeBZip2;
using test::StringByteSink;
using test::StringByteSource;

struct Decoded {
  BZip2DecodeResult result;
  std::string out;
};

struct Setup {
  uint32_t threads = 1;
  const uint64_t *outSize = nullptr;
  bool finish = true;
  size_t maxRead = 70001;
  uint64_t memLimit = UINT64_MAX;
};

Decoded Decode(const std::string &stream, const Setup &s = {}) {
  BZip2DecodeOptions o;
  o.numThreads = s.threads;
  o.outSize = s.outSize;
  o.finishMode = s.finish;
  o.memLimit = s.memLimit;
  o.inBufSize = 65536;
  StringByteSource in(stream, s.maxRead);
  StringByteSink out;
  BZip2Decoder dec;
  Decoded r;
  r.result = dec.Decode(&in, &out, nullptr, o);
  r.out = out.out;
  return r;
}

std::string Random(size_t size, uint32_t seed) {
  std::mt19937 rng(seed);
  std::string s(size, '\0');
  for (auto &c : s) c = char(rng());
  return s;
}

// Runs of every length around the run-length coding's thresholds (4 equal
// bytes, then a count up to 255), of changing bytes, and a run far longer
// than one count can hold.
std::string Runs() {
  std::string s;
  for (size_t len = 1; len <= 300; len++) s.append(len, char('A' + len % 7));
  s.append(5000, 'z');
  for (int i = 0; i < 2000; i++) s.append(size_t(4 + i % 3), char(i));
  return s;
}

TEST(BZip2Crc, MatchesTheKnownCheckValueAndCarriesAcrossPieces) {
  const std::string digits = "123456789";
  const auto *p = reinterpret_cast<const uint8_t *>(digits.data());
  EXPECT_EQ(BZip2Crc(p, 9), 0xFC891918u);
  EXPECT_EQ(BZip2CrcUpdate(BZip2Crc(p, 3), p + 3, 6), 0xFC891918u);
  EXPECT_EQ(BZip2Crc(p, 0), 0u);
}

TEST(BZip2Decoder, DecodesWhatLibbz2EncodesOnOneAndTwoThreads) {
  struct Case {
    const char *name;
    std::string data;
    int level;
  };
  const std::string text = test::MixedData(1200000, 3);
  const Case cases[] = {
      {"empty", "", 9},
      {"one byte", "x", 9},
      {"four equal bytes", "aaaa", 1},
      {"five equal bytes", "aaaaa", 1},
      {"random", Random(300000, 1), 9},
      {"text, many blocks", text, 1},
      {"text, one block", text.substr(0, 800000), 9},
      {"one repeated byte", std::string(2000000, 'q'), 2},
      {"runs", Runs(), 1},
      {"all byte values", [] {
         std::string s;
         for (int i = 0; i < 256 * 40; i++) s += char(i * 7 + i / 256);
         return s;
       }(), 3},
  };
  for (const Case &c : cases) {
    const std::string packed = EncodeBZip2(c.data, c.level);
    for (uint32_t threads : {1u, 2u}) {
      const Decoded d = Decode(packed, {threads});
      EXPECT_EQ(d.result.status, kStatusOk) << c.name << " threads " << threads;
      EXPECT_TRUE(d.out == c.data) << c.name << " threads " << threads << ": " << d.out.size();
      EXPECT_EQ(d.result.inProcessed, packed.size()) << c.name;
      EXPECT_EQ(d.result.outProcessed, c.data.size()) << c.name;
    }
  }
}

TEST(BZip2Decoder, EveryLevelDecodesWithBlocksOfItsSize) {
  const std::string data = test::MixedData(450000, 9);
  for (int level = 1; level <= 9; level++) {
    const std::string packed = EncodeBZip2(data, level);
    EXPECT_EQ(test::BZip2BlockBitOffsets(packed).size(), size_t(level < 5 ? (450000 + level * 100000 - 1) / (level * 100000) : 1))
        << level;
    for (uint32_t threads : {1u, 2u}) {
      const Decoded d = Decode(packed, {threads, nullptr, true, 997});
      EXPECT_EQ(d.result.status, kStatusOk) << level;
      EXPECT_TRUE(d.out == data) << level;
    }
  }
}

TEST(BZip2Decoder, ConsecutiveStreamsDecodeAsOneOutput) {
  const std::string a = test::MixedData(250000, 1), b = Runs(), c = "tail";
  const std::string packed = EncodeBZip2(a, 1) + EncodeBZip2("", 9) + EncodeBZip2(b, 5) + EncodeBZip2(c, 9);
  for (uint32_t threads : {1u, 2u, 3u}) {
    const Decoded d = Decode(packed, {threads, nullptr, true, 4099});
    EXPECT_EQ(d.result.status, kStatusOk) << threads;
    EXPECT_TRUE(d.out == a + b + c) << threads;
    EXPECT_EQ(d.result.inProcessed, packed.size());
  }
  // Two threads really decode blocks side by side.
  EXPECT_TRUE(Decode(packed, {2}).result.usedThreads);
  EXPECT_FALSE(Decode(packed, {1}).result.usedThreads);
  // A memory limit for two blocks of the largest level-1 size leaves one
  // worker: the block being read and the one finishing.
  EXPECT_FALSE(Decode(packed, {4, nullptr, true, 70001, 2 * 5 * 100000 + 100000}).result.usedThreads);
}

TEST(BZip2Decoder, OutputSizeEndsDecodingOrMustBeMetExactly) {
  const std::string data = test::MixedData(350000, 4);
  const std::string packed = EncodeBZip2(data, 1) + EncodeBZip2("x", 1);
  const std::string all = data + "x";
  const uint64_t exact = all.size(), shorter = 150000, longer = all.size() + 1;
  struct Case {
    const uint64_t *outSize;
    bool finish;
    Status status;
    size_t outputSize;
  };
  const Case cases[] = {
      {&exact, true, kStatusOk, all.size()},
      {&shorter, false, kStatusOk, shorter},  // stops at the size, later blocks unread
      {&shorter, true, kStatusDataError, shorter},
      {&longer, false, kStatusOk, all.size()},  // the coder, not the core, checks a short output
  };
  for (const Case &c : cases) {
    for (uint32_t threads : {1u, 2u}) {
      const Decoded d = Decode(packed, {threads, c.outSize, c.finish});
      EXPECT_EQ(d.result.status, c.status) << *c.outSize << " " << c.finish << " " << threads;
      EXPECT_EQ(d.out, all.substr(0, c.outputSize)) << *c.outSize << " " << c.finish << " " << threads;
    }
  }
}

TEST(BZip2Decoder, BytesAfterTheLastStreamAreAnErrorOnlyInFinishMode) {
  const std::string data = "some data to pack";
  const std::string packed = EncodeBZip2(data, 9);
  for (const std::string &tail : {std::string("junk after"), std::string("BZ"), std::string(1, '\0')}) {
    EXPECT_EQ(Decode(packed + tail, {1, nullptr, true}).result.status, kStatusDataError) << tail;
    const Decoded lenient = Decode(packed + tail, {1, nullptr, false});
    EXPECT_EQ(lenient.result.status, kStatusOk) << tail;
    EXPECT_EQ(lenient.out, data);
  }
  EXPECT_EQ(Decode("", {}).result.status, kStatusInputEof);
  EXPECT_EQ(Decode("BZh0", {}).result.status, kStatusDataError);
  EXPECT_EQ(Decode("BZx9" + packed.substr(4), {}).result.status, kStatusDataError);
}

// Damage to a three-block stream (level 1): whatever is hit, decoding ends
// with the expected status, and what was written is exactly the blocks
// before the damaged one.
TEST(BZip2Decoder, DamagedStreamsEndInAnErrorAfterTheCheckedBlocksOnly) {
  const std::string data = test::MixedData(250000, 6);
  const std::string packed = EncodeBZip2(data, 1);
  const std::vector<uint64_t> blocks = test::BZip2BlockBitOffsets(packed);
  ASSERT_EQ(blocks.size(), 3u);
  const uint64_t endBits = packed.size() * 8;  // the stream CRC ends in the last byte's padding
  // What the first block alone decodes to (checked against the data below).
  const size_t firstBlock = Decode(packed.substr(0, blocks[1] / 8 + 1)).out.size();
  ASSERT_GT(firstBlock, 90000u);
  ASSERT_LT(firstBlock, 110000u);

  struct Case {
    const char *name;
    std::string stream;
    std::vector<Status> statuses;  // a changed data bit may still decode, then the CRC catches it
    size_t written;
  };
  const uint64_t crcBit = blocks[1] + 48 + 31;  // lowest bit of the second block's CRC
  const Case cases[] = {
      {"second block's CRC", test::FlipBit(packed, crcBit), {kStatusChecksumError}, firstBlock},
      {"second block's data", test::FlipBit(packed, blocks[1] + 5000), {kStatusDataError, kStatusChecksumError}, firstBlock},
      {"second block's magic", test::FlipBit(packed, blocks[1] + 3), {kStatusDataError}, firstBlock},
      {"randomised flag", test::FlipBit(packed, blocks[1] + 80), {kStatusUnsupported}, firstBlock},
      {"stream CRC", test::FlipBit(packed, endBits - 9), {kStatusChecksumError}, data.size()},
      {"end mark", test::FlipBit(packed, endBits - 60), {kStatusDataError}, data.size()},
      {"cut in the second block", packed.substr(0, blocks[1] / 8 + 2000), {kStatusInputEof}, firstBlock},
      {"cut in the stream CRC", packed.substr(0, packed.size() - 2), {kStatusInputEof}, data.size()},
      {"cut after the header", packed.substr(0, 4), {kStatusInputEof}, 0},
  };
  for (const Case &c : cases) {
    for (uint32_t threads : {1u, 2u}) {
      const Decoded d = Decode(c.stream, {threads});
      EXPECT_NE(std::find(c.statuses.begin(), c.statuses.end(), d.result.status), c.statuses.end())
          << c.name << " threads " << threads << ": " << d.result.status;
      EXPECT_TRUE(d.out == data.substr(0, c.written)) << c.name << " threads " << threads << ": " << d.out.size();
    }
  }
}

} // namespace
} // namespace selvane::core
