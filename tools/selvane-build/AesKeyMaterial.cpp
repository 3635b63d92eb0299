// 7zAES key material (see the header).
#include "AesKeyMaterial.h"

#include <algorithm>
#include <stdexcept>

#include "platform/SystemRandom.h"

namespace selvane::build {
namespace {

void FillRandom(uint8_t *data, size_t size) {
  if (!platform::FillSystemRandom(data, size)) throw std::runtime_error("the system's random source failed");
}

} // namespace

AesKeyMaterial::AesKeyMaterial(const UString &password) {
  key_.costPower = kCostPower;
  key_.saltSize = kSaltSize;
  FillRandom(key_.salt, kSaltSize);
  for (char16_t c : password) {
    key_.password.push_back(static_cast<uint8_t>(c));
    key_.password.push_back(static_cast<uint8_t>(c >> 8));
  }
  key_.Derive();
}

std::vector<uint8_t> AesKeyMaterial::NewIv() const {
  std::vector<uint8_t> iv(kIvSize);
  FillRandom(iv.data(), iv.size());
  return iv;
}

std::vector<uint8_t> AesKeyMaterial::Properties(const std::vector<uint8_t> &iv) const {
  // Sizes are stored minus one in the second byte's nibbles, the ones in the
  // first byte's top bits.
  std::vector<uint8_t> props(2 + kSaltSize + iv.size());
  props[0] = static_cast<uint8_t>(kCostPower | 0xC0);
  props[1] = static_cast<uint8_t>((kSaltSize - 1) << 4 | (iv.size() - 1));
  std::copy(iv.begin(), iv.end(), std::copy(key_.salt, key_.salt + kSaltSize, props.begin() + 2));
  return props;
}

} // namespace selvane::build
