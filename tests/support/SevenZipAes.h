// The 7zAES method computed independently with OpenSSL, for making
// encrypted test data: the key rule, AES-256-CBC encryption and the coder
// properties.
#pragma once
#include <cstdint>
#include <vector>

namespace selvane::test {

using AesBytes = std::vector<uint8_t>;

// The key for a password (UTF-16LE bytes) under the cost and salt: SHA-256
// over 2^cost rounds of salt, password and round counter, or with cost 0x3F
// salt and password themselves, cut or padded to 32 bytes.
AesBytes SevenZipAesKey(unsigned cost, const AesBytes &salt, const AesBytes &password);

// AES-256-CBC without padding; `plain` is a whole number of blocks.
AesBytes Aes256CbcEncrypt(const AesBytes &plain, const AesBytes &key, const AesBytes &iv16);

// The coder properties: cost byte with the salt and IV size bits, then the
// size byte (unless both are empty), salt and IV.
AesBytes SevenZipAesProps(unsigned cost, const AesBytes &salt, const AesBytes &iv);

} // namespace selvane::test
