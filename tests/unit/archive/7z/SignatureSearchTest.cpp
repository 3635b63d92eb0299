// Finding the signature header: at the start, after a prefix, within a limit,
// past false candidates.
#include <gtest/gtest.h>

#include "ReaderTestUtil.h"
#include "TestArchive.h"

using namespace selvane;
using namespace selvane::test;

namespace {

// One file is enough here: the tests check where the archive starts and how many items load, and
// cut or shift these bytes freely.
std::string SmallArchive() {
  SevenZipWriter w;
  w.AddFile(u"a.txt", "hello");
  return w.Build();
}

// Junk full of '7' and even signature bytes, none a valid header.
std::string Junk(size_t size) {
  std::string junk(size, '7');
  for (size_t i = 0; i < size; i++)
    if (i % 5 == 0) junk[i] = static_cast<char>(i * 31);
  // Replacing six bytes by six keeps the length, which the tests use as the archive's offset. The
  // bound leaves more than 32 bytes after each planted signature, so a size of 100 gets one at 0
  // and a size of 32 gets none.
  for (size_t i = 0; i + 40 < size; i += 997) junk.replace(i, 6, "7z\xBC\xAF\x27\x1C");
  return junk;
}

TEST(SignatureSearch, FindsTheArchiveAfterAnyPrefix) {
  const std::string archive = SmallArchive();
  for (size_t offset : {size_t(0), size_t(1), size_t(31), size_t(32), size_t(100), size_t(32735), size_t(32736),
                        size_t(32737), size_t(32768), size_t(70001)}) {
    for (uint32_t maxRead : {UINT32_MAX, 7u}) {
      LoadResult r = LoadArchive(Junk(offset) + archive, nullptr, maxRead);
      ASSERT_EQ(r.open, kOk) << offset;
      EXPECT_EQ(r.load, kOk) << offset;
      EXPECT_EQ(r.db.archiveStart, offset);
      EXPECT_EQ(r.db.NumFiles(), 1u);
    }
  }
}

TEST(SignatureSearch, LimitIsInclusive) {
  const std::string archive = SmallArchive();
  for (uint64_t limit : {uint64_t(1), uint64_t(100), uint64_t(32736), uint64_t(0x800000)}) {
    // With a limit of 100, an archive starting at offset 100 is found and one starting at 101
    // gives kFalse.
    const std::string at = Junk(static_cast<size_t>(limit)) + archive;
    EXPECT_EQ(LoadArchive(at, &limit).open, kOk) << limit;
    const std::string past = Junk(static_cast<size_t>(limit) + 1) + archive;
    EXPECT_EQ(LoadArchive(past, &limit).open, kFalse) << limit;
  }
  const uint64_t zero = 0;
  EXPECT_EQ(LoadArchive(archive, &zero).open, kOk);
  // A limit of zero still tries offset 0, but a single byte in front puts the archive out of
  // reach.
  EXPECT_EQ(LoadArchive("x" + archive, &zero).open, kFalse);
}

TEST(SignatureSearch, CandidateWithWrongCrcIsSkipped) {
  const std::string archive = SmallArchive();
  std::string fake = archive.substr(0, 32);
  // The six signature bytes stay intact, so this candidate can only be turned down by its
  // checksum.
  fake[8] ^= 1; // start-header CRC
  LoadResult r = LoadArchive("ab" + fake + "cd" + archive);
  ASSERT_EQ(r.open, kOk);
  // 2 bytes of "ab", 32 of the false header and 2 of "cd" come first.
  EXPECT_EQ(r.db.archiveStart, 36u);
  EXPECT_EQ(r.load, kOk);
}

TEST(SignatureSearch, NothingFound) {
  EXPECT_EQ(LoadArchive("").open, kFalse);
  // One byte short of the 32-byte signature header.
  EXPECT_EQ(LoadArchive(SmallArchive().substr(0, 31)).open, kFalse);
  EXPECT_EQ(LoadArchive(Junk(100000)).open, kFalse);
}

TEST(SignatureSearch, BareEmptyArchiveOpensWithNoItems) {
  LoadResult r = LoadArchive(WrapHeader("", ""));
  ASSERT_EQ(r.open, kOk);
  EXPECT_EQ(r.load, kOk);
  EXPECT_TRUE(r.db.isArchive);
  EXPECT_EQ(r.db.NumFiles(), 0u);
  EXPECT_FALSE(r.db.headersError || r.db.unexpectedEnd || r.db.unsupportedFeatureError ||
               r.db.unsupportedFeatureWarning);
}

} // namespace
