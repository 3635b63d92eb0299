// Real archives from other 7z writers, read in full and checked against the
// manifest, with plain and with encoded headers.
#include <gtest/gtest.h>

#include <map>

#include "FixtureManifest.h"
#include "ReaderTestUtil.h"
#include "TestCoders.h"
#include "TestPaths.h"
#include "archive/7z/ContainerFormat.h"

using namespace selvane;
using namespace selvane::test;
using namespace selvane::NArchive::N7z;

namespace {

struct ManifestRow {
  bool isDir;
  uint64_t size;
};

// archive -> path -> row, for the archives whose items are listed.
std::map<std::string, std::map<std::string, ManifestRow>> ReadManifest() {
  std::map<std::string, std::map<std::string, ManifestRow>> manifest;
  for (const FixtureArchive &a : ReadFixtureManifests(FixturesDir())) {
    // rfind with position 0 is a prefix test. The 9 below is the length of "archives/", so
    // "archives/ppmd.7z" is filed under "ppmd.7z".
    if (a.name.rfind("archives/", 0) != 0 || a.outcome != FixtureOutcome::kExtracts) continue;
    auto &rows = manifest[a.name.substr(9)];
    // An item listed without a size counts as 0 bytes. Rows are keyed by path, so a path listed
    // twice would leave one row, and the item counts compared below would differ.
    for (const ExpectedItem &i : a.items) rows[i.path] = {i.isFolder, i.size.value_or(0)};
  }
  return manifest;
}

LoadResult LoadFixture(const std::string &relative) {
  const std::string bytes = ReadFileBytes(FixturesDir() / relative);
  // EXPECT, because ASSERT cannot be used in a function that returns a value; the load checks in
  // the callers then decide.
  EXPECT_FALSE(bytes.empty()) << relative;
  return LoadArchive(bytes);
}

TEST(FixtureArchives, PlainHeadersMatchTheManifest) {
  const auto manifest = ReadManifest();
  for (const char *name : {"bcj2_lzma2_1.7z", "lzma2_sparc.7z", "ppmd.7z", "umlaut-solid.7z"}) {
    SCOPED_TRACE(name);
    const LoadResult r = LoadFixture(std::string("archives/") + name);
    ASSERT_EQ(r.load, kOk);
    EXPECT_FALSE(r.db.headersError || r.db.unsupportedFeatureWarning);
    // Every archive named here must be listed: at() throws for one that is not, which fails the
    // test instead of skipping the archive.
    const auto &rows = manifest.at(name);
    // Equal counts together with the lookup of each path also catch items that the manifest has
    // and the reader missed.
    ASSERT_EQ(r.db.NumFiles(), rows.size());
    for (uint32_t i = 0; i < r.db.NumFiles(); i++) {
      const std::string path = Utf16ToUtf8(r.db.GetName(i));
      ASSERT_TRUE(rows.count(path)) << path;
      EXPECT_EQ(r.db.files[i].isDir, rows.at(path).isDir) << path;
      EXPECT_EQ(r.db.files[i].size, rows.at(path).size) << path;
      EXPECT_EQ(r.db.files[i].crcDefined, r.db.files[i].hasStream) << path;
    }
  }
}

TEST(FixtureArchives, OtherPlainHeadersOpen) {
  // Path and expected number of items. Only the count is checked, as ReadManifest leaves out
  // whatever is not under archives/.
  const std::pair<const char *, uint32_t> cases[] = {
      {"archives/lzma_bcj_arm.7z", 1},        {"archives/empty.7z", 0},
      {"edge/delta16_lzma2.7z", 1},           {"edge/lzma_powerpc.7z", 2},
      {"edge/deflate_arm_arm64.7z", 2},       {"edge/encryption_ppmd.7z", 1},
      {"edge/encryption_passphrase_copy.7z", 1},
  };
  for (const auto &c : cases) {
    const LoadResult r = LoadFixture(c.first);
    EXPECT_EQ(r.load, kOk) << c.first;
    EXPECT_EQ(r.db.NumFiles(), c.second) << c.first;
  }
}

TEST(FixtureArchives, SolidFolderLinksAndFolderRecords) {
  const LoadResult r = LoadFixture("archives/bcj2_lzma2_1.7z");
  ASSERT_EQ(r.load, kOk);
  ASSERT_EQ(r.db.numFolders, 1u);
  const FolderRecord rec = r.db.ParseFolderRecord(0);
  // BCJ2 with four inputs behind LZMA2 coders: four packed streams.
  bool hasBcj2 = false;
  // Both conditions must hold for the same coder: the BCJ2 method id and four inputs.
  for (const CoderInfo &c : rec.coders) hasBcj2 = hasBcj2 || (c.methodId == 0x0303011B && c.numInStreams == 4);
  EXPECT_TRUE(hasBcj2);
  EXPECT_EQ(rec.packStreams.size(), 4u);
  EXPECT_EQ(r.db.numPackStreams, 4u);
  // The size of the folder's final output, not the sum over its coders.
  EXPECT_EQ(r.db.FolderUnpackSize(0), 27328u);
  EXPECT_EQ(r.db.fileFolder[0], 0u);
}

TEST(FixtureArchives, EncodedHeadersAreDecoded) {
  // These headers are themselves packed, so decoders have to be registered before the first load.
  RegisterTestCoders();
  const auto manifest = ReadManifest();
  for (const char *name : {"copy.7z", "test_1.7z", "zerosize.7z", "lzma2bcj2.7z"}) {
    SCOPED_TRACE(name);
    const LoadResult r = LoadFixture(std::string("archives/") + name);
    ASSERT_EQ(r.load, kOk);
    EXPECT_FALSE(r.db.headersError || r.db.unsupportedFeatureError || r.db.unsupportedFeatureWarning);
    const auto rows = manifest.find(name);
    // Archives without manifest rows are checked only for loading without flags.
    if (rows == manifest.end()) continue;
    ASSERT_EQ(r.db.NumFiles(), rows->second.size());
    for (uint32_t i = 0; i < r.db.NumFiles(); i++) {
      const std::string path = Utf16ToUtf8(r.db.GetName(i));
      ASSERT_TRUE(rows->second.count(path)) << path;
      EXPECT_EQ(r.db.files[i].size, rows->second.at(path).size) << path;
    }
  }
}

// LoadArchive is handed nothing but the bytes, so the header cannot be decrypted. The file must
// still be recognised as an archive, with the failure reported as an unsupported feature.
TEST(FixtureArchives, EncryptedHeaderWithoutPasswordProviderIsUnsupported) {
  const LoadResult r = LoadFixture("archives/encrypted_3.7z");
  EXPECT_EQ(r.load, kFalse);
  EXPECT_TRUE(r.db.isArchive);
  EXPECT_TRUE(r.db.unsupportedFeatureError);
}

} // namespace
