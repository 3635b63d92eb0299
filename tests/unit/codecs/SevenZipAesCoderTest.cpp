// 7zAES through the registry's filter coder: data encrypted with OpenSSL
// under a key derived independently (OpenSSL's SHA-256) is decrypted for
// every property form; malformed properties, a wrong password, the AES
// filter's own contract, and the key caches (a key is derived once per
// process for the same inputs, also by coders racing on threads).
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "CoderRuns.h"
#include "SevenZipAes.h"
#include "codecs/AesCbcCoder.h"
#include "codecs/CodecTable.h"
#include "codecs/DerivedKey.h"

using namespace selvane;
using namespace selvane::test;
using NCrypto::N7z::DerivedKey;

namespace {

// Each test builds ciphertext with the OpenSSL helpers, then feeds it to a coder made by method ID
// and compares the output with the plaintext. AesCoder holds that coder together with its property
// and password interfaces, and a test calls Set before Run so that both inputs are in place. The
// cache tests read the process-wide derivation count before the coder starts and look only at the
// difference, with salts from FreshSalt so that earlier tests cannot have filled the cache. The
// last test drives the AES filter directly, without key derivation.
constexpr uint64_t kAesId = 0x06F10701;

// Widens ASCII only: a zero high byte follows each character, so "pw" becomes 70 00 77 00. A
// character outside ASCII would come out wrong.
Bytes Utf16Le(const std::string &ascii) {
  Bytes out;
  for (char c : ascii) {
    out.push_back(static_cast<uint8_t>(c));
    out.push_back(0);
  }
  return out;
}

struct AesCoder {
  AesCoder() {
    // The checks here are EXPECT because ASSERT returns from the function, which a constructor
    // does not allow.
    EXPECT_EQ(CreateMethodCoder(kAesId, false, created), kOk);
    EXPECT_TRUE(created.isFilter);
    EXPECT_EQ(created.coder.QueryInterface(props), kOk);
    EXPECT_EQ(created.coder.QueryInterface(password), kOk);
  }
  // Properties go first, and RINOK returns on their failure, so after refused properties the
  // password is not set at all.
  HRESULT Set(const Bytes &p, const Bytes &pw) {
    RINOK(props->SetDecoderProperties2(p.data(), static_cast<uint32_t>(p.size())));
    return password->CryptoSetPassword(pw.data(), static_cast<uint32_t>(pw.size()));
  }
  CoderRun Run(const Bytes &input) { return RunCoder(created.coder.get(), input, RunOptions{}); }

  MethodCoder created;
  CMyComPtr<ICompressSetDecoderProperties2> props;
  CMyComPtr<ICryptoSetPassword> password;
};

// A salt no other test uses, so the process-wide cache has not seen it.
Bytes FreshSalt() {
  static std::atomic<uint32_t> next{1};
  // The atomic increment gives each caller its own number, even across threads. Only the low 16
  // bits reach the salt, so values repeat after 65536 calls; call 258 gives the bytes 02 01.
  const uint32_t n = next++;
  return {0x5A, 0x17, static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), 0xC3, 0x99, 0x01, 0x7E};
}

} // namespace

TEST(SevenZipAesCoder, DecryptsEveryPropertyForm) {
  // A whole number of blocks (80016 bytes), since CBC is used here without padding and a partial
  // block would not decrypt.
  const Bytes plain = PatternBytes(16 * 5000 + 16, 4);
  Bytes salt16(16), iv1 = {0xAB}, iv16(16), salt4 = {9, 8, 7, 6};
  for (int i = 0; i < 16; ++i) {
    salt16[i] = static_cast<uint8_t>(0xF0 - i);
    iv16[i] = static_cast<uint8_t>(i * 7 + 1);
  }
  struct Case {
    const char *name;
    unsigned cost;
    Bytes salt, iv;
    std::string password;
    // When set, the coder gets an empty property block, which must act like cost 0 with no salt
    // and a zero IV.
    bool omitProps = false;
  };
  // The cost is a power of two: 0 means one round and 19 means 524288. Cost 0x3F does no hashing;
  // its 20 characters become 40 password bytes, more than the 32-byte key can hold.
  const Case cases[] = {
      {"one byte, one hashing round", 0, {}, {}, "pw"},
      {"omitted properties", 0, {}, {}, "secret", true},
      {"cost 19, no salt, zero IV", 19, {}, {}, "password"},
      {"16-byte salt and a 1-byte IV", 6, salt16, iv1, "Zz"},
      {"no salt and a 16-byte IV", 5, {}, iv16, "a longer password than most"},
      {"no-hash form with a 40-byte password", 0x3F, salt4, iv16, "0123456789abcdefghij"},
      {"empty password", 4, salt4, iv1, ""},
  };
  for (const Case &c : cases) {
    const Bytes password = Utf16Le(c.password);
    Bytes iv = c.iv;
    // Properties may store a shorter IV, and the missing bytes count as zero: AB becomes AB
    // followed by fifteen zeros. The encrypting side has to pad the same way.
    iv.resize(16, 0);
    const Bytes encrypted = Aes256CbcEncrypt(plain, SevenZipAesKey(c.cost, c.salt, password), iv);
    AesCoder coder;
    const Bytes props = c.omitProps ? Bytes{} : SevenZipAesProps(c.cost, c.salt, c.iv);
    ASSERT_EQ(coder.Set(props, password), kOk) << c.name;
    const CoderRun run = coder.Run(encrypted);
    EXPECT_EQ(run.result, kOk) << c.name;
    EXPECT_EQ(run.output, plain) << c.name;
  }
}

