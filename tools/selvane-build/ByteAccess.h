// Little-endian fields in a byte buffer, always bounds-checked by the caller.
#pragma once
#include <cstdint>
#include <string>

#include "codecs/core/ByteOrder.h"

namespace selvane::build {

inline const uint8_t *BytesAt(const std::string &b, size_t at) { return reinterpret_cast<const uint8_t *>(b.data() + at); }
// Points into the string's own buffer, so resizing the string invalidates it.
inline uint8_t *BytesAt(std::string &b, size_t at) { return reinterpret_cast<uint8_t *>(&b[at]); }

inline uint16_t Get16(const std::string &b, size_t at) { return core::LoadLe16(BytesAt(b, at)); }
inline uint32_t Get32(const std::string &b, size_t at) { return core::LoadLe32(BytesAt(b, at)); }
// Keeps the low 16 bits of v and drops the rest.
inline void Put16(std::string &b, size_t at, uint32_t v) { core::StoreLe16(BytesAt(b, at), static_cast<uint16_t>(v)); }
inline void Put32(std::string &b, size_t at, uint32_t v) { core::StoreLe32(BytesAt(b, at), v); }
// Works for any non-zero alignment, but v + alignment - 1 must fit in 32 bits: 0x1234 aligned to
// 0x200 gives 0x1400.
inline uint32_t AlignUp(uint32_t v, uint32_t alignment) { return (v + alignment - 1) / alignment * alignment; }

} // namespace selvane::build
