/*
 * Encrypts a folder's first packed stream with AES-256-CBC and adds the 7zAES coder that undoes
 * it. The key is derived from the same salt and cost that go into the coder's properties beside
 * the IV, so a reader needs only the password. Salt and IV are constants, which makes the output
 * repeatable.
 */
#include "EncryptedFolder.h"

#include <openssl/evp.h>

#include <vector>

namespace selvane::test {

namespace {

// SHA-256 over 2^cost rounds of salt, UTF-16LE password and round counter.
std::vector<uint8_t> DeriveKey(const std::vector<uint8_t> &salt, const std::string &password, unsigned cost) {
  std::vector<uint8_t> block = salt;
  // Correct for ASCII passwords only, as each byte becomes one UTF-16 unit with a zero high byte.
  for (char c : password) block.insert(block.end(), {uint8_t(c), 0});
  block.resize(block.size() + 8, 0);
  EVP_MD_CTX *ctx = EVP_MD_CTX_new();
  EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr);
  for (uint64_t round = 0; round < (uint64_t{1} << cost); round++) {
    // The counter is little-endian and rewritten in place; one digest runs on through all rounds,
    // 64 of them for cost 6.
    for (int i = 0; i < 8; i++) block[block.size() - 8 + i] = uint8_t(round >> (8 * i));
    EVP_DigestUpdate(ctx, block.data(), block.size());
  }
  std::vector<uint8_t> key(32);
  unsigned len = 0;
  EVP_DigestFinal_ex(ctx, key.data(), &len);
  EVP_MD_CTX_free(ctx);
  return key;
}

} // namespace

SzFolder EncryptFolder(SzFolder folder, const std::string &password, unsigned cost) {
  const std::vector<uint8_t> salt = {0x3C, 0x91, 0x07, 0xE2};
  const std::vector<uint8_t> iv = {0xA0, 0xB1, 0xC2, 0xD3, 0xE4, 0xF5, 0x06, 0x17,
                                   0x28, 0x39, 0x4A, 0x5B, 0x6C, 0x7D, 0x8E, 0x9F};
  // The low six bits hold the cost and 0xC0 marks salt and IV as present: cost 6 gives C6, and the
  // sizes 4 and 16 give 3F.
  std::vector<uint8_t> props = {uint8_t(cost | 0xC0), uint8_t((salt.size() - 1) << 4 | (iv.size() - 1))};
  props.insert(props.end(), salt.begin(), salt.end());
  props.insert(props.end(), iv.begin(), iv.end());

  std::string plain = folder.packed[0];
  // Taken before the zero padding, so 20 bytes are encrypted as 32 but recorded as 20.
  const uint64_t plainSize = plain.size();
  plain.resize((plain.size() + 15) / 16 * 16, '\0');
  std::string cipher(plain.size(), '\0');
  const std::vector<uint8_t> key = DeriveKey(salt, password, cost);
  EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
  EVP_EncryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key.data(), iv.data());
  // The input is whole blocks, so without padding the single update call writes all of the cipher
  // text.
  EVP_CIPHER_CTX_set_padding(ctx, 0);
  int n = 0;
  EVP_EncryptUpdate(ctx, reinterpret_cast<uint8_t *>(&cipher[0]), &n, reinterpret_cast<const uint8_t *>(plain.data()),
                    int(plain.size()));
  EVP_CIPHER_CTX_free(ctx);

  folder.packed[0] = std::move(cipher);
  folder.coders.push_back({method::kAes, props, 1, plainSize});
  folder.bonds = {{0, 1}};
  return folder;
}

} // namespace selvane::test
