// LZMA2 chunk parsing on top of the LZMA decoder. Chunk layout: control byte;
// for LZMA chunks (control >= 0x80) bits 0-4 are bits 16-20 of the unpacked
// size - 1, followed by its low 16 bits and the packed size - 1 (big-endian),
// and a property byte when control >= 0xC0; stored chunks (1: with dictionary
// reset, 2: without) carry a 16-bit size - 1. Control 0 ends the stream.
#include "codecs/core/Lzma2Decoder.h"

#include <algorithm>

namespace selvane::core {

uint32_t Lzma2DictSize(uint8_t prop) {
  if (prop >= kLzma2MaxProp) return 0xFFFFFFFFu;
  return (2u | (prop & 1u)) << (prop / 2 + 11);
}

Status Lzma2Decoder::Allocate(uint8_t prop, uint64_t outputCap) {
  if (prop > kLzma2MaxProp) return kStatusUnsupported;
  const Status res = lzma_.AllocateForLzma2(Lzma2DictSize(prop), outputCap);
  if (res != kStatusOk) return res;
  Init();
  return kStatusOk;
}

Status Lzma2Decoder::AllocateFlat(uint8_t prop, uint8_t *buffer, size_t size) {
  if (prop > kLzma2MaxProp) return kStatusUnsupported;
  const Status res = lzma_.AllocateForLzma2Flat(Lzma2DictSize(prop), buffer, size);
  if (res != kStatusOk) return res;
  Init();
  return kStatusOk;
}

void Lzma2Decoder::Init() {
  lzma_.Init();
  state_ = State::kControl;
  needDictionaryReset_ = true;
  needProps_ = true;
}

Lzma2Decoder::State Lzma2Decoder::ReadHeaderByte(uint8_t b) {
  switch (state_) {
  case State::kControl:
    control_ = b;
    if (b == 0) return State::kFinished;
    if (needDictionaryReset_ && !Lzma2IsDictionaryReset(b)) return State::kError;
    if (b >= 0x80) {
      unpackSize_ = uint32_t(b & 0x1F) << 16;
      return State::kUnpack0;
    }
    if (b > 2) return State::kError;
    unpackSize_ = 0;
    return State::kUnpack0;
  case State::kUnpack0:
    unpackSize_ |= uint32_t(b) << 8;
    return State::kUnpack1;
  case State::kUnpack1:
    unpackSize_ |= b;
    unpackSize_++;
    if (control_ < 0x80) return StartChunk();
    return State::kPack0;
  case State::kPack0:
    packSize_ = uint32_t(b) << 8;
    return State::kPack1;
  case State::kPack1:
    packSize_ |= b;
    packSize_++;
    if (control_ >= 0xC0) return State::kProp;
    if (needProps_) return State::kError;
    return StartChunk();
  case State::kProp: {
    if (b >= 9 * 5 * 5) return State::kError;
    const unsigned lc = b % 9, lp = (b / 9) % 5, pb = b / 45;
    if (lc + lp > 4 || lzma_.SetLiteralProps(lc, lp, pb) != kStatusOk) return State::kError;
    needProps_ = false;
    return StartChunk();
  }
  default:
    return State::kError;
  }
}

// The header is complete: apply its resets.
Lzma2Decoder::State Lzma2Decoder::StartChunk() {
  if (Lzma2IsDictionaryReset(control_)) {
    lzma_.ResetDictionary();
    needDictionaryReset_ = false;
  }
  if (control_ < 0x80) {
    // The model of the next LZMA chunk must come with new properties after
    // its dictionary was reset by a stored chunk.
    if (control_ == 1) needProps_ = true;
    return State::kCopy;
  }
  if (control_ >= 0xA0) lzma_.ResetState();
  lzma_.StartChunk();
  return State::kLzma;
}

Status Lzma2Decoder::DecodeToDic(size_t dicLimit, const uint8_t *src, size_t *srcLen,
                              LzmaFinishMode finishMode, LzmaStatus *status) {
  size_t inSize = *srcLen;
  *srcLen = 0;
  *status = kLzmaStatusNotSpecified;
  if (dicLimit > WindowSize() || dicLimit < WindowPos()) return kStatusBadParameter;
  for (;;) {
    switch (state_) {
    case State::kFinished:
      *status = kLzmaStatusFinishedWithMark;
      return kStatusOk;
    case State::kError:
      return kStatusDataError;
    case State::kCopy:
    case State::kLzma: {
      if (WindowPos() == dicLimit) {
        *status = kLzmaStatusNotFinished;
        if (finishMode == kLzmaFinishEnd) {
          state_ = State::kError;
          return kStatusDataError;
        }
        return kStatusOk;
      }
      if (inSize == 0 && state_ == State::kCopy) {
        *status = kLzmaStatusNeedsMoreInput;
        return kStatusOk;
      }
      const size_t limit = WindowPos() + std::min<size_t>(unpackSize_, dicLimit - WindowPos());
      if (state_ == State::kCopy) {
        const size_t n = std::min(inSize, limit - WindowPos());
        lzma_.AppendUncompressed(src, n);
        src += n;
        inSize -= n;
        *srcLen += n;
        unpackSize_ -= uint32_t(n);
        if (unpackSize_ == 0) state_ = State::kControl;
        break;
      }
      const size_t startPos = WindowPos();
      size_t n = std::min<size_t>(inSize, packSize_);
      LzmaStatus st;
      const Status res = lzma_.DecodeToDic(limit, src, &n, kLzmaFinishAny, &st);
      src += n;
      inSize -= n;
      *srcLen += n;
      packSize_ -= uint32_t(n);
      unpackSize_ -= uint32_t(WindowPos() - startPos);
      // End marks are not part of LZMA2; a chunk ends exactly with both sizes.
      if (res != kStatusOk || st == kLzmaStatusFinishedWithMark ||
          (unpackSize_ == 0 && (st != kLzmaStatusMaybeFinishedWithoutMark || packSize_ != 0)) ||
          (unpackSize_ != 0 && packSize_ == 0 && st == kLzmaStatusNeedsMoreInput)) {
        state_ = State::kError;
        return kStatusDataError;
      }
      if (unpackSize_ == 0) {
        state_ = State::kControl;
      } else if (st == kLzmaStatusNeedsMoreInput) {
        *status = kLzmaStatusNeedsMoreInput;
        return kStatusOk;
      }
      break;
    }
    default:  // header bytes
      if (state_ == State::kControl && WindowPos() == dicLimit && finishMode == kLzmaFinishAny) {
        *status = kLzmaStatusMaybeFinishedWithoutMark;
        return kStatusOk;
      }
      if (inSize == 0) {
        *status = kLzmaStatusNeedsMoreInput;
        return kStatusOk;
      }
      state_ = ReadHeaderByte(*src++);
      inSize--;
      ++*srcLen;
      if (state_ != State::kFinished && state_ != State::kControl && WindowPos() == dicLimit &&
          finishMode == kLzmaFinishEnd) {
        // At the limit only the end byte may follow.
        state_ = State::kError;
      }
      break;
    }
  }
}

} // namespace selvane::core
