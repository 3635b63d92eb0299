// The 7z handler as callers reach it: created through the format table,
// opened on a stream, items extracted through an extraction callback; also
// a real archive from another writer checked against its manifest.
#include <gtest/gtest.h>

#include <openssl/sha.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "MemoryInStream.h"
#include "RecordingExtractCallback.h"
#include "TestArchive.h"
#include "TestCoders.h"
#include "TestPaths.h"
#include "archive/PropertyIds.h"
#include "codecs/FormatTable.h"

using namespace selvane;
using namespace selvane::test;

namespace {

// Searches the global table by name, so the handler's place in it doesn't matter here. The result
// points into that table, and null means no record has this name.
const FormatRecord *Find7z() {
  const FormatTable &table = GlobalFormatTable();
  for (size_t i = 0; i < table.Count(); ++i)
    if (std::strcmp(table.At(i).name, "7z") == 0) return &table.At(i);
  return nullptr;
}

// A function that returns a value can't use the ASSERT macros, so a missing record yields a null
// pointer and callers check it with ASSERT_TRUE. A failed Open is only recorded as a test failure,
// and the handler is still returned. The local stream reference ends with this function, while
// callers extract later, so the handler must hold its own.
CMyComPtr<IInArchive> OpenThroughTheTable(const std::string &bytes) {
  const FormatRecord *record = Find7z();
  EXPECT_NE(record, nullptr);
  if (!record) return {};
  CMyComPtr<IInArchive> archive(record->createHandler());
  CMyComPtr<MemoryInStream> stream = MakeObject<MemoryInStream>(bytes);
  EXPECT_EQ(archive->Open(0, stream.get(), nullptr, nullptr), kOk);
  return archive;
}

TEST(HandlerExtract, TheFormatTableCreatesThe7zHandlerFirst) {
  const FormatTable &table = GlobalFormatTable();
  ASSERT_GE(table.Count(), 1u);
  const FormatRecord &record = table.At(0);
  EXPECT_STREQ(record.name, "7z");
  EXPECT_STREQ(record.extensions, "7z");
  EXPECT_EQ(record.addExtensions, nullptr);
  EXPECT_EQ(record.flags, 0x0008);
  EXPECT_EQ(record.classId, 0x07);
  ASSERT_EQ(record.signatureSize, 6);
  const uint8_t expected[] = {0x37, 0x7A, 0xBC, 0xAF, 0x27, 0x1C};
  EXPECT_EQ(std::memcmp(record.signature, expected, 6), 0);
  // A second table still gets the right signature.
  FormatTable own;
  AddBuiltinFormats(own);
  EXPECT_EQ(std::memcmp(own.At(0).signature, expected, 6), 0);
}

TEST(HandlerExtract, ExtractsRequestedItemsFromAnEncodedHeaderArchive) {
  RegisterTestCoders();
  SevenZipWriter w;
  // Items are numbered in the order they are added: docs/a.txt is 0, docs/b.txt is 1, the
  // directory is 2 and c.bin is 3.
  w.AddSolid({{U("docs/a.txt"), "alpha text"}, {U("docs/b.txt"), "bravo"}}, Method::kLzma);
  w.AddDirectory(U("docs"));
  w.AddFile(U("c.bin"), std::string(100000, 'c'), Method::kCopy);
  w.headerMode = HeaderMode::kEncodedLzma;
  CMyComPtr<IInArchive> archive = OpenThroughTheTable(w.Build());
  ASSERT_TRUE(archive);
  uint32_t count = 0;
  ASSERT_EQ(archive->ItemCount(&count), kOk);
  ASSERT_EQ(count, 4u);

  CMyComPtr<RecordingExtractCallback> callback = MakeObject<RecordingExtractCallback>();
  // Item 1 is the second file of the solid folder, so asking for it without item 0 forces the
  // handler to decode through data nobody requested.
  const uint32_t indices[] = {1, 3};
  ASSERT_EQ(archive->Extract(indices, 2, 0, callback.get()), kOk);
  // An open entry holds the item index and the mode, a begin entry the mode and the size. Item 0
  // isn't requested but lies in front of item 1, so it appears with mode 2 and its 10 bytes.
  // Requested items use mode 0. The directory, item 2, doesn't appear at all.
  EXPECT_EQ(callback->ItemCalls(), (std::vector<std::string>{"open 0 2", "begin 2 10", "end 0", "open 1 0",
                                                             "begin 0 5", "end 0", "open 3 0", "begin 0 100000",
                                                             "end 0"}));
  const auto data = callback->Data();
  EXPECT_EQ(data.at(1), "bravo");
  EXPECT_EQ(data.at(3), std::string(100000, 'c'));
  // The total includes the 10 bytes passed over to reach item 1: 10 + 5 + 100000 = 100015.
  EXPECT_EQ(callback->totals, std::vector<uint64_t>{100015});

  // Closed: nothing left to extract.
  ASSERT_EQ(archive->Close(), kOk);
  CMyComPtr<RecordingExtractCallback> after = MakeObject<RecordingExtractCallback>();
  // A null list with count 0xFFFFFFFF asks for all items. On a closed handler that is an empty set
  // and succeeds, while the explicit indices 1 and 3 are now out of range and are refused. Neither
  // call may reach the callback.
  EXPECT_EQ(archive->Extract(nullptr, 0xFFFFFFFF, 0, after.get()), kOk);
  EXPECT_EQ(archive->Extract(indices, 2, 0, after.get()), kInvalidArg);
  EXPECT_TRUE(after->Calls().empty());
}

// Gives lower-case hex with the high half of each byte first, so 0xA5 becomes "a5". The result is
// compared as text, so the manifest has to use the same letter case.
std::string Sha256Hex(const std::string &bytes) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(), digest);
  static const char kHex[] = "0123456789abcdef";
  std::string hex;
  // The loop variable is unsigned, which keeps the shift result between 0 and 15 and so inside the
  // digit table.
  for (unsigned char b : digest) hex += {kHex[b >> 4], kHex[b & 15]};
  return hex;
}

