// The Zstandard coder against libzstd: every kind of frame libzstd writes
// (levels, long windows, raw and RLE blocks, with and without checksum and
// size, several frames, skippable frames), the output size rules, and damaged
// or unsupported streams ending in an error rather than in output.
#include <gtest/gtest.h>

#include <random>

#include "CoderRuns.h"
#include "LzmaStreams.h"
#include "ZstdStreams.h"
#include "codecs/ZstdCoder.h"

using namespace selvane;
using namespace selvane::test;

namespace {

std::string RandomData(size_t size, uint32_t seed) {
  std::mt19937 rng(seed);
  std::string out(size, '\0');
  for (char &c : out) c = char(rng());
  return out;
}

std::string Runs(size_t size) {
  std::string out;
  for (size_t i = 0; out.size() < size; ++i) out.append(std::min<size_t>(1000 + i * 7919 % 300000, size - out.size()), char('a' + i % 26));
  return out;
}

CoderRun Decode(const std::string &packed, const uint64_t *outSize = nullptr, uint32_t readChunk = UINT32_MAX) {
  auto decoder = MakeObject<NCompress::NZstd::CDecoder>();
  RunOptions o;
  o.outSize = outSize;
  o.readChunk = readChunk;
  return RunCoder(decoder.get(), ToBytes(packed), o);
}

std::string Text(const CoderRun &run) { return std::string(run.output.begin(), run.output.end()); }

} // namespace

TEST(ZstdCoder, DecodesWhatLibzstdWrites) {
  struct Case {
    const char *name;
    std::string data;
    ZstdOptions options;
  };
  const std::string mixed = MixedData(3 << 20, 7);
  const Case cases[] = {
      {"empty", "", {}},
      {"one byte", "x", {}},
      {"level 1", mixed, {1}},
      {"level 3 no checksum", mixed, {3, false}},
      {"level 3 no content size", mixed, {3, true, false}},
      {"level 19", MixedData(300000, 3), {19}},
      {"level 19 no size no checksum", MixedData(200000, 4), {19, false, false}},
      {"long window", mixed + mixed, {3, true, false, 24, true}},
      {"small window", mixed, {5, true, false, 10}},
      {"random (raw blocks)", RandomData(700000, 1), {3}},
      {"runs (RLE blocks)", Runs(2 << 20), {3}},
      {"short text", "Zstandard password candidate regression\n", {19}},
  };
  for (const Case &c : cases) {
    const std::string packed = ZstdCompress(c.data, c.options);
    const uint64_t size = c.data.size();
    const CoderRun run = Decode(packed, &size);
    EXPECT_EQ(run.result, kOk) << c.name;
    EXPECT_TRUE(Text(run) == c.data) << c.name;
    // Without a declared output size, and fed a few bytes per read.
    const CoderRun unsized = Decode(packed, nullptr, 1000);
    EXPECT_EQ(unsized.result, kOk) << c.name;
    EXPECT_TRUE(Text(unsized) == c.data) << c.name;
  }
}

TEST(ZstdCoder, DecodesAllFramesAndSkipsSkippableOnes) {
  const std::string a = MixedData(300000, 1), b = "second frame", c = RandomData(5000, 2);
  const std::string skippable = std::string("\x5A\x2A\x4D\x18\x05\x00\x00\x00", 8) + "hello";
  const std::string packed = ZstdCompress(a) + skippable + ZstdCompress(b, {19, false}) +
                             std::string("\x50\x2A\x4D\x18\x00\x00\x00\x00", 8) + ZstdCompress(c, {1, true, false});
  const uint64_t size = a.size() + b.size() + c.size();
  const CoderRun run = Decode(packed, &size);
  EXPECT_EQ(run.result, kOk);
  EXPECT_TRUE(Text(run) == a + b + c);
}

TEST(ZstdCoder, AcceptsAnyPropertiesWritersStore) {
  auto decoder = MakeObject<NCompress::NZstd::CDecoder>();
  const uint8_t props[5] = {1, 5, 19, 0, 0};
  EXPECT_EQ(decoder->SetDecoderProperties2(props, 5), kOk);
  EXPECT_EQ(decoder->SetDecoderProperties2(props, 3), kOk);
  const std::string data = MixedData(100000, 9);
  const CoderRun run = RunCoder(decoder.get(), ToBytes(ZstdCompress(data)));
  EXPECT_EQ(run.result, kOk);
  EXPECT_TRUE(Text(run) == data);
}

