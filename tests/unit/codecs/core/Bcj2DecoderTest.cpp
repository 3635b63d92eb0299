// The BCJ2 decoder core against our test-only BCJ2 encoder: round trips of
// x86-like code with every stream and the output cut into pieces, exact stops
// at an output limit, and damaged streams that must end in an error or an
// unclean end, never a crash or a hang.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "Bcj2TestEncoder.h"
#include "CodeLikeData.h"
#include "LzmaFilterOracle.h"
#include "TestPaths.h"
#include "codecs/core/Sha256.h"
#include "codecs/core/Bcj2Decoder.h"
#include "codecs/core/CoreTypes.h"

using namespace selvane;
using namespace selvane::core;
using test::Bcj2Streams;

namespace {

using Bytes = std::vector<uint8_t>;

struct Bcj2Run {
  int status = kStatusOk;
  bool finished = false;     // the decoder says a stream may end here
  bool allConsumed = false;  // every input was used to its last byte
  unsigned state = 0;
  Bytes output;

  bool Clean() const { return status == kStatusOk && finished && allConsumed; }
};

// Drives the core as the BCJ2 coder does: when it stops for an input, the next
// piece of that stream is handed over (each piece in its own exactly sized
// buffer, so any read past it is caught); when it stops for output room, the
// output is collected and fresh room given, up to `outputLimit` bytes in all.
// With `maxPiece` 0 every stream and the output come in one piece.
Bcj2Run DecodeBcj2(Bcj2Streams streams, size_t maxPiece, uint32_t seed, size_t outputLimit = SIZE_MAX) {
  std::mt19937 rng(seed);
  auto pieceSize = [&](size_t left) { return maxPiece == 0 ? left : std::min(left, 1 + rng() % maxPiece); };
  Bcj2Decoder decoder;
  Bcj2Run run;
  size_t next[kBcj2NumStreams] = {};
  Bytes held[kBcj2NumStreams];
  std::unique_ptr<uint8_t[]> room;
  const uint8_t *collected = nullptr;  // output before this is in run.output
  auto collect = [&] {
    if (!room) return;
    run.output.insert(run.output.end(), collected, static_cast<const uint8_t *>(decoder.OutputPosition()));
    collected = decoder.OutputPosition();
  };
  for (;;) {
    run.status = decoder.Decode();
    if (run.status != kStatusOk) break;
    const unsigned state = decoder.State();
    if (state < kBcj2NumStreams) {
      EXPECT_EQ(decoder.InputLeft(state), 0u);
      const size_t left = streams[state].size() - next[state];
      if (left == 0) break;
      const size_t piece = pieceSize(left);
      held[state].assign(streams[state].begin() + next[state], streams[state].begin() + next[state] + piece);
      next[state] += piece;
      decoder.SetInput(state, held[state].data(), held[state].size());
    } else {
      EXPECT_EQ(decoder.OutputLeft(), 0u);
      collect();
      if (run.output.size() >= outputLimit) break;
      const size_t size = pieceSize(std::min<size_t>(outputLimit - run.output.size(), 1 << 20));
      room = std::make_unique<uint8_t[]>(size);
      collected = room.get();
      decoder.SetOutput(room.get(), size);
    }
  }
  collect();
  run.state = decoder.State();
  run.finished = decoder.IsFinished();
  run.allConsumed = true;
  for (unsigned s = 0; s < kBcj2NumStreams; ++s)
    run.allConsumed = run.allConsumed && next[s] == streams[s].size() && decoder.InputLeft(s) == 0;
  return run;
}

test::Bcj2ConvertRule RandomRule(uint32_t seed) {
  auto rng = std::make_shared<std::mt19937>(seed);
  return [rng](size_t, uint32_t) { return (*rng)() % 4 != 0; };
}

Bytes X86Like(size_t size, uint32_t seed) { return test::MakeCodeLike(test::CodeKind::kX86, size, seed); }

TEST(Bcj2Decoder, RoundTripsWholeAndInPiecesOfAnySize) {
  const Bytes small[] = {
      {},
      {0xE8},                                  // an opcode as the very last byte still has its decision
      {0x0F, 0x85},                            // Jcc needs the 0F before it
      {0xE8, 0x00, 0x00, 0x00, 0x00},
      {0x0F, 0xE8, 0x0F, 0x0F, 0x80, 1, 2, 3, 4, 0xE9, 0xE8, 0xE8, 0, 0, 0, 0, 0x0F},
  };
  std::vector<Bytes> inputs(std::begin(small), std::end(small));
  inputs.push_back(X86Like(4099, 1));
  inputs.push_back(X86Like(200003, 2));

  struct Rule { const char *name; test::Bcj2ConvertRule rule; };
  const size_t big = 200003;
  const Rule rules[] = {
      {"always", [](size_t, uint32_t) { return true; }},
      {"never", [](size_t, uint32_t) { return false; }},
      {"random", RandomRule(3)},
      {"inside the file", [big](size_t, uint32_t target) { return target < big; }},
  };
  for (const Rule &r : rules) {
    for (const Bytes &code : inputs) {
      const Bcj2Streams streams = test::Bcj2Encode(code, r.rule);
      const Bcj2Run whole = DecodeBcj2(streams, 0, 0);
      ASSERT_TRUE(whole.Clean()) << r.name << ", size " << code.size() << ", state " << whole.state;
      ASSERT_EQ(whole.output, code) << r.name << ", size " << code.size();
      for (size_t maxPiece : {3, 7, 1000}) {
        const Bcj2Run pieces = DecodeBcj2(streams, maxPiece, static_cast<uint32_t>(maxPiece));
        ASSERT_TRUE(pieces.Clean()) << r.name << ", size " << code.size() << ", pieces " << maxPiece;
        ASSERT_EQ(pieces.output, code) << r.name << ", size " << code.size() << ", pieces " << maxPiece;
      }
    }
  }
}

// bcj2_lzma2_1.7z (written by another 7z writer) holds one folder: LZMA2
// feeding BCJ2's main input, and the call, jump and range-coded streams
// stored as they are. Its header (not decoded here) gives the four packed
// streams, back to back after the 32-byte signature header, and the sizes.
TEST(Bcj2Decoder, RebuildsTheFolderOfARealBcj2Archive) {
  const std::string archive = test::ReadFileBytes(test::FixturesDir() / "archives" / "bcj2_lzma2_1.7z");
  const size_t packSizes[kBcj2NumStreams] = {9464, 1132, 1976, 39};
  Bcj2Streams streams;
  size_t offset = 32;
  for (unsigned s = 0; s < kBcj2NumStreams; ++s) {
    ASSERT_LE(offset + packSizes[s], archive.size());
    streams[s].assign(archive.begin() + offset, archive.begin() + offset + packSizes[s]);
    offset += packSizes[s];
  }
  streams.main = test::DecodeRawLzma2(streams.main);
  ASSERT_EQ(streams.main.size(), 24220u);

  const Bcj2Run run = DecodeBcj2(streams, 1000, 12);
  ASSERT_TRUE(run.Clean());
  ASSERT_EQ(run.output.size(), 27328u);
  Sha256 sha;
  sha.Update(run.output.data(), run.output.size());
  uint8_t digest[Sha256::kDigestSize];
  sha.Final(digest);
  const uint8_t expected[] = {0x9f, 0x24, 0x00, 0x67, 0x93, 0xce, 0x80, 0xbf, 0xb9, 0x1d, 0xd6,
                              0x6d, 0x8f, 0x65, 0xa3, 0x24, 0x1c, 0xfc, 0x2c, 0x24, 0x15, 0x5e,
                              0xc9, 0x07, 0x38, 0x56, 0xcd, 0x45, 0x0a, 0xe4, 0x60, 0x88};
  EXPECT_EQ(Bytes(digest, digest + 32), Bytes(expected, expected + 32));
}

TEST(Bcj2Decoder, StopsExactlyAtAnOutputLimitEvenInsideATarget) {
  const Bytes code = X86Like(5000, 4);
  const Bcj2Streams streams = test::Bcj2Encode(code, [](size_t, uint32_t) { return true; });
  // Find the first converted call so that limits fall inside its displacement.
  size_t call = 0;
  while ((code[call] & 0xFE) != 0xE8) ++call;
  for (size_t limit : {size_t{0}, size_t{1}, call + 1, call + 2, call + 3, call + 4, call + 5, code.size() - 1}) {
    const Bcj2Run run = DecodeBcj2(streams, 5, 9, limit);
    ASSERT_EQ(run.status, kStatusOk);
    EXPECT_GE(run.state, kBcj2StateAddress) << "limit " << limit;
    EXPECT_EQ(run.output, Bytes(code.begin(), code.begin() + limit)) << "limit " << limit;
  }
}

TEST(Bcj2Decoder, TruncatedStreamsNeverEndClean) {
  const Bytes code = X86Like(20000, 5);
  const Bcj2Streams full = test::Bcj2Encode(code, RandomRule(6));
  ASSERT_FALSE(full.call.empty());
  ASSERT_FALSE(full.jump.empty());
  for (unsigned s = 0; s < kBcj2NumStreams; ++s) {
    const size_t size = full[s].size();
    // Dropping main-stream bytes after the last branch is indistinguishable
    // from a shorter file (the folder's sizes and CRC catch that), so the
    // main stream is cut in the middle only.
    const size_t cuts[] = {size / 2, size - 1, 0};
    for (size_t cut : cuts) {
      if (s == kBcj2StreamMain && cut != size / 2) continue;
      Bcj2Streams streams = full;
      streams[s].resize(cut);
      for (size_t maxPiece : {0, 4}) {
        const Bcj2Run run = DecodeBcj2(streams, maxPiece, 11);
        EXPECT_FALSE(run.Clean()) << "stream " << s << " cut to " << cut;
      }
    }
  }
}

TEST(Bcj2Decoder, RejectsARangeCodedStreamThatCannotBeOne) {
  const Bytes badStarts[] = {{0x01, 0, 0, 0, 0}, {0x00, 0xFF, 0xFF, 0xFF, 0xFF}};
  for (const Bytes &rc : badStarts) {
    Bcj2Decoder decoder;
    decoder.SetInput(kBcj2StreamRangeCoded, rc.data(), rc.size());
    EXPECT_EQ(decoder.Decode(), kStatusDataError);
    EXPECT_EQ(decoder.Decode(), kStatusDataError) << "the error sticks";
    EXPECT_FALSE(decoder.IsFinished());
  }
}

TEST(Bcj2Decoder, CorruptStreamsGiveErrorsOrGarbageButNeverOverrunOrHang) {
  const Bytes code = X86Like(3000, 7);
  const Bcj2Streams clean = test::Bcj2Encode(code, RandomRule(8));
  std::mt19937 rng(10);
  size_t unclean = 0;
  for (int trial = 0; trial < 400; ++trial) {
    Bcj2Streams streams = clean;
    const unsigned s = trial % kBcj2NumStreams;
    if (streams[s].empty()) continue;
    for (int flips = 1 + static_cast<int>(rng() % 3); flips > 0; --flips)
      streams[s][rng() % streams[s].size()] ^= static_cast<uint8_t>(1 + rng() % 255);
    // The output limit bounds what garbage may produce.
    const Bcj2Run run = DecodeBcj2(streams, trial % 2 ? 0 : 9, trial, code.size() + 64);
    EXPECT_LE(run.output.size(), code.size() + 64);
    if (!run.Clean() || run.output != code) ++unclean;
  }
  EXPECT_GT(unclean, 300u) << "damage went unnoticed too often";
}

} // namespace
