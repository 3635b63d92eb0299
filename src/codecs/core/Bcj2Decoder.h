// BCJ2 decoder core. The BCJ2 encoder split x86 code into four streams: the
// main stream (all bytes except converted branch targets), the call stream
// (big-endian absolute targets of converted CALL E8), the jump stream (those
// of JMP E9 and Jcc 0F 80..8F) and a range-coded stream of one decision per
// branch opcode: was it converted? The decoder joins them back and turns the
// absolute targets into the original relative displacements.
//
// The caller hands over input and output buffers in any pieces; Decode runs
// until one input is used up or the output is full and State() says which.
#pragma once
#include <cstddef>
#include <cstdint>

#include "codecs/core/CoreTypes.h"

namespace selvane::core {

// Input stream numbers; also the states in which Decode stops for more of
// that input.
enum Bcj2Stream : unsigned {
  kBcj2StreamMain = 0,
  kBcj2StreamCall = 1,
  kBcj2StreamJump = 2,
  kBcj2StreamRangeCoded = 3,
};
constexpr unsigned kBcj2NumStreams = 4;

// States in which Decode stops for output room: 4 + n when byte n (0..3) of a
// rebuilt displacement is next, kBcj2StatePlain when plain bytes are next.
constexpr unsigned kBcj2StateAddress = 4;
constexpr unsigned kBcj2StatePlain = 8;

class Bcj2Decoder {
public:
  Bcj2Decoder() { Init(); }

  // Starts a new stream; the buffers are forgotten.
  void Init();

  // Replaces the unused part of one input stream; call and jump values may be
  // split anywhere, the decoder keeps partial values itself.
  void SetInput(unsigned stream, const uint8_t *data, size_t size);
  void SetOutput(uint8_t *data, size_t size);

  // kStatusOk when it stopped for input or output room (see State()),
  // kStatusDataError when the range-coded stream is not one.
  Status Decode();

  unsigned State() const { return state_; }
  const uint8_t *InputPosition(unsigned stream) const { return in_[stream]; }
  size_t InputLeft(unsigned stream) const { return static_cast<size_t>(inEnd_[stream] - in_[stream]); }
  uint8_t *OutputPosition() const { return out_; }
  size_t OutputLeft() const { return static_cast<size_t>(outEnd_ - out_); }

  // True where a well-formed stream may end: between instructions (waiting
  // for main-stream bytes or for room for plain bytes) with the range decoder
  // drained to a zero code, as the encoder's flush leaves it.
  bool IsFinished() const;

private:
  static constexpr unsigned kNumProbs = 2 + 256;

  bool DecodeBit(unsigned probIndex);

  const uint8_t *in_[kBcj2NumStreams];
  const uint8_t *inEnd_[kBcj2NumStreams];
  uint8_t *out_;
  uint8_t *outEnd_;

  unsigned state_;
  bool failed_;
  unsigned startBytes_;   // range-coder bytes read into the code so far, up to 5
  uint32_t range_;
  uint32_t code_;
  uint32_t ip_;           // output position (modulo 2^32) of the next byte
  uint8_t prev_;          // the last output byte, which decides 0F 8x and picks E8's probability

  unsigned targetStream_;  // kBcj2StreamCall or kBcj2StreamJump while a target is read, else 0
  unsigned targetBytes_;   // bytes of the big-endian target read so far
  uint32_t target_;        // the target being read, then the displacement being written
  unsigned writeIndex_;    // next displacement byte to write; 4 when none is pending

  // Probabilities of "converted" (11-bit, of 2048): [0] Jcc, [1] E9, [2 + prev] E8.
  uint16_t probs_[kNumProbs];
};

} // namespace selvane::core