TEST(ZstdCoder, OutputMustMatchTheDeclaredSize) {
  const std::string data = MixedData(200000, 5);
  const std::string packed = ZstdCompress(data, {3, true, false});
  const uint64_t smaller = data.size() - 1, larger = data.size() + 1;
  const CoderRun shortRun = Decode(packed, &smaller);
  EXPECT_EQ(shortRun.result, kFalse);
  EXPECT_LE(shortRun.output.size(), smaller);
  EXPECT_EQ(Decode(packed, &larger).result, kFalse);
  // A frame whose stated size exceeds the declared output is refused at once.
  const CoderRun sized = Decode(ZstdCompress(data), &smaller);
  EXPECT_EQ(sized.result, kFalse);
  EXPECT_TRUE(sized.output.empty());
}

TEST(ZstdCoder, DamagedStreamsEndInDataOrChecksumErrors) {
  const std::string data = MixedData(150000, 11);
  const std::string packed = ZstdCompress(data, {19});
  const uint64_t size = data.size();
  std::string badChecksum = packed;
  badChecksum.back() ^= 0x40;
  const CoderRun checksumRun = Decode(badChecksum, &size);
  EXPECT_EQ(checksumRun.result, kFalse);
  // The frame's last byte is held back until its checksum is proven, so the
  // output never looks complete.
  EXPECT_LT(checksumRun.output.size(), data.size());

  // Truncated anywhere: never a success, never more output than the data.
  for (size_t cut : {size_t(0), size_t(3), size_t(5), size_t(9), packed.size() / 3, packed.size() - 5,
                     packed.size() - 1}) {
    const CoderRun run = Decode(packed.substr(0, cut), &size);
    EXPECT_EQ(run.result, kFalse) << cut;
    EXPECT_LE(run.output.size(), data.size());
  }
  // Flipped bytes through the whole stream: an error each time, or (where
  // the change lands in a raw byte) output of the right size; never a crash.
  std::mt19937 rng(3);
  for (int i = 0; i < 150; ++i) {
    std::string damaged = packed;
    damaged[rng() % damaged.size()] ^= char(1 + rng() % 255);
    const CoderRun run = Decode(damaged, &size);
    EXPECT_LE(run.output.size(), data.size());
    if (run.result == kOk) EXPECT_EQ(run.output.size(), data.size());
    else EXPECT_EQ(run.result, kFalse);
  }
  // Bytes after the last frame that are no frame.
  EXPECT_EQ(Decode(packed + "junk", &size).result, kFalse);
}

TEST(ZstdCoder, RefusesFramesThatNeedADictionaryOrAHugeWindow) {
  // Descriptor 0x01: a one-byte dictionary ID (7), then a window byte.
  const std::string dictionaryFrame("\x28\xB5\x2F\xFD\x01\x00\x07\x01\x00\x00", 10);
  EXPECT_EQ(Decode(dictionaryFrame).result, kNotImpl);
  // A window of 2^41 bytes with nothing to bound it.
  const std::string hugeWindow("\x28\xB5\x2F\xFD\x00\xF8\x01\x00\x00", 9);
  EXPECT_EQ(Decode(hugeWindow).result, kNotImpl);
  // The same frame with a small declared output needs no large window.
  const uint64_t none = 0;
  EXPECT_EQ(Decode(hugeWindow, &none).result, kOk);
}

TEST(ZstdCoder, StreamFailuresAreReportedAsThemselves) {
  const std::string data = MixedData(3 << 20, 2);
  const Bytes packed = ToBytes(ZstdCompress(data, {1}));
  auto decoder = MakeObject<NCompress::NZstd::CDecoder>();
  RunOptions readFails;
  readFails.failReadAfter = packed.size() / 2;
  readFails.readFailure = kAbort;
  EXPECT_EQ(RunCoder(decoder.get(), packed, readFails).result, kAbort);
  RunOptions writeFails;
  writeFails.writeLimit = 1 << 20;
  writeFails.writeFailure = kFail;
  EXPECT_EQ(RunCoder(decoder.get(), packed, writeFails).result, kFail);
  RunOptions progressFails;
  progressFails.failProgressAt = 1;
  const CoderRun stopped = RunCoder(decoder.get(), packed, progressFails);
  EXPECT_EQ(stopped.result, kAbort);
  EXPECT_LT(stopped.output.size(), data.size());
  // The coder is usable again after every failure.
  const CoderRun run = RunCoder(decoder.get(), packed);
  EXPECT_EQ(run.result, kOk);
  EXPECT_TRUE(Text(run) == data);
}
