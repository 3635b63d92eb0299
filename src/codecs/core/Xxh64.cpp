// XXH64 over 32-byte stripes in four lanes; the tail and the final mix
// run only when the digest is asked for.
#include "codecs/core/Xxh64.h"

#include <cstring>

#include "codecs/core/ByteOrder.h"

namespace selvane::core {

namespace {

constexpr uint64_t kPrime1 = 0x9E3779B185EBCA87ull;
constexpr uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Full;
constexpr uint64_t kPrime3 = 0x165667B19E3779F9ull;
constexpr uint64_t kPrime4 = 0x85EBCA77C2B2AE63ull;
constexpr uint64_t kPrime5 = 0x27D4EB2F165667C5ull;

// n must stay within 1 to 63, since 0 would shift right by 64, which is undefined.
inline uint64_t Rotl(uint64_t v, unsigned n) { return v << n | v >> (64 - n); }

inline uint64_t Round(uint64_t acc, uint64_t input) { return Rotl(acc + input * kPrime2, 31) * kPrime1; }

inline uint64_t Merge(uint64_t h, uint64_t acc) { return (h ^ Round(0, acc)) * kPrime1 + kPrime4; }

} // namespace

void Xxh64::Reset(uint64_t seed) {
  // Kept because a message under 32 bytes never enters the lanes, so Digest starts from the seed
  // instead.
  seed_ = seed;
  acc_[0] = seed + kPrime1 + kPrime2;
  acc_[1] = seed + kPrime2;
  acc_[2] = seed;
  acc_[3] = seed - kPrime1;
  total_ = 0;
  pendingSize_ = 0;
}

void Xxh64::Update(const uint8_t *data, size_t size) {
  total_ += size;
  // Fewer than 32 bytes stay pending after each call: 20 pending plus 11 new are only stored,
  // while 20 plus 12 complete a stripe.
  if (pendingSize_ + size < 32) {
    std::memcpy(pending_ + pendingSize_, data, size);
    pendingSize_ += size;
    return;
  }
  uint64_t a0 = acc_[0], a1 = acc_[1], a2 = acc_[2], a3 = acc_[3];
  auto stripe = [&](const uint8_t *p) {
    a0 = Round(a0, LoadLe64(p));
    a1 = Round(a1, LoadLe64(p + 8));
    a2 = Round(a2, LoadLe64(p + 16));
    a3 = Round(a3, LoadLe64(p + 24));
  };
  if (pendingSize_ != 0) {
    // The test above ensures size >= fill, so the subtraction below cannot wrap.
    const size_t fill = 32 - pendingSize_;
    std::memcpy(pending_ + pendingSize_, data, fill);
    stripe(pending_);
    data += fill;
    size -= fill;
    pendingSize_ = 0;
  }
  for (; size >= 32; data += 32, size -= 32) stripe(data);
  acc_[0] = a0, acc_[1] = a1, acc_[2] = a2, acc_[3] = a3;
  std::memcpy(pending_, data, size);
  pendingSize_ = size;
}

// Changes no member, so further Update calls may extend the same message.
uint64_t Xxh64::Digest() const {
  uint64_t h;
  if (total_ >= 32) {
    h = Rotl(acc_[0], 1) + Rotl(acc_[1], 7) + Rotl(acc_[2], 12) + Rotl(acc_[3], 18);
    for (uint64_t acc : acc_) h = Merge(h, acc);
  } else {
    h = seed_ + kPrime5;
  }
  h += total_;
  const uint8_t *p = pending_;
  size_t left = pendingSize_;
  // At most 31 bytes are left: 15, for example, take one 8-byte step, one 4-byte step and three
  // single bytes.
  for (; left >= 8; p += 8, left -= 8) h = Rotl(h ^ Round(0, LoadLe64(p)), 27) * kPrime1 + kPrime4;
  if (left >= 4) {
    h = Rotl(h ^ LoadLe32(p) * kPrime1, 23) * kPrime2 + kPrime3;
    p += 4;
    left -= 4;
  }
  for (; left > 0; ++p, --left) h = Rotl(h ^ *p * kPrime5, 11) * kPrime1;
  // Folds high bits into low ones, which matters where only the low 32 bits are compared, as in
  // DecodeFrame.
  h ^= h >> 33;
  h *= kPrime2;
  h ^= h >> 29;
  h *= kPrime3;
  return h ^ (h >> 32);
}

} // namespace selvane::core
