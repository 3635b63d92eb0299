// Sample data and the whole-stream decode shared by the PPMd tests.
#include "Ppmd7TestData.h"

#include <memory>
#include <random>

#include "codecs/core/Ppmd7Decoder.h"

namespace selvane::test {

// The word and record loops overshoot by at most 10 bytes, which the 16 spare reserved bytes hold,
// and the final resize cuts the result to exactly `size`. Size 0 enters no loop and gives an empty
// string.
std::string MakeSample(SampleKind kind, size_t size, uint32_t seed) {
  std::mt19937 rng(seed);
  std::string out;
  out.reserve(size + 16);
  switch (kind) {
  case SampleKind::Text: {
    static const char *const kWords[] = {"the", "archive", "of", "model", "context", "and", "a", "symbol",
                                         "escape", "to", "in", "frequency", "order", "memory", "is", "range",
                                         "decoder", "with", "PPMd", "Selvane", "installer", "folder"};
    const size_t numWords = sizeof(kWords) / sizeof(kWords[0]);
    while (out.size() < size) {
      out += kWords[rng() % numWords];
      const unsigned r = rng() % 20;
      out += r == 0 ? ".\n" : r == 1 ? ", " : " ";
    }
    break;
  }
  case SampleKind::Binary:
    // Records of little-endian counters, small tags and occasional noise, as
    // in tables and executables: all 256 byte values, with strong structure.
    for (uint32_t i = 0; out.size() < size; i++) {
      // One record in four gets noise in its low byte. Without it, i = 3 gives the value 48,
      // stored as 30 00 00 00, then the tag E8 and one random byte.
      const uint32_t value = i * 16 + (rng() % 4 == 0 ? rng() % 256 : 0);
      for (int b = 0; b < 4; b++) out.push_back(static_cast<char>(value >> (8 * b)));
      out.push_back(static_cast<char>(0xE8 + i % 3));
      out.push_back(static_cast<char>(rng() % 256));
    }
    break;
  case SampleKind::Random:
    while (out.size() < size) out.push_back(static_cast<char>(rng()));
    break;
  }
  out.resize(size);
  return out;
}

Ppmd7DecodeResult Ppmd7DecodeAll(const std::string &stream, unsigned order, uint32_t memorySize,
                                 size_t maxOutput, size_t blockSize) {
  Ppmd7DecodeResult result;
  auto model = std::make_unique<core::Ppmd7Model>();
  // Allocate has to come before Init, which refuses a model without memory.
  result.status = model->Allocate(memorySize);
  if (result.status != core::kStatusOk) return result;
  result.status = model->Init(order);
  if (result.status != core::kStatusOk) return result;
  StringByteInput in(stream);
  core::Ppmd7RangeDecoder rc(in);
  // Past its end the input supplies zeros, which could pass for real code bytes, so a truncated
  // start shows only in `exhausted`.
  if (!rc.Init() || in.exhausted) {
    result.status = core::kStatusDataError;
    return result;
  }
  std::string block(blockSize, '\0');
  while (result.output.size() < maxOutput) {
    // The last block is cut to what is still allowed: 102400 bytes in blocks of 65536 are asked
    // for as 65536 and then 36864.
    const size_t want = std::min(blockSize, maxOutput - result.output.size());
    const size_t got = core::Ppmd7DecodeBlock(*model, rc, reinterpret_cast<uint8_t *>(&block[0]), want,
                                              in.exhausted, &result.endSymbol);
    // Appending before the checks keeps the bytes decoded ahead of an error or end mark in the
    // result.
    result.output.append(block, 0, got);
    // endSymbol stays 0 while data flows; the end mark is negative and a value below it is an
    // error.
    if (in.exhausted || result.endSymbol < core::kPpmd7EndMark) {
      result.status = core::kStatusDataError;
      break;
    }
    if (result.endSymbol == core::kPpmd7EndMark) break;
  }
  result.finishedOk = rc.IsFinishedOk();
  return result;
}

} // namespace selvane::test
