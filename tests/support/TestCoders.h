// Test-only coders, added to the process-wide codec table so that folders
// can be decoded through the registry before (and besides) the real coders:
// a XOR filter, a password filter, a coder that checks a magic prefix, one
// that fails after some bytes, a two-input concatenating coder, a probe that
// records the settings it receives, and an LZMA decoder on liblzma that
// serves the LZMA ID only while the built-in row has no decoder of its own.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "base/Text.h"

namespace selvane::test {

namespace testmethod {
// XOR with the one property byte (other property sizes: E_INVALIDARG). Filter.
constexpr uint64_t kXor = 0x7F0001;
// XOR with the password's bytes in turn. Filter with ICryptoSetPassword.
constexpr uint64_t kCipher = 0x7F0002;
// Input must start with kCheckedMagic (S_FALSE before any output otherwise);
// the rest is copied.
constexpr uint64_t kChecked = 0x7F0003;
// Copies as many bytes as its 4-byte little-endian property says, then S_FALSE.
constexpr uint64_t kFailAfter = 0x7F0004;
// Two inputs: writes all of input 0, then all of input 1.
constexpr uint64_t kConcat2 = 0x7F0005;
// Copies like Copy and records what the decoder set on it.
constexpr uint64_t kProbe = 0x7F0006;
} // namespace testmethod

inline const std::string kCheckedMagic = "TST1";

// The method ID as a folder stores it (most significant byte first).
std::vector<uint8_t> IdBytes(uint64_t id);

// What probes were told, in the order the calls came.
struct ProbeCalls {
  int created = 0;
  std::vector<std::string> calls;  // "threads N", "memlimit N", "props HEX", "finish N"
};
ProbeCalls &Probes();

// Adds the test coders to the process-wide table (once per process).
void RegisterTestCoders();

// What the cipher makes of `data` with `password` (its own inverse).
std::string CipherBytes(const std::string &data, const UString &password);
std::string XorBytes(const std::string &data, uint8_t key);

} // namespace selvane::test
