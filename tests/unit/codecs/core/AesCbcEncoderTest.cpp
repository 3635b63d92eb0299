// AES CBC encryption (the build tool's direction) against OpenSSL on random
// keys, IVs and data encrypted in pieces.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <memory>
#include <random>
#include <string>

#include "codecs/core/AesCbcEncoder.h"

using namespace selvane::core;

namespace {

using Bytes = std::vector<uint8_t>;

// OpenSSL's one-call encryption is the reference for the encoder, which works in place and is fed
// the same plaintext in random pieces. Equal output shows that the chaining value carries over
// between Encrypt calls. Padding is off and the input is whole blocks, so the ciphertext is
// exactly as long as the plaintext and no final call is needed to flush anything.
Bytes OpenSslCbcEncrypt(const Bytes &key, const Bytes &iv, const Bytes &plain) {
  const EVP_CIPHER *type = key.size() == 16 ? EVP_aes_128_cbc() : key.size() == 24 ? EVP_aes_192_cbc() : EVP_aes_256_cbc();
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  EXPECT_EQ(EVP_EncryptInit_ex(ctx.get(), type, nullptr, key.data(), iv.data()), 1);
  EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
  Bytes cipher(plain.size());
  int len = 0;
  EXPECT_EQ(EVP_EncryptUpdate(ctx.get(), cipher.data(), &len, plain.data(), static_cast<int>(plain.size())), 1);
  return cipher;
}

TEST(AesCbcEncoder, MatchesOpenSslOnRandomDataEncryptedInPieces) {
  std::mt19937 rng(0xAE5);
  for (size_t keySize : {16u, 24u, 32u}) {
    // Between 1 and 300 whole blocks, as the reference allocates no room for a partial one.
    Bytes key(keySize), iv(16), plain(16 * (1 + rng() % 300));
    for (Bytes *b : {&key, &iv, &plain})
      for (uint8_t &x : *b) x = static_cast<uint8_t>(rng());
    AesCbcEncoder encoder;
    ASSERT_TRUE(encoder.SetKey(key.data(), key.size()));
    encoder.SetIv(iv.data());
    Bytes data = plain;
    for (size_t at = 0; at < data.size();) {
      // At most 20 blocks and never more than what is left; both are multiples of 16, so no piece
      // splits a block and Encrypt must take it all.
      const size_t piece = std::min(data.size() - at, 16 * (1 + rng() % 20));
      ASSERT_EQ(encoder.Encrypt(data.data() + at, piece), piece);
      at += piece;
    }
    EXPECT_EQ(data, OpenSslCbcEncrypt(key, iv, plain)) << "key size " << keySize;
  }
}

TEST(AesCbcEncoder, EncryptsOnlyWholeBlocksAndRefusesOtherKeySizes) {
  AesCbcEncoder encoder;
  // One block and 5 bytes, filled with a single value so that an untouched tail is easy to
  // recognise.
  Bytes data(21, 0x5A);
  EXPECT_EQ(encoder.Encrypt(data.data(), data.size()), 0u) << "no key yet";
  const Bytes key(32, 1), iv(16, 2);
  // A refused size does not spoil the encoder: the valid key that follows is accepted and used.
  EXPECT_FALSE(encoder.SetKey(key.data(), 20));
  ASSERT_TRUE(encoder.SetKey(key.data(), key.size()));
  encoder.SetIv(iv.data());
  EXPECT_EQ(encoder.Encrypt(data.data(), data.size()), 16u);
  EXPECT_EQ(Bytes(data.begin() + 16, data.end()), Bytes(5, 0x5A)) << "the partial tail stays";
}

} // namespace
