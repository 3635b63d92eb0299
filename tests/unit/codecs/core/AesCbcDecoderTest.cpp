// AES CBC decryption, portable and AES-NI paths, against the FIPS-197 example
// vectors and OpenSSL on random keys, IVs and data split at random points.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <memory>
#include <random>
#include <string>

#include "codecs/core/AesCbcDecoder.h"

using namespace selvane::core;

namespace {

using Bytes = std::vector<uint8_t>;

// Decrypts known and random ciphertext in place and compares the bytes with published vectors or
// with OpenSSL's result. The fixture runs each of its tests on the portable and the hardware path,
// so both must give identical output. Within a test the order is SetKey, SetIv, then one or more
// Decrypt calls, which pass the chaining value along inside the decoder. The two plain tests at
// the end cover the state before a key is set and the path chosen by default.
Bytes FromHex(const std::string &hex) {
  Bytes out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

// The generator is taken by reference so that successive calls continue one sequence. The tests
// use fixed seeds, so a failure repeats with the same data.
Bytes RandomBytes(std::mt19937 &rng, size_t n) {
  Bytes b(n);
  for (uint8_t &x : b) x = static_cast<uint8_t>(rng());
  return b;
}

Bytes OpenSslCbcDecrypt(const Bytes &key, const Bytes &iv, const Bytes &cipher) {
  // Sizes other than 16 and 24 fall through to AES-256, so callers must pass one of the three
  // valid lengths.
  const EVP_CIPHER *type = key.size() == 16 ? EVP_aes_128_cbc() : key.size() == 24 ? EVP_aes_192_cbc() : EVP_aes_256_cbc();
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  EXPECT_EQ(EVP_DecryptInit_ex(ctx.get(), type, nullptr, key.data(), iv.data()), 1);
  // With padding on, the final call would check and strip padding bytes, which random data does
  // not have. With it off, the input must be whole blocks.
  EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
  // One spare block, as OpenSSL may need room beyond the input length while decrypting; the resize
  // below trims it.
  Bytes plain(cipher.size() + 16);
  int len = 0, tail = 0;
  EXPECT_EQ(EVP_DecryptUpdate(ctx.get(), plain.data(), &len, cipher.data(), static_cast<int>(cipher.size())), 1);
  EXPECT_EQ(EVP_DecryptFinal_ex(ctx.get(), plain.data() + len, &tail), 1);
  plain.resize(static_cast<size_t>(len + tail));
  return plain;
}

// Each test runs once per block path; the hardware one is skipped on a
// processor without AES instructions.
class AesPaths : public ::testing::TestWithParam<AesPath> {
protected:
  void SetUp() override {
    // The skip returns from SetUp and keeps the test body from running, so the checks below only
    // see a path that this processor has.
    if (GetParam() == AesPath::kHardware && !AesHardwareAvailable()) GTEST_SKIP() << "no AES instructions";
    ASSERT_TRUE(decoder_.UsePath(GetParam()));
    // Confirms that the path asked for is really in use; otherwise both runs could exercise the
    // same code.
    ASSERT_EQ(decoder_.UsesHardware(), GetParam() == AesPath::kHardware);
  }
  AesCbcDecoder decoder_;
};

TEST_P(AesPaths, DecryptsTheFips197ExampleVectors) {
  struct Vector { const char *key, *cipher; } vectors[] = {
      {"000102030405060708090a0b0c0d0e0f", "69c4e0d86a7b0430d8cdb78070b4c55a"},
      {"000102030405060708090a0b0c0d0e0f1011121314151617", "dda97ca4864cdfe06eaf70a0ec0d7191"},
      {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "8ea2b7ca516745bfeafc49904b496089"},
  };
  // The vectors are for single blocks without chaining. CBC XORs the first decrypted block with
  // the IV, so a zero IV leaves the bare block result.
  const Bytes zeroIv(16, 0);
  for (const Vector &v : vectors) {
    const Bytes key = FromHex(v.key);
    Bytes block = FromHex(v.cipher);
    ASSERT_TRUE(decoder_.SetKey(key.data(), key.size()));
    decoder_.SetIv(zeroIv.data());
    EXPECT_EQ(decoder_.Decrypt(block.data(), block.size()), 16u);
    EXPECT_EQ(block, FromHex("00112233445566778899aabbccddeeff")) << v.key;
  }
}

TEST_P(AesPaths, MatchesOpenSslOnRandomDataDecryptedInPieces) {
  std::mt19937 rng(1234);
  for (size_t keySize : {16, 24, 32}) {
    for (size_t blocks : {1, 2, 3, 4, 5, 7, 8, 9, 63, 1000}) {
      const Bytes key = RandomBytes(rng, keySize), iv = RandomBytes(rng, 16);
      const Bytes cipher = RandomBytes(rng, blocks * 16);
      // Decrypt overwrites its input, so the ciphertext is kept apart for OpenSSL.
      Bytes data = cipher;
      ASSERT_TRUE(decoder_.SetKey(key.data(), key.size()));
      decoder_.SetIv(iv.data());
      // The chaining value carries from piece to piece.
      for (size_t done = 0; done < data.size();) {
        // One to six blocks, cut to what is left. Both values are multiples of 16, so each piece
        // is too: with 112 bytes, a draw of 80 leaves 32, and a next draw of 96 is cut to 32.
        const size_t piece = std::min<size_t>(16 * (1 + rng() % 6), data.size() - done);
        ASSERT_EQ(decoder_.Decrypt(data.data() + done, piece), piece);
        done += piece;
      }
      ASSERT_EQ(data, OpenSslCbcDecrypt(key, iv, cipher)) << "key " << keySize << ", blocks " << blocks;
    }
  }
}

TEST_P(AesPaths, DecryptsOnlyWholeBlocksAndLeavesThePartialTail) {
  std::mt19937 rng(99);
  // 37 bytes are two blocks and a tail of 5.
  const Bytes key = RandomBytes(rng, 32), iv = RandomBytes(rng, 16), cipher = RandomBytes(rng, 37);
  Bytes data = cipher;
  ASSERT_TRUE(decoder_.SetKey(key.data(), key.size()));
  decoder_.SetIv(iv.data());
  // Less than a block must change neither the data nor the chaining value, or the next call would
  // not match OpenSSL.
  EXPECT_EQ(decoder_.Decrypt(data.data(), 15), 0u);
  EXPECT_EQ(decoder_.Decrypt(data.data(), data.size()), 32u);
  const Bytes expected = OpenSslCbcDecrypt(key, iv, Bytes(cipher.begin(), cipher.begin() + 32));
  EXPECT_EQ(Bytes(data.begin(), data.begin() + 32), expected);
  // The tail still holds ciphertext, so a caller can complete the block and pass it in later.
  EXPECT_EQ(Bytes(data.begin() + 32, data.end()), Bytes(cipher.begin() + 32, cipher.end()));
}

INSTANTIATE_TEST_SUITE_P(Core, AesPaths, ::testing::Values(AesPath::kPortable, AesPath::kHardware),
                         [](const ::testing::TestParamInfo<AesPath> &info) {
                           // The returned text ends the test name, so it must be unique and free
                           // of spaces or punctuation.
                           return std::string(info.param == AesPath::kPortable ? "Portable" : "Hardware");
                         });

TEST(AesCbcDecoder, RefusesOtherKeySizesAndDecryptsNothingWithoutAKey) {
  AesCbcDecoder decoder;
  uint8_t buffer[32] = {1, 2, 3};
  const Bytes before(buffer, buffer + 32);
  EXPECT_FALSE(decoder.HasKey());
  EXPECT_EQ(decoder.Decrypt(buffer, sizeof(buffer)), 0u);
  EXPECT_EQ(Bytes(buffer, buffer + 32), before);
  // Neighbours of the valid lengths are included (15, 17, 31, 33), and none of the refusals may
  // leave a key behind.
  for (size_t size : {0, 8, 15, 17, 20, 31, 33, 64}) EXPECT_FALSE(decoder.SetKey(buffer, size)) << size;
  EXPECT_FALSE(decoder.HasKey());
}

TEST(AesCbcDecoder, FastestPathIsTheHardwareOneWhenPresent) {
  AesCbcDecoder decoder;
  EXPECT_EQ(decoder.UsesHardware(), AesHardwareAvailable());
  // UsePath reports whether the path could be selected, so asking for hardware returns false on a
  // processor without it.
  EXPECT_EQ(decoder.UsePath(AesPath::kHardware), AesHardwareAvailable());
}

} // namespace
