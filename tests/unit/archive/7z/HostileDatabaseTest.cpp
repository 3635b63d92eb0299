// Damaged and hostile archives: every one ends in S_FALSE with the right
// flags, never a crash, an overflow or a huge allocation.
#include <gtest/gtest.h>

#include "AllocationLimit.h"
#include "ReaderTestUtil.h"
#include "TestArchive.h"
#include "TestPaths.h"

using namespace selvane;
using namespace selvane::test;
using namespace selvane::NArchive::N7z;

namespace {

// Names the outcome a damaged archive must have. The last value accepts either of two flags, for
// damage where both are fair answers.
enum Flag { kNotArchive, kHeaders, kUnexpectedEnd, kUnsupported, kHeadersOrUnsupported };

// No hostile header may make the reader ask for more than this at once.
constexpr size_t kAllocationCap = size_t{64} << 20;

// The limit covers the whole load. It is checked separately because a refused allocation could
// otherwise be caught by the reader and look like an ordinary failed load.
LoadResult LoadCapped(const std::string &bytes) {
  ScopedAllocationLimit cap(kAllocationCap);
  LoadResult r = LoadArchive(bytes);
  EXPECT_FALSE(cap.Exceeded());
  return r;
}

// Apart from the combined case, the expected flag must be set and the other flags clear, so an
// archive failing for an additional reason is caught. The database must also be left without files
// and folders, so nothing half-read remains visible. The file's signature part has to open
// normally; only the load may fail.
void ExpectFailure(const LoadResult &r, Flag flag, const std::string &what) {
  SCOPED_TRACE(what);
  ASSERT_EQ(r.open, kOk);
  EXPECT_EQ(r.load, kFalse);
  EXPECT_EQ(r.db.isArchive, flag != kNotArchive);
  EXPECT_EQ(r.db.unexpectedEnd, flag == kUnexpectedEnd);
  if (flag == kHeadersOrUnsupported) {
    EXPECT_TRUE(r.db.headersError || r.db.unsupportedFeatureError);
  } else {
    EXPECT_EQ(r.db.headersError, flag == kHeaders);
    EXPECT_EQ(r.db.unsupportedFeatureError, flag == kUnsupported);
  }
  EXPECT_EQ(r.db.NumFiles(), 0u);
  EXPECT_EQ(r.db.numFolders, 0u);
}

// The undamaged base for most cases: four files, two of them in one Copy folder, one empty and one
// in a folder of its own. That makes two folders and two packed streams, and the damaged counts
// and searched byte patterns below rely on it.
SevenZipWriter Small() {
  SevenZipWriter w;
  w.AddSolid({{U("a"), "alpha"}, {U("b"), "beta"}}, Method::kCopy);
  w.AddEmptyFile(U("e"));
  w.AddFile(U("c"), "gamma");
  w.items[0].mTime = 1;
  return w;
}

// Pairs a change to a fresh writer, made before the archive is built, with the flag it must lead
// to.
struct DamageCase {
  const char *what;
  std::function<void(SevenZipWriter &)> damage;
  Flag flag;
};

TEST(HostileDatabase, DamagedArchivesFailWithTheRightFlag) {
  // 2^62 is the largest header size still taken as plausible. With exactly this size the archive
  // merely ends too early; one more and it no longer counts as an archive.
  const uint64_t huge = uint64_t{1} << 62;
  // Neighbouring cases mark where one flag gives way to another. The base has four files, so
  // claiming 2 or 0x7FFFFFFF contradicts the rest of the header, while 0x80000000 exceeds the
  // supported count and is refused for that alone.
  const DamageCase cases[] = {
      {"major version 1", [](SevenZipWriter &w) { w.damage.majorVersion = 1; }, kNotArchive},
      {"negative offset", [](SevenZipWriter &w) { w.damage.nextHeaderOffset = uint64_t{1} << 63; }, kNotArchive},
      {"size above 2^62", [=](SevenZipWriter &w) { w.damage.nextHeaderSize = huge + 1; }, kNotArchive},
      {"size 0 with an offset", [](SevenZipWriter &w) { w.damage.nextHeaderSize = 0; }, kNotArchive},
      {"header past the end", [=](SevenZipWriter &w) { w.damage.nextHeaderSize = huge; }, kUnexpectedEnd},
      {"offset past the end", [](SevenZipWriter &w) { w.damage.nextHeaderOffset = 1000; }, kUnexpectedEnd},
      {"header CRC", [](SevenZipWriter &w) { w.damage.nextHeaderCrc = 0x12345678; }, kHeaders},
      {"first ID", [](SevenZipWriter &w) { w.damage.patchHeader = [](std::string &h) { h[0] = 0x02; }; }, kHeaders},
      {"file count too big", [](SevenZipWriter &w) { w.damage.numFiles = 0x7FFFFFFF; }, kHeaders},
      {"file count above limit", [](SevenZipWriter &w) { w.damage.numFiles = 0x80000000; }, kUnsupported},
      {"file count too small", [](SevenZipWriter &w) { w.damage.numFiles = 2; }, kHeaders},
      {"folder count huge", [](SevenZipWriter &w) { w.damage.numFolders = 0x7FFFFFFF; }, kHeadersOrUnsupported},
      {"pack stream count huge", [](SevenZipWriter &w) { w.damage.numPackStreams = 0x7FFFFFFF; }, kHeaders},
      {"pack stream count short", [](SevenZipWriter &w) { w.damage.numPackStreams = 1; }, kHeaders},
      {"pack position wraps", [](SevenZipWriter &w) { w.damage.packPos = UINT64_MAX - 3; }, kHeaders},
      {"pack streams past the end", [](SevenZipWriter &w) { w.damage.packPos = 1 << 20; }, kUnexpectedEnd},
      {"64 coders", [](SevenZipWriter &w) {
         SzFolder f = MakeFolder(Method::kCopy, {"x"});
         // The 65 copies of the coder are joined into one chain by the bonds {0, 1} to {63, 64}.
         f.coders.assign(65, f.coders[0]);
         for (uint32_t i = 1; i < 65; i++) f.bonds.push_back({i - 1, i});
         w.AddFolder(f);
         w.AddStreamItem(U("x"));
       }, kUnsupported},
      {"reserved coder flag bits", [](SevenZipWriter &w) {
         w.damage.patchHeader = [](std::string &h) {
           // The pattern begins with the folder section of two folders and runs into the first
           // coder. Adding a folder to the base would change the count byte and break the search.
           const size_t at = h.find(std::string("\x0B\x02\x00\x01\x01\x00", 6));
           // Stops the patch if the pattern isn't found, since the write below would otherwise go
           // out of bounds. ASSERT works here because the lambda returns nothing.
           ASSERT_NE(at, std::string::npos);
           // Offset 4 is the first coder's flag byte, after the section ID, the folder count, the
           // external byte and the coder count.
           h[at + 4] |= 0x40;
         };
       }, kUnsupported},
      {"file count differs from sub-streams", [](SevenZipWriter &w) { w.AddStreamItem(U("extra")); }, kUnsupported},
  };
  for (const DamageCase &c : cases) {
    // Damage stays in the writer, so each case starts from a new one.
    SevenZipWriter w = Small();
    c.damage(w);
    ExpectFailure(LoadCapped(w.Build()), c.flag, c.what);
  }
}

// Cuts the header at each possible length. Wherever the cut falls, the load has to fail with a
// headers or unsupported flag; which of the two depends on what the cut splits.
TEST(HostileDatabase, TruncatedHeaderAtEveryByte) {
  // Built only to learn the length; the archive in the loop is made by a fresh writer.
  const std::string plain = Small().BuildPlainHeader();
  for (size_t n = 0; n < plain.size(); n++) {
    SevenZipWriter w = Small();
    w.damage.patchHeader = [n](std::string &h) { h.resize(n); };
    const LoadResult r = LoadCapped(w.Build());
    SCOPED_TRACE(n);
    if (n == 0) { // size 0 with a non-zero offset
      EXPECT_EQ(r.load, kFalse);
      EXPECT_FALSE(r.db.isArchive);
      continue;
    }
    ASSERT_EQ(r.open, kOk);
    EXPECT_EQ(r.load, kFalse);
    EXPECT_TRUE(r.db.headersError || r.db.unsupportedFeatureError);
  }
}

// The header comes last in the file, so any shortened file that still has its 32-byte start must
// report an unexpected end, wherever the cut is. The full length is left out because it would
// load.
TEST(HostileDatabase, TruncatedFileAtEveryLength) {
  const std::string archive = Small().Build();
  for (size_t n = 0; n < archive.size(); n++) {
    const LoadResult r = LoadCapped(archive.substr(0, n));
    if (r.open != kOk) continue; // fewer than 32 bytes
    EXPECT_EQ(r.load, kFalse) << n;
    EXPECT_TRUE(r.db.unexpectedEnd) << n;
  }
}

TEST(HostileDatabase, AllDefinedVectorsForHugeFileCounts) {
  // FilesInfo of 0x7FFFFFFF files whose times claim "all defined" but carry
  // 8 bytes; no table of that many entries may be made.
  for (uint8_t id : {0x12, 0x14, 0x15, 0x18}) {
    std::string header = std::string("\x01\x05", 2) + EncodeNumber(0x7FFFFFFF);
    header += static_cast<char>(id);
    // The declared size of 10 covers the all-defined byte, the external byte and eight bytes of
    // data, which is one time value for over two billion files.
    header += EncodeNumber(10) + std::string("\x01\x00", 2) + std::string(8, '\x11');
    header += std::string("\x00\x00", 2);
    ExpectFailure(LoadCapped(WrapHeader("", header)), kHeaders, "time vector");
  }
  // Names: many files, few bytes.
  std::string names = std::string("\x01\x05", 2) + EncodeNumber(0x7FFFFFFF) + "\x11" + EncodeNumber(5) +
                      std::string("\x00" "a\x00\x00\x00", 5) + std::string("\x00\x00", 2);
  // The five bytes hold the external byte, one letter and an empty name, all of it far too little
  // for the claimed file count.
  ExpectFailure(LoadCapped(WrapHeader("", names)), kHeaders, "names");
  // Empty-stream vector of a huge count.
  std::string empty = std::string("\x01\x05", 2) + EncodeNumber(0x7FFFFFFF) + "\x0E" + EncodeNumber(1) + "\xFF" +
                      std::string("\x00\x00", 2);
  // A single byte of bits can describe eight files, so the vector must be refused by its length
  // before it is allocated.
  ExpectFailure(LoadCapped(WrapHeader("", empty)), kHeaders, "empty streams");
}

TEST(HostileDatabase, HugeSubStreamCountsAndSizes) {
  // NumUnpackStream 0x7FFFFFFF with Size but almost no numbers.
  SevenZipWriter w;
  w.AddSolid({{U("a"), "aa"}, {U("b"), "bb"}}, Method::kCopy);
  w.damage.patchHeader = [](std::string &h) {
    // The pattern is the sub-stream count 2, the size section and the first size, 2. Only the
    // solid folder's layout matches it.
    const size_t at = h.find(std::string("\x0D\x02\x09\x02", 4));
    ASSERT_NE(at, std::string::npos);
    // The new count is encoded in five bytes instead of one, so the rest of the header moves back.
    h.replace(at + 1, 1, EncodeNumber(0x7FFFFFFF));
  };
  ExpectFailure(LoadCapped(w.Build()), kHeaders, "sub-stream count");

  // Sub-stream sizes summing past the folder.
  SevenZipWriter v;
  v.AddSolid({{U("a"), "aa"}, {U("b"), "bb"}}, Method::kCopy);
  v.damage.patchHeader = [](std::string &h) {
    const size_t at = h.find(std::string("\x0D\x02\x09\x02", 4));
    ASSERT_NE(at, std::string::npos);
    // The folder unpacks to 4 bytes. Only the first size is stored and the second is what remains,
    // so a first size of 5 would make it 4 - 5 and wrap around.
    h.replace(at + 3, 1, EncodeNumber(5));
  };
  ExpectFailure(LoadCapped(v.Build()), kHeaders, "sub-stream sizes");
}

TEST(HostileDatabase, EncodedHeaderWithFolderSizesNearTheLimit) {
  // An encoded header whose one folder claims 2^32 bytes: unsupported, and
  // nothing of that size is allocated.
  const std::string info = std::string("\x17\x06", 2) + EncodeNumber(0) + EncodeNumber(1) + "\x09" +
                           EncodeNumber(1) + std::string("\x00\x07\x0B", 3) + EncodeNumber(1) +
                           std::string("\x00\x01\x01\x00\x0C", 5) + EncodeNumber(uint64_t{1} << 32) +
                           std::string("\x00\x00", 2);
  ExpectFailure(LoadCapped(WrapHeader("x", info)), kUnsupported, "encoded 4 GiB");
  // Both folders have one coder and each needs a packed stream, but only one is declared, so the
  // second folder has no input.
  const std::string info2 = std::string("\x17\x06", 2) + EncodeNumber(0) + EncodeNumber(1) + "\x09" +
                            EncodeNumber(1) + std::string("\x00\x07\x0B", 3) + EncodeNumber(2) +
                            std::string("\x00\x01\x01\x00\x01\x01\x00\x0C", 8) + EncodeNumber(1) +
                            EncodeNumber(1) + std::string("\x00\x00", 2);
  ExpectFailure(LoadCapped(WrapHeader("x", info2)), kHeaders, "encoded two folders, one pack stream");
}

TEST(HostileDatabase, MalformedFixturesFailCleanly) {
  // Which flag each of these sets isn't fixed; what matters is that the load fails with a reason
  // and stays within the memory limit.
  for (const char *name : {"malformed_header_size.7z", "malformed_header_size2.7z", "malformed_unpack_streams.7z"}) {
    const std::string bytes = ReadFileBytes(FixturesDir() / "edge" / name);
    // Reports a fixture without data by its name, before it can look like a rejected archive.
    ASSERT_FALSE(bytes.empty()) << name;
    const LoadResult r = LoadCapped(bytes);
    SCOPED_TRACE(name);
    ASSERT_EQ(r.open, kOk);
    EXPECT_EQ(r.load, kFalse);
    EXPECT_TRUE(r.db.headersError || r.db.unexpectedEnd || r.db.unsupportedFeatureError);
  }
  // No signature header with a valid CRC anywhere.
  EXPECT_EQ(LoadCapped(ReadFileBytes(FixturesDir() / "edge" / "malformed_header_toobig.7z")).open, kFalse);
}

TEST(HostileDatabase, FixturesDamagedBeyondTheHeaderStillOpen) {
  // Their sizes contradict the packed data (a Copy folder unpacking to more
  // than it packs; BCJ2 inputs of many gigabytes): decoding finds that, the
  // header itself is sound.
  const std::pair<const char *, uint32_t> cases[] = {{"malformed5.7z", 3}, {"bcj2_substream_huge.7z", 1}};
  for (const auto &c : cases) {
    // The load alone must succeed, with the expected number of files. Nothing is decoded, so the
    // contradiction stays unnoticed at this stage.
    const LoadResult r = LoadCapped(ReadFileBytes(FixturesDir() / "edge" / c.first));
    EXPECT_EQ(r.load, kOk) << c.first;
    EXPECT_EQ(r.db.NumFiles(), c.second) << c.first;
  }
}

} // namespace

namespace {

// Tests the guard itself with one byte more than it permits. If the limit had no effect, the other
// tests could not notice an oversized request.
TEST(HostileDatabase, AllocationCapCatchesLargeRequests) {
  ScopedAllocationLimit cap(kAllocationCap);
  EXPECT_THROW(std::vector<uint8_t>(kAllocationCap + 1), std::bad_alloc);
  EXPECT_TRUE(cap.Exceeded());
}

} // namespace
