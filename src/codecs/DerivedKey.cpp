// The 7zAES key derivation.
#include "codecs/DerivedKey.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "codecs/core/Sha256.h"

namespace selvane::NCrypto::N7z {

namespace {
std::atomic<uint64_t> derivations{0};
constexpr size_t kCounterSize = 8;

#ifdef SELVANE_FUZZ_KEY_COST_CAP
// Fuzz builds only: a derivation costs what a fuzzer can afford on any
// machine (real archives ask for 2^19 rounds, seconds under the sanitizers),
// so an input's time never depends on the machine's speed or load. The keys
// differ from real ones; the product never has this cap.
constexpr unsigned kCostCap = SELVANE_FUZZ_KEY_COST_CAP;
#else
constexpr unsigned kCostCap = DerivedKey::kNoHashCostPower;
#endif
} // namespace

bool DerivedKey::SameInputs(const DerivedKey &other) const {
  return costPower == other.costPower && saltSize == other.saltSize &&
         std::memcmp(salt, other.salt, saltSize) == 0 && password == other.password;
}

void DerivedKey::Derive() {
  derivations.fetch_add(1, std::memory_order_relaxed);
  if (costPower == kNoHashCostPower) {
    std::memset(key, 0, sizeof(key));
    std::memcpy(key, salt, saltSize);
    const size_t fit = std::min<size_t>(password.size(), kKeySize - saltSize);
    if (fit) std::memcpy(key + saltSize, password.data(), fit);
    return;
  }

  std::vector<uint8_t> buf(saltSize + password.size() + kCounterSize, 0);
  std::memcpy(buf.data(), salt, saltSize);
  if (!password.empty()) std::memcpy(buf.data() + saltSize, password.data(), password.size());
  uint8_t *const counter = buf.data() + buf.size() - kCounterSize;

  core::Sha256 sha;
  const uint64_t rounds = uint64_t{1} << std::min(costPower, kCostCap);
  for (uint64_t round = 0; round < rounds; ++round) {
    sha.Update(buf.data(), buf.size());
    for (size_t i = 0; i < kCounterSize && ++counter[i] == 0; ++i) {
    }
  }
  sha.Final(key);
}

uint64_t DerivedKey::DerivationCount() { return derivations.load(std::memory_order_relaxed); }

} // namespace selvane::NCrypto::N7z
