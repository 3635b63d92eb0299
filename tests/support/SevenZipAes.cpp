/*
 * Derives a key from password and salt, encrypts with it and packs the matching coder properties.
 * Cost, salt and IV must be the same in the key, the encryption and the properties, or the data
 * cannot be decrypted.
 */
#include "SevenZipAes.h"

#include <openssl/evp.h>

#include <algorithm>
#include <memory>

namespace selvane::test {

AesBytes SevenZipAesKey(unsigned cost, const AesBytes &salt, const AesBytes &password) {
  AesBytes key(32, 0);
  // This cost means no hashing: salt and password are joined, then cut or zero-filled to 32 bytes.
  if (cost == 0x3F) {
    AesBytes material = salt;
    material.insert(material.end(), password.begin(), password.end());
    std::copy_n(material.begin(), std::min<size_t>(32, material.size()), key.begin());
    return key;
  }
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr);
  AesBytes block = salt;
  block.insert(block.end(), password.begin(), password.end());
  block.resize(block.size() + 8, 0);
  for (uint64_t round = 0; round < (uint64_t{1} << cost); ++round) {
    // The last eight bytes hold the round number, little-endian. Cost 3 feeds eight such blocks
    // into one digest.
    for (int i = 0; i < 8; ++i) block[block.size() - 8 + i] = static_cast<uint8_t>(round >> (8 * i));
    EVP_DigestUpdate(ctx.get(), block.data(), block.size());
  }
  unsigned len = 0;
  EVP_DigestFinal_ex(ctx.get(), key.data(), &len);
  return key;
}

AesBytes Aes256CbcEncrypt(const AesBytes &plain, const AesBytes &key, const AesBytes &iv16) {
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key.data(), iv16.data());
  // Without padding, the plain text must be a multiple of 16 bytes.
  EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
  AesBytes out(plain.size() + 16);
  int n = 0, tail = 0;
  EVP_EncryptUpdate(ctx.get(), out.data(), &n, plain.data(), static_cast<int>(plain.size()));
  EVP_EncryptFinal_ex(ctx.get(), out.data() + n, &tail);
  out.resize(static_cast<size_t>(n + tail));
  return out;
}

AesBytes SevenZipAesProps(unsigned cost, const AesBytes &salt, const AesBytes &iv) {
  if (salt.empty() && iv.empty()) return {static_cast<uint8_t>(cost)};
  const unsigned s = static_cast<unsigned>(salt.size()), v = static_cast<unsigned>(iv.size());
  const unsigned b0 = cost | (s > 0 ? 0x80u : 0u) | (v > 0 ? 0x40u : 0u);
  // Lengths are stored minus one, four bits each, so neither may exceed 16: salt 8 and IV 16 give
  // 0x7F.
  const unsigned b1 = ((s > 0 ? s - 1 : 0) << 4) | (v > 0 ? v - 1 : 0);
  AesBytes p = {static_cast<uint8_t>(b0), static_cast<uint8_t>(b1)};
  p.insert(p.end(), salt.begin(), salt.end());
  p.insert(p.end(), iv.begin(), iv.end());
  return p;
}

} // namespace selvane::test
