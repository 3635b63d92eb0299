// One 7zAES key: the inputs it is derived from (cost power, salt, password)
// and, once derived, the 32-byte AES key.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace selvane::NCrypto::N7z {

struct DerivedKey {
  static constexpr unsigned kMaxSaltSize = 16;
  static constexpr unsigned kKeySize = 32;
  // Cost power of the form that uses salt and password as the key unhashed.
  static constexpr unsigned kNoHashCostPower = 0x3F;

  unsigned costPower = 0;
  unsigned saltSize = 0;
  uint8_t salt[kMaxSaltSize] = {};
  std::vector<uint8_t> password;  // the UTF-16LE bytes as given
  uint8_t key[kKeySize] = {};

  // Same cost, salt and password: the key derived from one serves the other.
  bool SameInputs(const DerivedKey &other) const;

  // Computes `key`: 2^costPower SHA-256 feeds of salt, password and a 64-bit
  // little-endian round counter into one digest; for the no-hash form, salt
  // and password bytes padded with zeros.
  void Derive();

  // How many keys this process has derived (the expensive step the key caches
  // exist to avoid).
  static uint64_t DerivationCount();
};

} // namespace selvane::NCrypto::N7z