TEST(SevenZipAesCoder, MalformedPropertiesAreRefused) {
  struct Case {
    Bytes props;
    HRESULT expected;
  };
  // A valid block of 19 bytes. 0xD3 has the salt bit, the IV bit and cost 19; 0xF0 holds the sizes
  // less what the bits add, so 15 + 1 salt bytes and 0 + 1 IV bytes. With the two header bytes
  // that makes 2 + 16 + 1 = 19.
  Bytes salt16AndIv1(19, 0);
  salt16AndIv1[0] = 0xD3;
  salt16AndIv1[1] = 0xF0;
  // 18 and 20 bytes: the size must match the header exactly, so neither a missing nor a surplus
  // byte is accepted.
  Bytes oneShort(salt16AndIv1.begin(), salt16AndIv1.end() - 1), oneLong = salt16AndIv1;
  oneLong.push_back(0);
  const Case cases[] = {
      {salt16AndIv1, kOk},
      {oneShort, kInvalidArg},
      {oneLong, kInvalidArg},
      {Bytes{0x13, 0x00}, kInvalidArg},  // no salt or IV bits, yet a second byte
      {Bytes{0x93}, kInvalidArg},        // salt bit without the size byte
      {Bytes{0x19}, kNotImpl},           // cost 25
      {Bytes{0x3E}, kNotImpl},
  };
  for (const Case &c : cases) {
    AesCoder coder;
    // std::hex stays in force for the size too, so a block of 19 bytes is shown as 13.
    EXPECT_EQ(coder.props->SetDecoderProperties2(c.props.data(), static_cast<uint32_t>(c.props.size())), c.expected)
        << std::hex << int{c.props[0]} << " size " << c.props.size();
  }
  // Refused cost powers are not derived later either.
  AesCoder coder;
  // The result is ignored on purpose: Set stops at the refused properties, and the run that
  // follows must report the same refusal.
  coder.Set(Bytes{0x3E}, Utf16Le("x"));
  EXPECT_EQ(coder.Run(PatternBytes(32)).result, kNotImpl);
}

TEST(SevenZipAesCoder, WrongPasswordGivesOtherBytesAndBadTailsAreBadData) {
  const Bytes plain = PatternBytes(4096, 8);
  const Bytes salt = FreshSalt();
  const Bytes encrypted = Aes256CbcEncrypt(plain, SevenZipAesKey(3, salt, Utf16Le("right")), Bytes(16, 0));
  AesCoder coder;
  ASSERT_EQ(coder.Set(SevenZipAesProps(3, salt, {}), Utf16Le("wrong")), kOk);
  const CoderRun wrong = coder.Run(encrypted);
  // CBC carries no integrity check, so a wrong key still turns every whole block into some output
  // of the same length.
  EXPECT_EQ(wrong.result, kOk);  // only the caller's checks can tell
  EXPECT_EQ(wrong.output.size(), plain.size());
  EXPECT_NE(wrong.output, plain);

  // The same coder is set up again, so the new password must replace the old one and its key.
  ASSERT_EQ(coder.Set(SevenZipAesProps(3, salt, {}), Utf16Le("right")), kOk);
  const CoderRun ragged = coder.Run(Prefix(encrypted, 20));  // a block and 4 bytes
  EXPECT_EQ(ragged.result, kFalse);
  // A CBC block depends only on its own ciphertext and the block before it (or the IV), so the
  // first 16 bytes are right even though the stream ends in a fragment.
  EXPECT_EQ(ragged.output, Prefix(plain, 16));
}

