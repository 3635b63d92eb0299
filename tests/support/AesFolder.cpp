/*
 * Builds a 7z folder whose single AES coder holds the content encrypted but not compressed. One
 * long SHA-256 run stretches the password into a 256-bit key, which encrypts the zero-padded
 * content with AES-256-CBC. Cost, salt and IV go into the coder properties, so a reader with the
 * password can derive the same key.
 */
#include "AesFolder.h"

#include <openssl/evp.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace selvane::test {

namespace {

using DigestContext = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

std::vector<uint8_t> DeriveKey(const std::vector<uint8_t> &salt, const std::string &password, unsigned costPower) {
  std::vector<uint8_t> block = salt;
  // Each character becomes a 16-bit unit with a zero high byte, which matches UTF-16LE only for
  // ASCII.
  for (char c : password) block.insert(block.end(), {uint8_t(c), 0});
  const size_t counterAt = block.size();
  block.resize(counterAt + 8, 0);

  DigestContext sha(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  EVP_DigestInit_ex(sha.get(), EVP_sha256(), nullptr);
  for (uint64_t round = 0; round < (uint64_t{1} << costPower); ++round) {
    // The round counter is little-endian: round 258 gives 02 01 and six zero bytes.
    for (int i = 0; i < 8; ++i) block[counterAt + i] = uint8_t(round >> (8 * i));
    EVP_DigestUpdate(sha.get(), block.data(), block.size());
  }
  std::vector<uint8_t> key(32);
  EVP_DigestFinal_ex(sha.get(), key.data(), nullptr);
  return key;
}

} // namespace

SzFolder MakeAesCopyFolder(const std::string &content, const std::string &password, unsigned costPower) {
  const std::vector<uint8_t> salt = {0x5A, 0x17, 0xC3, 0x08}, iv = {1, 2, 3, 4, 5, 6, 7, 8};
  const std::vector<uint8_t> key = DeriveKey(salt, password, costPower);
  std::vector<uint8_t> fullIv = iv;
  fullIv.resize(16, 0);

  std::string plain = content;
  // 17 bytes grow to 32, while 16 stay 16 and empty content stays empty.
  plain.resize((content.size() + 15) / 16 * 16, '\0');
  std::string cipher(plain.size(), '\0');
  CipherContext aes(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  EVP_EncryptInit_ex(aes.get(), EVP_aes_256_cbc(), nullptr, key.data(), fullIv.data());
  // With padding off and whole blocks as input, the single update yields all the ciphertext.
  EVP_CIPHER_CTX_set_padding(aes.get(), 0);
  int written = 0;
  EVP_EncryptUpdate(aes.get(), reinterpret_cast<uint8_t *>(cipher.data()), &written,
                    reinterpret_cast<const uint8_t *>(plain.data()), int(plain.size()));

  // First byte: cost, and that salt and IV sizes follow; second: their sizes less one.
  std::vector<uint8_t> props = {uint8_t(costPower | 0xC0), uint8_t((salt.size() - 1) << 4 | (iv.size() - 1))};
  props.insert(props.end(), salt.begin(), salt.end());
  props.insert(props.end(), iv.begin(), iv.end());
  return MakeCoderFolder(method::kAes, props, cipher, {content});
}

} // namespace selvane::test
