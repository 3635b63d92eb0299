// The header that opens a Zstandard frame, after its magic number: which
// fields follow, the window the frame needs, its dictionary and its size.
#pragma once
#include <cstddef>
#include <cstdint>

#include "codecs/core/CoreTypes.h"

namespace selvane::core {

constexpr uint32_t kZstdFrameMagic = 0xFD2FB528;
// Skippable frames carry any of 16 magic numbers, differing in the low 4 bits.
constexpr uint32_t kZstdSkippableMagic = 0x184D2A50;
constexpr uint32_t kZstdSkippableMask = 0xFFFFFFF0;

struct ZstdFrameHeader {
  uint64_t windowSize = 0;
  uint64_t contentSize = 0;
  bool hasContentSize = false;
  bool hasChecksum = false;
  uint32_t dictionaryId = 0;  // 0: none
};

// The header's size in bytes, told by its first byte (2 to 14).
size_t ZstdFrameHeaderSize(uint8_t descriptor);

// Parses a header of ZstdFrameHeaderSize(src[0]) bytes.
Status ParseZstdFrameHeader(const uint8_t *src, ZstdFrameHeader *header);

} // namespace selvane::core
