// BCJ2 decoder core: a resumable state machine over the four input streams
// with a binary range decoder (11-bit probabilities, shift 5), the same model
// as LZMA's bit decoder.
#include "codecs/core/Bcj2Decoder.h"

#include "codecs/core/CoreTypes.h"

namespace selvane::core {
namespace {

constexpr uint32_t kTopValue = 1u << 24;
constexpr unsigned kNumBitModelBits = 11;
constexpr uint16_t kProbInit = 1u << (kNumBitModelBits - 1);
constexpr unsigned kNumMoveBits = 5;
constexpr unsigned kRangeStartBytes = 5;

bool IsBranchOpcode(uint8_t prev, uint8_t b) {
  return (b & 0xFE) == 0xE8 || (prev == 0x0F && (b & 0xF0) == 0x80);
}

} // namespace

void Bcj2Decoder::Init() {
  for (unsigned s = 0; s < kBcj2NumStreams; ++s) in_[s] = inEnd_[s] = nullptr;
  out_ = outEnd_ = nullptr;
  state_ = kBcj2StreamRangeCoded;
  failed_ = false;
  startBytes_ = 0;
  range_ = 0xFFFFFFFF;
  code_ = 0;
  ip_ = 0;
  prev_ = 0;
  targetStream_ = 0;
  targetBytes_ = 0;
  target_ = 0;
  writeIndex_ = 4;
  for (uint16_t &p : probs_) p = kProbInit;
}

void Bcj2Decoder::SetInput(unsigned stream, const uint8_t *data, size_t size) {
  in_[stream] = data;
  inEnd_[stream] = data + size;
}

void Bcj2Decoder::SetOutput(uint8_t *data, size_t size) {
  out_ = data;
  outEnd_ = data + size;
}

bool Bcj2Decoder::IsFinished() const {
  return !failed_ && startBytes_ == kRangeStartBytes && code_ == 0 &&
         (state_ == kBcj2StreamMain || state_ == kBcj2StatePlain);
}

bool Bcj2Decoder::DecodeBit(unsigned probIndex) {
  uint16_t &prob = probs_[probIndex];
  const uint32_t bound = (range_ >> kNumBitModelBits) * prob;
  if (code_ < bound) {
    range_ = bound;
    prob = static_cast<uint16_t>(prob + (((1u << kNumBitModelBits) - prob) >> kNumMoveBits));
    return false;
  }
  range_ -= bound;
  code_ -= bound;
  prob = static_cast<uint16_t>(prob - (prob >> kNumMoveBits));
  return true;
}

Status Bcj2Decoder::Decode() {
  if (failed_) return kStatusDataError;
  const unsigned rc = kBcj2StreamRangeCoded;

  // The encoder's first byte is its initial carry cache, always 0, and its
  // code starts below the full range; anything else is not a BCJ2 stream.
  for (; startBytes_ < kRangeStartBytes; ++startBytes_) {
    if (in_[rc] == inEnd_[rc]) {
      state_ = rc;
      return kStatusOk;
    }
    code_ = (code_ << 8) | *in_[rc]++;
    if ((startBytes_ == 0 && code_ != 0) || (startBytes_ == kRangeStartBytes - 1 && code_ == 0xFFFFFFFF)) {
      failed_ = true;
      return kStatusDataError;
    }
  }

  for (;;) {
    // Normalise right after each decision, as the encoder does, so a clean
    // stream is consumed to its last byte.
    if (range_ < kTopValue) {
      if (in_[rc] == inEnd_[rc]) {
        state_ = rc;
        return kStatusOk;
      }
      range_ <<= 8;
      code_ = (code_ << 8) | *in_[rc]++;
    }

    if (targetStream_ != 0) {
      const unsigned s = targetStream_;
      for (; targetBytes_ < 4; ++targetBytes_) {
        if (in_[s] == inEnd_[s]) {
          state_ = s;
          return kStatusOk;
        }
        target_ = (target_ << 8) | *in_[s]++;
      }
      // ip_ is the displacement's own position; x86 counts from its end.
      target_ -= ip_ + 4;
      ip_ += 4;
      prev_ = static_cast<uint8_t>(target_ >> 24);
      targetStream_ = 0;
      writeIndex_ = 0;
    }

    for (; writeIndex_ < 4; ++writeIndex_) {
      if (out_ == outEnd_) {
        state_ = kBcj2StateAddress + writeIndex_;
        return kStatusOk;
      }
      *out_++ = static_cast<uint8_t>(target_ >> (8 * writeIndex_));
    }

    const size_t mainLeft = InputLeft(kBcj2StreamMain);
    if (mainLeft == 0) {
      state_ = kBcj2StreamMain;
      return kStatusOk;
    }
    const size_t outLeft = OutputLeft();
    if (outLeft == 0) {
      state_ = kBcj2StatePlain;
      return kStatusOk;
    }

    // Copy plain bytes up to and including the next branch opcode.
    const size_t n = mainLeft < outLeft ? mainLeft : outLeft;
    const uint8_t *src = in_[kBcj2StreamMain];
    uint8_t prev = prev_;
    size_t k = 0;
    bool opcode = false;
    for (; k < n; ++k) {
      const uint8_t b = src[k];
      out_[k] = b;
      if (IsBranchOpcode(prev, b)) {
        opcode = true;
        break;
      }
      prev = b;
    }
    if (!opcode) {
      in_[kBcj2StreamMain] += n;
      out_ += n;
      ip_ += static_cast<uint32_t>(n);
      prev_ = prev;
      continue;
    }

    const uint8_t b = src[k];
    in_[kBcj2StreamMain] += k + 1;
    out_ += k + 1;
    ip_ += static_cast<uint32_t>(k + 1);
    const unsigned probIndex = b == 0xE8 ? 2u + prev : (b == 0xE9 ? 1u : 0u);
    if (DecodeBit(probIndex)) {
      targetStream_ = b == 0xE8 ? kBcj2StreamCall : kBcj2StreamJump;
      targetBytes_ = 0;
      target_ = 0;
    } else {
      prev_ = b;
    }
  }
}

} // namespace selvane::core