TEST(SevenZipAesCoder, KeysAreDerivedOncePerInputsAcrossDecodersAndFolders) {
  const Bytes salt = FreshSalt();
  const Bytes props = SevenZipAesProps(8, salt, {});
  const Bytes encrypted = Aes256CbcEncrypt(PatternBytes(64), SevenZipAesKey(8, salt, Utf16Le("pw")), Bytes(16, 0));
  // Read after the expected ciphertext is made, so that only the coders' work is counted.
  const uint64_t start = DerivedKey::DerivationCount();

  AesCoder first;
  ASSERT_EQ(first.Set(props, Utf16Le("pw")), kOk);
  EXPECT_EQ(first.Run(encrypted).output, PatternBytes(64));
  EXPECT_EQ(DerivedKey::DerivationCount(), start + 1);
  first.Set(props, Utf16Le("pw"));  // the next folder, same decoder
  first.Run(encrypted);
  AesCoder second;  // another decoder with its own, empty cache
  second.Set(props, Utf16Le("pw"));
  EXPECT_EQ(second.Run(encrypted).output, PatternBytes(64));
  EXPECT_EQ(DerivedKey::DerivationCount(), start + 1);

  // Salt and cost are unchanged, so this shows that the password is part of what identifies a
  // cached key.
  second.Set(props, Utf16Le("other"));
  second.Run(encrypted);
  EXPECT_EQ(DerivedKey::DerivationCount(), start + 2);
}

TEST(SevenZipAesCoder, CodersStartingTogetherDeriveASharedKeyOnce) {
  const Bytes salt = FreshSalt();
  const Bytes plain = PatternBytes(1024, 2);
  const Bytes encrypted = Aes256CbcEncrypt(plain, SevenZipAesKey(12, salt, Utf16Le("together")), Bytes(16, 0));
  const uint64_t start = DerivedKey::DerivationCount();
  // Each coder is set up on this thread first; only the runs overlap. Cost 12 means 4096 rounds
  // for the one shared derivation.
  std::vector<AesCoder> coders(4);
  for (AesCoder &c : coders) ASSERT_EQ(c.Set(SevenZipAesProps(12, salt, {}), Utf16Le("together")), kOk);
  // Sized before the threads start, so each thread writes its own element and the vector never
  // reallocates under them.
  std::vector<CoderRun> runs(coders.size());
  std::vector<std::thread> threads;
  // The index is captured by value because the loop changes it while threads are already running.
  for (size_t i = 0; i < coders.size(); ++i) threads.emplace_back([&, i] { runs[i] = coders[i].Run(encrypted); });
  for (std::thread &t : threads) t.join();
  for (const CoderRun &run : runs) EXPECT_EQ(run.output, plain);
  EXPECT_EQ(DerivedKey::DerivationCount(), start + 1);
}

TEST(AesCbcCoder, KeyIvAndBlockContract) {
  // The argument fixes the key size in bytes; zero, used further down, leaves it open to the AES
  // sizes.
  auto aes = MakeObject<NCrypto::CAesCbcDecoder>(32);
  uint8_t block[32] = {};
  EXPECT_EQ(aes->Init(), kFail);  // no key yet
  // Zero means that nothing was converted, as no key is set.
  EXPECT_EQ(aes->Filter(block, 32), 0u);
  const Bytes key16(16, 1), key32(32, 2), iv15(15, 0), iv16(16, 0);
  EXPECT_EQ(aes->SetCipherKey(key16.data(), 16), kInvalidArg);  // the key size is fixed at 32
  EXPECT_EQ(aes->SetCipherIv(iv15.data(), 15), kInvalidArg);
  ASSERT_EQ(aes->SetCipherKey(key32.data(), 32), kOk);
  ASSERT_EQ(aes->SetCipherIv(iv16.data(), 16), kOk);
  EXPECT_EQ(aes->Init(), kOk);
  EXPECT_EQ(aes->Filter(block, 0), 0u);
  // A result larger than the size passed in converts nothing; it tells the caller to come back
  // with that many bytes. With 31 bytes the same 16 means one block done and 15 left over.
  EXPECT_EQ(aes->Filter(block, 15), 16u);  // asks for a whole block
  EXPECT_EQ(aes->Filter(block, 31), 16u);

  auto anySize = MakeObject<NCrypto::CAesCbcDecoder>(0);
  EXPECT_EQ(anySize->SetCipherKey(key16.data(), 16), kOk);
  // The buffer is large enough, so it is the length of 20 that is refused: an open key size still
  // admits only real AES key lengths.
  EXPECT_EQ(anySize->SetCipherKey(key32.data(), 20), kInvalidArg);
}
