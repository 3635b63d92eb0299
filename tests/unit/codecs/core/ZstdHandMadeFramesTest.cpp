// Zstandard frames built byte by byte for what libzstd's own output rarely
// or never shows: treeless literals, repeated sequence tables, the repeat
// offset rules after a match without literals, and the corner cases other
// decoders got wrong. Valid frames must decode as libzstd decodes them;
// invalid ones must end in an error.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "CoreByteStreams.h"
#include "ZstdStreams.h"
#include "codecs/core/ZstdDecoder.h"

using namespace selvane::core;
using selvane::test::StringByteSink;
using selvane::test::StringByteSource;
using selvane::test::ZstdDecompressOracle;

namespace {

Status DecodeFrames(const std::string &frames, std::string *out) {
  StringByteSource in(frames);
  StringByteSink sink;
  ZstdDecoder decoder;
  const Status st = decoder.Decode(&in, &sink, ZstdDecoder::kNoLimit, nullptr);
  *out = sink.out;
  return st;
}

std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += char(b);
  return s;
}

std::string Hex(const char *hex) {
  std::string s;
  for (; hex[0] && hex[1]; hex += 2) s += char(std::stoi(std::string(hex, 2), nullptr, 16));
  return s;
}

enum BlockType { kRaw = 0, kRle = 1, kCompressed = 2, kReserved = 3 };

std::string Block(bool last, BlockType type, const std::string &content, size_t rleSize = 0) {
  const uint32_t size = type == kRle ? uint32_t(rleSize) : uint32_t(content.size());
  const uint32_t header = (last ? 1 : 0) | type << 1 | size << 3;
  return Bytes({int(header & 0xFF), int((header >> 8) & 0xFF), int(header >> 16)}) + content;
}

// A frame with a window descriptor (1 KiB by default), no size, no checksum.
std::string Frame(const std::string &blocks, uint8_t windowByte = 0x00) {
  return Hex("28B52FFD00") + char(windowByte) + blocks;
}

// Raw literals "abcdefgh", then one sequence whose codes all come from
// one-symbol tables: 8 literals, offset value 11 (offset 8), match length 8.
std::string SequenceBlock(const std::string &bitstream) {
  return Block(false, kCompressed, "\x40" "abcdefgh" + Bytes({1, 0x54, 8, 3, 5}) + bitstream);
}

// "xyxx" Huffman-coded with a new tree of two one-bit codes ('x' 0, 'y' 1).
std::string HuffmanBlock() {
  std::string tree = Bytes({248}) + std::string(60, '\0') + Bytes({0x10});
  return Block(false, kCompressed, Bytes({0x42, 0xC0, 0x0F}) + tree + Bytes({0x14, 0}));
}

// "yyxyx" with the previous block's tree.
std::string TreelessBlock(bool last) { return Block(last, kCompressed, Bytes({0x53, 0x40, 0x00, 0x3A, 0})); }

} // namespace

TEST(ZstdHandMadeFrames, ValidFramesDecodeAsLibzstdDecodesThem) {
  // Raw literals of exactly 131068 bytes fill a compressed block of 128 KiB.
  const size_t n = 131068;
  const std::string fullBlock = Frame(
      Block(true, kCompressed,
            Bytes({int(0x0C | (n & 15) << 4), int((n >> 4) & 0xFF), int(n >> 12)}) + std::string(n, 'q') + Bytes({0})),
      0x38);
  struct Case {
    const char *name;
    std::string frame;
  };
  const Case cases[] = {
      {"repeat offsets, repeated tables, treeless literals",
       Frame(SequenceBlock(Bytes({0x0B})) +
             // No literals and offset value 3: the most recent offset minus one.
             Block(false, kCompressed, Bytes({0, 1, 0x54, 0, 1, 1, 0x03})) +
             // All three tables repeated; offset value 2 after no literals is
             // the third most recent offset.
             Block(false, kCompressed, Bytes({0, 1, 0xFC, 0x02})) + HuffmanBlock() + TreelessBlock(true))},
      {"first block RLE of the full block size", Hex("28B52FFDA00100020002001000" "0B000000")},
      {"last FSE table close to the block's end", Hex("28B52FFD2027C5000080F3F1F0ECEBC6C5C7F09D43000000E0E00658" "0100603E52")},
      {"compressed block of exactly 128 KiB", fullBlock},
      {"raw, RLE and empty blocks", Frame(Block(false, kRaw, "raw") + Block(false, kRle, "z", 5) +
                                          Block(false, kRaw, "") + Block(true, kRle, "!", 1))},
  };
  for (const Case &c : cases) {
    bool oracleOk = false;
    const std::string expected = ZstdDecompressOracle(c.frame, &oracleOk);
    ASSERT_TRUE(oracleOk) << c.name;
    std::string out;
    EXPECT_EQ(DecodeFrames(c.frame, &out), kStatusOk) << c.name;
    EXPECT_EQ(out, expected) << c.name;
  }
  std::string out;
  ASSERT_EQ(DecodeFrames(cases[0].frame, &out), kStatusOk);
  EXPECT_EQ(out, "abcdefghabcdefgh" "bcde" "eeee" "xyxx" "yyxyx");
}

