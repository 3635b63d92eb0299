// The core PPMd decoder against streams written by other implementations: a
// real archive from another 7z writer, and archives bsdtar writes at test time.
#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Ppmd7TestData.h"
#include "TestPaths.h"
#include "codecs/core/Ppmd7Decoder.h"

using namespace selvane;
using namespace selvane::test;

namespace {

std::string Sha256Hex(const std::string &data) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char *>(data.data()), data.size(), digest);
  std::string hex;
  char buf[3];
  for (unsigned char b : digest) {
    std::snprintf(buf, sizeof(buf), "%02x", b);
    hex += buf;
  }
  return hex;
}

uint64_t ReadLe64(const std::string &s, size_t at) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; i--) v = (v << 8) | static_cast<uint8_t>(s[at + i]);
  return v;
}

TEST(Ppmd7Reference, DecodesThePpmdFixtureOfAnother7zWriter) {
  const std::string archive = ReadFileBytes(FixturesDir() / "archives" / "ppmd.7z");
  // Read once from the archive's plain (not encoded) header: one folder with
  // one coder 03 04 01 whose properties are 06 00 00 00 01 (order 6, memory
  // 16 MiB), one packed stream of 10280 bytes at offset 32 (right after the
  // signature header), unpack size 102400.
  const size_t packOffset = 32, packSize = 10280, unpackSize = 102400;
  const unsigned order = 6;
  const uint32_t memory = 1u << 24;
  ASSERT_GE(archive.size(), packOffset + packSize);
  const std::string stream = archive.substr(packOffset, packSize);

  const Ppmd7DecodeResult r = Ppmd7DecodeAll(stream, order, memory, unpackSize);
  EXPECT_EQ(r.status, core::kStatusOk);
  EXPECT_EQ(r.endSymbol, 0);
  EXPECT_TRUE(r.finishedOk);
  EXPECT_EQ(Sha256Hex(r.output), "e587c5d5bdacd7376e5bccbbbd22cd971f4e51cee60a0ffc9737a596d3792136");
}

// bsdtar writes a single-file archive as one PPMd folder whose packed stream
// starts right after the 32-byte signature header and ends where the header
// begins (the next-header offset at bytes 12..19). Its coder properties are
// always order 6 and 16 MiB, read once from such an archive: 06 00 00 00 01.
std::string PackedStreamOfBsdtarArchive(const std::string &content, const ScratchDir &dir) {
  WriteFileBytes(dir / "data.bin", content);
  const std::string command = "cd '" + dir.path().string() +
                              "' && bsdtar --format 7zip --options 7zip:compression=ppmd -cf a.7z data.bin";
  if (std::system(command.c_str()) != 0) return {};
  const std::string archive = ReadFileBytes(dir / "a.7z");
  if (archive.size() < 32) return {};
  const uint64_t packSize = ReadLe64(archive, 12);
  if (packSize > archive.size() - 32) return {};
  return archive.substr(32, static_cast<size_t>(packSize));
}

TEST(Ppmd7Reference, DecodesWhatBsdtarWritesIncludingModelRestarts) {
  if (std::system("bsdtar --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "bsdtar is not installed";
  // 2 MiB of random bytes exhaust the units of a 16 MiB order-6 model: free
  // blocks get glued several times before the model restarts, so this checks
  // that our memory manager runs out exactly where bsdtar's does. The text
  // sample crosses many output blocks.
  const std::string samples[] = {
      MakeSample(SampleKind::Text, 300001, 5),
      MakeSample(SampleKind::Random, 2 * (1u << 20), 6),
  };
  for (const std::string &content : samples) {
    ScratchDir dir("ppmd");
    const std::string stream = PackedStreamOfBsdtarArchive(content, dir);
    ASSERT_FALSE(stream.empty()) << "bsdtar did not write an archive";
    const Ppmd7DecodeResult r = Ppmd7DecodeAll(stream, 6, 1u << 24, content.size());
    EXPECT_EQ(r.status, core::kStatusOk);
    ASSERT_EQ(r.output.size(), content.size());
    EXPECT_TRUE(r.output == content) << "decoded bytes differ";
  }
}

} // namespace
