// SHA-256 against the FIPS 180-4 examples and OpenSSL on random messages
// delivered in random pieces.
#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <random>
#include <string>

#include "codecs/core/Sha256.h"

using namespace selvane::core;

namespace {

// The high nibble goes first, so the byte 0xBA becomes "ba".
std::string Hex(const uint8_t *p, size_t n) {
  static const char kDigits[] = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s += kDigits[p[i] >> 4];
    s += kDigits[p[i] & 15];
  }
  return s;
}

// Final changes the object, so a second call without an Update in between returns the digest of an
// empty message, not the same digest again.
std::string Digest(Sha256 &sha) {
  uint8_t digest[Sha256::kDigestSize];
  sha.Final(digest);
  return Hex(digest, sizeof(digest));
}

TEST(Sha256, MatchesTheFipsExamples) {
  Sha256 sha;
  sha.Update("abc", 3);
  EXPECT_EQ(Digest(sha), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");

  // Final starts a new message, so the same object goes on.
  const std::string twoBlocks = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
  sha.Update(twoBlocks.data(), twoBlocks.size());
  EXPECT_EQ(Digest(sha), "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");

  const std::string thousand(1000, 'a');
  // A million bytes in all. As 1000 is 15 * 64 + 40, the pieces end at varying places inside the
  // 64-byte blocks.
  for (int i = 0; i < 1000; ++i) sha.Update(thousand.data(), thousand.size());
  EXPECT_EQ(Digest(sha), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");

  // Nothing was added since the last Final, so this is the digest of the empty message.
  EXPECT_EQ(Digest(sha), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(Sha256, MatchesOpenSslOnRandomMessagesSplitAtRandom) {
  std::mt19937 rng(7);
  // One object hashes every length, so state left over from one message would spoil the next
  // digest.
  Sha256 sha;
  // Lengths around the padding boundaries (55/56 and 64 bytes) and beyond.
  for (size_t length : {1, 55, 56, 57, 63, 64, 65, 119, 120, 127, 128, 129, 1000, 65537}) {
    std::vector<uint8_t> message(length);
    for (uint8_t &b : message) b = static_cast<uint8_t>(rng());
    for (size_t done = 0; done < length;) {
      // A third of the draws give 0 to 3 bytes, the others 0 to 199, capped at what is left: with
      // 5 bytes to go, a draw of 120 becomes 5. A piece of 0 calls Update with no data and the
      // loop just draws again.
      const size_t piece = std::min<size_t>(rng() % 3 == 0 ? rng() % 4 : rng() % 200, length - done);
      sha.Update(message.data() + done, piece);
      done += piece;
    }
    uint8_t expected[SHA256_DIGEST_LENGTH];
    SHA256(message.data(), message.size(), expected);
    EXPECT_EQ(Digest(sha), Hex(expected, sizeof(expected))) << "length " << length;
  }
}

} // namespace
