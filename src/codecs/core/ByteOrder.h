// Fixed-order loads and stores of unsigned integers at any alignment. The
// formats we read fix their byte order, never the host; memcpy lets the
// compiler emit one plain load on little-endian processors.
#pragma once
#include <cstdint>
#include <cstring>

namespace selvane::core {

inline uint16_t LoadLe16(const uint8_t *p) { return uint16_t(p[0] | p[1] << 8); }

inline uint32_t LoadLe32(const uint8_t *p) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
#else
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
#endif
}

inline uint64_t LoadLe64(const uint8_t *p) { return LoadLe32(p) | uint64_t(LoadLe32(p + 4)) << 32; }

inline uint32_t LoadBe32(const uint8_t *p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

inline void StoreBe32(uint8_t *p, uint32_t v) {
  p[0] = uint8_t(v >> 24);
  p[1] = uint8_t(v >> 16);
  p[2] = uint8_t(v >> 8);
  p[3] = uint8_t(v);
}

inline void StoreLe16(uint8_t *p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}

inline void StoreLe32(uint8_t *p, uint32_t v) {
  StoreLe16(p, uint16_t(v));
  StoreLe16(p + 2, uint16_t(v >> 16));
}

inline void StoreLe64(uint8_t *p, uint64_t v) {
  StoreLe32(p, uint32_t(v));
  StoreLe32(p + 4, uint32_t(v >> 32));
}

} // namespace selvane::core
