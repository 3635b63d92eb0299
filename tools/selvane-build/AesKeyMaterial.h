// The key material of a 7zAES archive: one random salt and one key derived
// from the password (2^19 SHA-256 rounds), shared by every folder and the
// header, each of which gets its own random IV.
#pragma once
#include <cstdint>
#include <vector>

#include "base/Text.h"
#include "codecs/DerivedKey.h"

namespace selvane::build {

class AesKeyMaterial {
public:
  static constexpr unsigned kCostPower = 19;
  static constexpr unsigned kSaltSize = 16;
  static constexpr unsigned kIvSize = 16;

  // Draws the salt from the system's random source and derives the key;
  // throws std::runtime_error when the random source fails.
  explicit AesKeyMaterial(const UString &password);
  const uint8_t *Key() const { return key_.key; }
  // A fresh random IV.
  std::vector<uint8_t> NewIv() const;
  // The coder properties for one IV: cost power with the salt and IV flags,
  // their sizes, the salt, the IV.
  std::vector<uint8_t> Properties(const std::vector<uint8_t> &iv) const;

private:
  NCrypto::N7z::DerivedKey key_;
};

} // namespace selvane::build
