// The Deflate and Deflate64 core decoder: zlib's streams of every kind
// (stored, fixed, dynamic, Huffman-only, RLE), our Deflate64 encoder's
// streams with long matches and far distances, hand-made streams for each
// Deflate64 extension, the output-size rules and damaged streams.
#include "codecs/core/DeflateDecoder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "CoreByteStreams.h"
#include "DeflateStreams.h"

namespace selvane::core {
namespace {

using test::DeflateBitWriter;

using test::StringByteSink;
using test::StringByteSource;

struct Decoded {
  Status status;
  std::string out;
  uint64_t inProcessed;
};

Decoded Decode(const std::string &stream, DeflateVariant variant = DeflateVariant::kDeflate,
               const uint64_t *outSize = nullptr, bool exact = false, size_t maxRead = SIZE_MAX) {
  StringByteSource in(stream, maxRead);
  StringByteSink out;
  DeflateDecoder dec(variant);
  DeflateLimits limits;
  limits.outSize = outSize;
  limits.finishExact = exact;
  const Status status = dec.Decode(&in, &out, limits, nullptr);
  return {status, out.out, dec.InProcessed()};
}

// Text with repeats near and far, runs of one byte, and random stretches.
std::string MixedData(size_t size, uint32_t seed) {
  static const char *const kWords[] = {"deflate ", "window ", "the ", "archive ", "install\n", "0x7F, "};
  std::mt19937 rng(seed);
  std::string s;
  while (s.size() < size) {
    const uint32_t kind = rng() % 8;
    if (kind < 4) {
      for (int n = 0; n < 200; ++n) s += kWords[rng() % 6];
    } else if (kind == 4) {
      s.append(1 + rng() % 600, static_cast<char>(rng()));
    } else if (kind == 5 && s.size() > 70000) {
      const size_t from = s.size() - 1 - rng() % 65000;
      s += s.substr(from, 100 + rng() % 3000);
    } else {
      for (int n = 0; n < 1000; ++n) s += static_cast<char>(rng());
    }
  }
  s.resize(size);
  return s;
}

TEST(DeflateDecoder, DecodesZlibStreamsOfEveryBlockKindInAnyReadPieces) {
  struct Level {
    int level, strategy;
  } levels[] = {{0, Z_DEFAULT_STRATEGY}, {1, Z_DEFAULT_STRATEGY}, {6, Z_DEFAULT_STRATEGY}, {9, Z_DEFAULT_STRATEGY},
                {6, Z_HUFFMAN_ONLY},     {6, Z_RLE},              {6, Z_FIXED}};
  for (size_t size : {size_t{0}, size_t{1}, size_t{300}, size_t{70000}, size_t{1500000}}) {
    const std::string plain = MixedData(size, static_cast<uint32_t>(size));
    for (const Level &l : levels) {
      const std::string packed = test::DeflateWithZlib(plain, l.level, l.strategy);
      ASSERT_FALSE(packed.empty());
      for (size_t maxRead : {SIZE_MAX, size_t{7}}) {
        if (maxRead == 7 && size > 70000) continue;
        const Decoded d = Decode(packed, DeflateVariant::kDeflate, nullptr, false, maxRead);
        ASSERT_EQ(d.status, kStatusOk) << "size " << size << " level " << l.level << " strategy " << l.strategy;
        ASSERT_EQ(d.out, plain) << "size " << size << " level " << l.level << " strategy " << l.strategy;
        EXPECT_EQ(d.inProcessed, packed.size());
      }
    }
  }
}

TEST(DeflateDecoder, Deflate64DecodesLongMatchesAndFarDistances) {
  std::mt19937 rng(5);
  std::string random(50000, '\0');
  for (char &c : random) c = static_cast<char>(rng());
  // A random stretch repeated at 50000 bytes' distance (codes 30 and 31),
  // then repeated whole (a match of 65538 and more).
  const std::string plain = random + random + std::string(200000, 'z') + random.substr(0, 40000) + MixedData(300000, 3);
  const std::string packed = test::EncodeDeflate64Fixed(plain);
  for (size_t maxRead : {SIZE_MAX, size_t{13}}) {
    const Decoded d = Decode(packed, DeflateVariant::kDeflate64, nullptr, false, maxRead);
    ASSERT_EQ(d.status, kStatusOk);
    ASSERT_EQ(d.out, plain);
    EXPECT_EQ(d.inProcessed, packed.size());
  }
  // Deflate64 reads plain Deflate streams that never use length code 285
  // (here: no matches at all).
  const std::string small = MixedData(5000, 9);
  const std::string zlibPacked = test::DeflateWithZlib(small, 6, Z_HUFFMAN_ONLY);
  EXPECT_EQ(Decode(zlibPacked, DeflateVariant::kDeflate64).out, small);
}

// One fixed block: the literals of `prefix`, then a match, then the end.
// With `code285`, the length is sent as Deflate64's code 285 whatever it is.
std::string FixedStream(unsigned length, unsigned distance, bool deflate64, const std::string &prefix,
                        bool code285 = false) {
  DeflateBitWriter w;
  w.FixedBlockHeader(true);
  for (char c : prefix) w.FixedLiteral(static_cast<uint8_t>(c));
  if (code285) {
    w.FixedLiteral(285);
    w.Bits(length - 3, 16);
  } else {
    w.FixedLength(length, deflate64);
  }
  w.FixedDistance(distance);
  w.FixedEndOfBlock();
  return w.Finish();
}

TEST(DeflateDecoder, EachDeflate64ExtensionDecodesAndIsRefusedByPlainDeflate) {
  std::string far(49153 + 10, '\0');
  for (size_t i = 0; i < far.size(); ++i) far[i] = static_cast<char>(i * 7 + i / 251);
  struct Case {
    const char *name;
    unsigned length, distance;
    std::string prefix;
    bool code285 = false;
  } cases[] = {
      {"length 65538 (code 285, 16 extra bits all set)", 65538, 1, "a"},
      {"length 3 through code 285", 3, 2, "ab", true},
      {"distance code 30", 5, 32769, far.substr(0, 32769)},
      {"distance code 31 at its base", 4, 49153, far.substr(0, 49153)},
      {"distance code 31 reaching a full window", 3, 65536, far + std::string(65536 - far.size(), 'q')},
  };
  for (const Case &c : cases) {
    const std::string stream = FixedStream(c.length, c.distance, true, c.prefix, c.code285);
    std::string expected = c.prefix;
    for (unsigned i = 0; i < c.length; ++i) expected += expected[expected.size() - c.distance];
    const Decoded d = Decode(stream, DeflateVariant::kDeflate64);
    ASSERT_EQ(d.status, kStatusOk) << c.name;
    EXPECT_EQ(d.out, expected) << c.name;
    // In Deflate, code 285 is the length 258 without extra bits and distance
    // codes 30 and 31 do not exist: the stream is misread or refused.
    const Decoded plain = Decode(stream, DeflateVariant::kDeflate);
    EXPECT_TRUE(plain.status != kStatusOk || plain.out != expected) << c.name;
    if (c.distance > 32768) {
      EXPECT_EQ(plain.status, kStatusDataError) << c.name;
    }
  }
}

TEST(DeflateDecoder, OutputSizeCutsOrMustBeMetExactly) {
  const std::string plain = MixedData(600000, 4);
  const std::string packed = test::DeflateWithZlib(plain);
  const uint64_t exact = plain.size(), shorter = plain.size() - 1000, longer = plain.size() + 1;
  Decoded d = Decode(packed, DeflateVariant::kDeflate, &exact, true);
  EXPECT_EQ(d.status, kStatusOk);
  EXPECT_EQ(d.out, plain);
  d = Decode(packed, DeflateVariant::kDeflate, &shorter, false);
  EXPECT_EQ(d.status, kStatusOk);
  EXPECT_EQ(d.out, plain.substr(0, shorter));
  // A stream that goes on past the size, or ends before it, is damaged when
  // the size must be met.
  EXPECT_EQ(Decode(packed, DeflateVariant::kDeflate, &shorter, true).status, kStatusDataError);
  EXPECT_EQ(Decode(packed, DeflateVariant::kDeflate, &longer, true).status, kStatusDataError);
  EXPECT_EQ(Decode(packed, DeflateVariant::kDeflate, &longer, false).status, kStatusDataError);
  const uint64_t zero = 0;
  d = Decode(packed, DeflateVariant::kDeflate, &zero, false);
  EXPECT_EQ(d.status, kStatusOk);
  EXPECT_TRUE(d.out.empty());
}

// The output buffer is sized for the first stream's small output, then must
// grow for a larger one.
TEST(DeflateDecoder, OneDecoderServesASmallStreamThenALargeOne) {
  DeflateDecoder dec(DeflateVariant::kDeflate64);
  for (size_t size : {size_t{10}, size_t{900000}, size_t{10}}) {
    const std::string plain = MixedData(size, static_cast<uint32_t>(size));
    const std::string packed = test::EncodeDeflate64Fixed(plain);
    const uint64_t outSize = size;
    StringByteSource in(packed);
    StringByteSink out;
    DeflateLimits limits;
    limits.outSize = &outSize;
    limits.finishExact = true;
    ASSERT_EQ(dec.Decode(&in, &out, limits, nullptr), kStatusOk) << size;
    EXPECT_EQ(out.out, plain) << size;
  }
}

TEST(DeflateDecoder, TruncatedStreamsEndAsInputEndedAtEveryCut) {
  const std::string plain = MixedData(20000, 6);
  for (int level : {0, 1, 9}) {
    const std::string packed = test::DeflateWithZlib(plain, level);
    for (size_t cut = 0; cut < packed.size(); cut += 1 + cut / 7) {
      const Decoded d = Decode(packed.substr(0, cut));
      EXPECT_NE(d.status, kStatusOk) << "level " << level << " cut " << cut;
      EXPECT_LT(d.out.size(), plain.size());
    }
  }
}

std::string Bits(std::initializer_list<std::pair<uint32_t, unsigned>> fields) {
  DeflateBitWriter w;
  for (const auto &f : fields) w.Bits(f.first, f.second);
  return w.Finish();
}

// A final dynamic block with 257 literal/length and 1 distance codes, the
// code-length code's lengths in stored order, then `zeroBits` zero bits.
std::string DynamicHeader(const std::vector<unsigned> &codeLengthLengths, unsigned zeroBits) {
  DeflateBitWriter w;
  w.Bits(1, 1);
  w.Bits(2, 2);
  w.Bits(0, 5);
  w.Bits(0, 5);
  w.Bits(static_cast<uint32_t>(codeLengthLengths.size() - 4), 4);
  for (unsigned len : codeLengthLengths) w.Bits(len, 3);
  for (unsigned i = 0; i < zeroBits; ++i) w.Bits(0, 1);
  return w.Finish();
}

TEST(DeflateDecoder, RefusesMalformedBlocksAsDataErrors) {
  struct Case {
    const char *name;
    std::string stream;
  } cases[] = {
      {"block type 3", Bits({{1, 1}, {3, 2}, {0, 16}})},
      {"stored length and its complement disagree", Bits({{1, 1}, {0, 2}, {0, 5}, {4, 16}, {0xFFFF, 16}})},
      {"distance before the start", FixedStream(3, 2, false, "a")},
      {"distance code 30 in Deflate", FixedStream(3, 32769, false, std::string(40000, 'x'))},
      // HLIT 30 -> 287 literal/length codes.
      {"too many length codes", Bits({{1, 1}, {2, 2}, {30, 5}, {0, 5}, {0, 4}, {0, 24}})},
      {"over-full code-length code", DynamicHeader(std::vector<unsigned>(19, 1), 0)},
      // Code-length symbols 0 and 1 (one bit each), then 258 zero lengths.
      {"no end-of-block code", DynamicHeader({0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 258)},
  };
  for (const Case &c : cases) {
    const Decoded d = Decode(c.stream);
    EXPECT_EQ(d.status, kStatusDataError) << c.name;
  }
}

TEST(DeflateDecoder, DamagedStreamsNeverDecodeSilentlyToTheWrongSize) {
  const std::string plain = MixedData(100000, 8);
  const std::string packed = test::DeflateWithZlib(plain, 6);
  std::mt19937 rng(11);
  for (int run = 0; run < 200; ++run) {
    std::string damaged = packed;
    damaged[rng() % damaged.size()] ^= static_cast<char>(1 + rng() % 255);
    const uint64_t size = plain.size();
    const Decoded d = Decode(damaged, run % 2 ? DeflateVariant::kDeflate64 : DeflateVariant::kDeflate, &size, true);
    // zlib is the judge of what the damaged stream means.
    std::string zlibOut;
    const bool zlibOk = test::InflateWithZlib(damaged, &zlibOut) && zlibOut.size() == size;
    if (run % 2 == 0) {
      EXPECT_EQ(d.status == kStatusOk, zlibOk) << "run " << run;
    }
    if (d.status == kStatusOk) {
      EXPECT_EQ(d.out.size(), plain.size());
    }
  }
}

} // namespace
} // namespace selvane::core
