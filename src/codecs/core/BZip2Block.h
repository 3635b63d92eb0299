// One BZip2 block between its two decoding stages. The entropy stage (the
// block reader) fills `bytes` with the transformed block and counts each
// byte value; Finish undoes the Burrows-Wheeler transform in place and checks
// the block CRC over the output that BZip2Rle1 will make of `bytes`. Finish
// touches nothing but the block, so blocks finish on any thread.
#pragma once
#include <cstdint>
#include <memory>

#include "codecs/core/CoreTypes.h"

namespace selvane::core {

struct BZip2Block {
  // Room for `capacity` bytes (the stream level times 100000); kept when
  // large enough, so a block used again maps no new pages. Never cleared:
  // a small block touches only the pages it fills.
  Status Reserve(uint32_t capacity);
  uint32_t Capacity() const { return capacity_; }

  // kStatusDataError for a start pointer outside the block,
  // kStatusChecksumError when the output does not match the stored CRC.
  Status Finish();

  std::unique_ptr<uint8_t[]> bytes;
  std::unique_ptr<uint32_t[]> links;  // for each row: the next row's index * 256 + its byte
  uint32_t counts[256] = {};
  uint32_t size = 0;
  uint32_t origPtr = 0;
  uint32_t storedCrc = 0;

private:
  uint32_t capacity_ = 0;
};

} // namespace selvane::core