TEST(ZstdHandMadeFrames, ValidCornerCasesThatLibzstdOfThisEraRefuses) {
  struct Case {
    const char *name;
    std::string frame;
    std::string expected;
  };
  const Case cases[] = {
      // A sequence count of 0 written as 0x80 0x00 ends the section: no tables follow.
      {"no sequences in the two-byte count form",
       Hex("28B52FFD2003") + Block(true, kCompressed, Bytes({0x18, 'a', 'b', 'c', 0x80, 0})), "abc"},
      // Packed into 2 bytes in a frame of size 0.
      {"compressed block with no literals and no sequences", Hex("28B52FFD20001500000000"), ""},
  };
  for (const Case &c : cases) {
    std::string out;
    EXPECT_EQ(DecodeFrames(c.frame, &out), kStatusOk) << c.name;
    EXPECT_EQ(out, c.expected) << c.name;
  }
}

TEST(ZstdHandMadeFrames, InvalidFramesEndInAnError) {
  struct Case {
    const char *name;
    std::string frame;
    Status expected;
  };
  const Case cases[] = {
      {"offset beyond the decoded bytes", Frame(SequenceBlock(Bytes({0x0F}))), kStatusDataError},
      {"bits left over in the sequence stream", Frame(SequenceBlock(Bytes({0xFF, 0x0B}))), kStatusDataError},
      {"repeat offset minus one reaching zero", Frame(Block(true, kCompressed, Bytes({0, 1, 0x54, 0, 1, 0, 0x03}))),
       kStatusDataError},
      {"repeated tables with none before", Frame(Block(true, kCompressed, Bytes({0, 1, 0xFC, 0x02}))),
       kStatusDataError},
      {"treeless literals with no tree before", Frame(TreelessBlock(true)), kStatusDataError},
      {"table accuracy beyond the limit", Frame(Block(true, kCompressed, Bytes({0, 1, 0x80, 0x0F, 0, 0, 0x01}))),
       kStatusDataError},
      {"reserved block type", Frame(Block(true, kReserved, "x")), kStatusDataError},
      {"reserved descriptor bit", Hex("28B52FFD0800") + Block(true, kRaw, "x"), kStatusDataError},
      {"block larger than the window", Frame(Block(true, kRaw, std::string(1025, 'w'))), kStatusDataError},
      {"frame shorter than its stated size", Hex("28B52FFD2005") + Block(true, kRaw, "four"), kStatusDataError},
      {"frame cut inside a block", Frame(Block(true, kRaw, "abc")).substr(0, 10), kStatusInputEof},
      {"not a frame", "not a frame at all", kStatusDataError},
  };
  for (const Case &c : cases) {
    std::string out;
    EXPECT_EQ(DecodeFrames(c.frame, &out), c.expected) << c.name;
    bool oracleOk = true;
    ZstdDecompressOracle(c.frame, &oracleOk);
    EXPECT_FALSE(oracleOk) << c.name << " (libzstd accepts it: the case is not invalid)";
  }
}