TEST(HandlerExtract, RealCopyArchiveMatchesItsManifest) {
  RegisterTestCoders();  // its header is LZMA
  std::map<std::string, std::string> sha;  // path -> SHA-256 of the files
  std::ifstream manifest(FixturesDir() / "manifest.tsv");
  std::string line;
  while (std::getline(manifest, line)) {
    std::vector<std::string> cols;
    std::stringstream ss(line);
    std::string col;
    while (std::getline(ss, col, '\t')) cols.push_back(col);
    // The columns used are 0 for the archive, 2 for the path, 3 for the kind and 5 for the hash.
    // The size test comes first because a short row would make the later indexing run past the
    // vector.
    if (cols.size() >= 6 && cols[0] == "copy.7z" && cols[3] == "file") sha[cols[2]] = cols[5];
  }
  // Without this stop, an unreadable manifest would leave nothing to compare, and the final check
  // of 0 against 0 would pass.
  ASSERT_FALSE(sha.empty());

  CMyComPtr<IInArchive> archive = OpenThroughTheTable(ReadFileBytes(FixturesDir() / "archives/copy.7z"));
  ASSERT_TRUE(archive);
  CMyComPtr<RecordingExtractCallback> callback = MakeObject<RecordingExtractCallback>();
  ASSERT_EQ(archive->Extract(nullptr, 0xFFFFFFFF, 0, callback.get()), kOk);
  const auto data = callback->Data();
  size_t checked = 0;
  for (const auto &[index, bytes] : data) {
    PropVariant path;
    ASSERT_EQ(archive->GetItemProp(index, kpidPath, &path), kOk);
    std::string name = Utf16ToUtf8(path.Text());
    // The handler serves paths with backslashes, while the map keys come from the manifest with
    // forward slashes.
    std::replace(name.begin(), name.end(), '\\', '/');
    // Delivered items that have no file row in the manifest are passed over, and the count after
    // the loop makes sure no listed file was missed.
    if (!sha.count(name)) continue;
    EXPECT_EQ(Sha256Hex(bytes), sha.at(name)) << name;
    checked++;
  }
  EXPECT_EQ(checked, sha.size());
  // The hashes cover only what was delivered, so each item's end result is checked as well.
  for (const std::string &call : callback->ItemCalls())
    if (call.rfind("end", 0) == 0) {
      EXPECT_EQ(call, "end 0");
    }
}

// An exception thrown by the program's own output stream (running out of
// memory while opening a file, say) travels back through the decoder that
// was writing, for every method, and ends the extraction with an error. The
// codec core builds parts of itself without exception support; were one of
// those on an exception's way, the program would end instead.
TEST(HandlerExtract, AnExceptionFromTheOutputStreamEndsExtractionWithAnErrorForEveryMethod) {
  RegisterTestCoders();
  const struct {
    const char *archive;
    const char *password;
  } cases[] = {
      {"archives/lzma_bcj_arm.7z", ""},           {"archives/lzma2_sparc.7z", ""},
      {"archives/lzma2delta_1.7z", ""},           {"archives/ppmd.7z", ""},
      {"archives/bcj2_lzma2_1.7z", ""},           {"archives/encrypted_1.7z", "secret"},
      {"edge/deflate_arm_arm64.7z", ""},          {"edge/encryption_bzip2.7z", "12345678"},
      {"edge/encryption_passphrase_zstd.7z", "12345678"}, {"edge/lzma_powerpc.7z", ""},
  };
  // Each case gets its own handler and callback, so an extraction cut short can't influence the
  // next one.
  for (const auto &c : cases) {
    CMyComPtr<IInArchive> archive = OpenThroughTheTable(ReadFileBytes(FixturesDir() / c.archive));
    ASSERT_TRUE(archive) << c.archive;
    CMyComPtr<RecordingExtractCallback> callback = MakeObject<RecordingExtractCallback>();
    callback->throwOnWrite = true;
    callback->answerPasswords = *c.password != 0;
    callback->passwordDefined = callback->answerPasswords;
    callback->passwords = {Utf8ToUtf16(c.password)};
    // Starts as success, so the check after the try block fails if the exception is swallowed and
    // Extract reports kOk.
    HRESULT result = kOk;
    // The exception may be turned into an error code inside Extract or may come out of it as
    // bad_alloc, and both count as ending with an error. Which error code comes back is not fixed
    // here.
    try {
      result = archive->Extract(nullptr, 0xFFFFFFFF, 0, callback.get());
    } catch (const std::bad_alloc &) {
      result = kOutOfMemory;
    }
    EXPECT_NE(result, kOk) << c.archive;
  }
}

} // namespace
