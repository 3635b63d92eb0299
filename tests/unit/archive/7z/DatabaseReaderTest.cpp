// Reading well-formed databases that the test writer makes: folders,
// sub-streams, empty files, directories, anti-items, names, times,
// attributes, the comment, and the grammar's optional parts.
#include <gtest/gtest.h>

#include "ReaderTestUtil.h"
#include "TestArchive.h"
#include "TestCoders.h"
#include "archive/7z/ContainerFormat.h"

using namespace selvane;
using namespace selvane::test;
using namespace selvane::NArchive::N7z;

namespace {

// Recognised as an archive with no problem of any kind recorded; a test that expects a flag checks
// the fields one by one instead.
bool NoFlags(const ArchiveDatabase &db) {
  return db.isArchive && !db.headersError && !db.unexpectedEnd && !db.unsupportedFeatureError &&
         !db.unsupportedFeatureWarning;
}

// Items: solid pair, empty file, directory, single file, anti-item, then a
// file in a solid folder of one, all with properties.
SevenZipWriter MixedArchive() {
  SevenZipWriter w;
  w.AddSolid({{U("dir/one.txt"), "first file"}, {U("dir/two.bin"), std::string(300, 'x')}}, Method::kLzma);
  w.AddEmptyFile(U("empty"));
  w.AddDirectory(U("dir"));
  w.AddFile(U("Grüße/日本.txt"), "non-ascii", Method::kCopy);
  w.AddAnti(U("gone"));
  // Every item gets an mTime, but only some get the other properties, so the reader meets both a
  // property defined for all items and ones defined for a few. The times differ by item, so a
  // value given to the wrong item shows.
  for (size_t i = 0; i < w.items.size(); i++) {
    w.items[i].mTime = 132000000000000000ull + i;
    if (i % 2 == 0) w.items[i].attrib = 0x20 + static_cast<uint32_t>(i);
    if (i == 1) w.items[i].cTime = 5;
    if (i == 0) w.items[i].startPos = 77;
  }
  w.comment = "hello comment";
  return w;
}

// Writes the mixed archive and checks each part of the database against it: per item first, then
// the per-folder tables, then the parsed record of the LZMA folder.
TEST(DatabaseReader, ReadsFilesFoldersAndProperties) {
  const SevenZipWriter w = MixedArchive();
  LoadResult r = LoadArchive(w.Build());
  ASSERT_EQ(r.open, kOk);
  ASSERT_EQ(r.load, kOk);
  const ArchiveDatabase &db = r.db;
  EXPECT_TRUE(NoFlags(db));
  ASSERT_EQ(db.NumFiles(), 6u);
  ASSERT_EQ(db.numFolders, 2u);
  EXPECT_EQ(db.numPackStreams, 2u);

  struct Expect {
    const char *name;
    uint64_t size;
    bool hasStream, isDir, anti;
    uint32_t folder;
  };
  // Items without a stream that come after a folder's last sub-stream belong to no folder, hence
  // kNoFolder for "empty", "dir" and "gone".
  const Expect expected[] = {
      {"dir/one.txt", 10, true, false, false, 0}, {"dir/two.bin", 300, true, false, false, 0},
      {"empty", 0, false, false, false, kNoFolder}, {"dir", 0, false, true, false, kNoFolder},
      {"Grüße/日本.txt", 9, true, false, false, 1}, {"gone", 0, false, false, true, kNoFolder},
  };
  const std::string contents[] = {"first file", std::string(300, 'x'), "", "", "non-ascii", ""};
  for (uint32_t i = 0; i < 6; i++) {
    SCOPED_TRACE(i);
    const FileItem &f = db.files[i];
    EXPECT_EQ(db.GetName(i), U(expected[i].name));
    EXPECT_EQ(f.size, expected[i].size);
    EXPECT_EQ(f.hasStream, expected[i].hasStream);
    EXPECT_EQ(f.isDir, expected[i].isDir);
    EXPECT_EQ(db.IsItemAnti(i), expected[i].anti);
    EXPECT_EQ(db.fileFolder[i], expected[i].folder);
    // The writer stores a CRC for each stream, so it must be defined exactly for the items that
    // have one.
    EXPECT_EQ(f.crcDefined, f.hasStream);
    if (f.hasStream) {
      EXPECT_EQ(f.crc, TestCrc(contents[i]));
    }
    ASSERT_TRUE(db.mTimes[i]);
    EXPECT_EQ(*db.mTimes[i], 132000000000000000ull + i);
    EXPECT_EQ(db.attributes[i].has_value(), i % 2 == 0);
  }
  // Item 4 was given 0x20 + 4.
  EXPECT_EQ(*db.attributes[4], 0x24u);
  EXPECT_EQ(*db.cTimes[1], 5u);
  // Item 1 alone has a creation time: the table exists, but the entries of the others are unset.
  // No item has an access time, so that table stays empty.
  EXPECT_FALSE(db.cTimes[0]);
  EXPECT_TRUE(db.aTimes.empty());
  EXPECT_EQ(*db.startPositions[0], 77u);

  // Folder 1 starts at item 4, because items 2 and 3 have no stream and lie between the folders.
  EXPECT_EQ(db.folderFirstFile, (std::vector<uint32_t>{0, 4}));
  EXPECT_EQ(db.numUnpackStreams, (std::vector<uint32_t>{2, 1}));
  // The two solid files together: 10 + 300 bytes.
  EXPECT_EQ(db.FolderUnpackSize(0), 310u);
  // The LZMA size depends on the encoder, so it is taken from the writer; the Copy folder's packed
  // size is simply the 9 bytes of "non-ascii".
  EXPECT_EQ(db.FolderPackSize(0), w.folders[0].packed[0].size());
  EXPECT_EQ(db.FolderPackSize(1), 9u);
  // The packed streams start right after the 32-byte signature header.
  EXPECT_EQ(db.mainDataStart, 32u);
  // The last position is the end of the last packed stream, which is the sum of both pack sizes.
  EXPECT_EQ(db.packPositions.back(), w.folders[0].packed[0].size() + 9);
  EXPECT_EQ(std::string(db.comment.begin(), db.comment.end()), "hello comment");

  const FolderRecord lzma = db.ParseFolderRecord(0);
  ASSERT_EQ(lzma.coders.size(), 1u);
  EXPECT_EQ(lzma.coders[0].methodId, 0x030101u);
  EXPECT_EQ(lzma.coders[0].props.size(), 5u);
  EXPECT_EQ(lzma.packStreams, (std::vector<uint32_t>{0}));
  EXPECT_TRUE(lzma.bonds.empty());
}

// A four-input coder fed by three coders plus one packed stream of its own.
SzFolder FourInputFolder() {
  // Input streams are numbered across all coders: coder 0 owns 0 to 3, and coders 1, 2 and 3 own
  // 4, 5 and 6. A bond is {input, coder whose output feeds it}, so inputs 0 to 2 are bound and
  // input 3 is left to read a packed stream. Coder 0's output is bound to nothing, which makes it
  // the folder's output.
  SzFolder f;
  f.coders = {{method::kBcj2, {}, 4, 100},
              {method::kLzma, {0x5D, 0, 0, 1, 0}, 1, 90},
              {method::kLzma, {0x5D, 0, 0, 1, 0}, 1, 5},
              {method::kLzma, {0x5D, 0, 0, 1, 0}, 1, 5}};
  f.bonds = {{0, 1}, {1, 2}, {2, 3}};
  f.packedInputs = {4, 5, 6, 3};
  // Filler rather than real LZMA data: the test checks only the records and sizes.
  f.packed = {"aaaa", "bb", "c", "dd"};
  f.contents = {std::string(100, 'z')};
  return f;
}

TEST(DatabaseReader, MultiCoderFolderRecordRoundTrips) {
  SevenZipWriter w;
  w.AddFolder(FourInputFolder());
  w.AddStreamItem(U("x86exe"));
  LoadResult r = LoadArchive(w.Build());
  ASSERT_EQ(r.load, kOk);
  EXPECT_TRUE(NoFlags(r.db));
  EXPECT_EQ(r.db.numPackStreams, 4u);
  EXPECT_EQ(r.db.folderOutputCoder[0], 0u);
  EXPECT_EQ(r.db.FolderUnpackSize(0), 100u);
  // The four packed streams together: 4 + 2 + 1 + 2 bytes.
  EXPECT_EQ(r.db.FolderPackSize(0), 9u);
  const FolderRecord rec = r.db.ParseFolderRecord(0);
  ASSERT_EQ(rec.coders.size(), 4u);
  EXPECT_EQ(rec.coders[0].methodId, 0x0303011Bu);
  EXPECT_EQ(rec.coders[0].numInStreams, 4u);
  ASSERT_EQ(rec.bonds.size(), 3u);
  EXPECT_EQ(rec.bonds[2].inIndex, 2u);
  EXPECT_EQ(rec.bonds[2].outIndex, 3u);
  // The order of the packed streams must survive as written, with input 3 last, since it says
  // which stream feeds which input.
  EXPECT_EQ(rec.packStreams, (std::vector<uint32_t>{4, 5, 6, 3}));
}

TEST(DatabaseReader, OutputCoderIsTheFirstOneNotBound) {
  SzFolder f = MakeFolder(Method::kCopy, {"abcdef"});
  // Coder 0 (Copy, unpack 6) feeds coder 1's input 1; coder 1 is the output.
  f.coders = {{method::kCopy, {}, 1, 6}, {method::kBcj, {}, 1, 6}};
  // Input 1 takes the output of coder 0. Input 0 remains for the packed stream, and output 1 is
  // the only one not bound.
  f.bonds = {{1, 0}};
  SevenZipWriter w;
  w.AddFolder(f);
  w.AddStreamItem(U("a"));
  LoadResult r = LoadArchive(w.Build());
  ASSERT_EQ(r.load, kOk);
  // A reader that simply took the first coder as the output would pass the four-input test but
  // fail here.
  EXPECT_EQ(r.db.folderOutputCoder[0], 1u);
  EXPECT_EQ(r.db.ParseFolderRecord(0).packStreams, (std::vector<uint32_t>{0}));
}

TEST(DatabaseReader, EmptyFolderSubStreamsAndLinks) {
  SevenZipWriter w;
  w.AddFolder(MakeFolder(Method::kCopy, {"ab", "cd"}));
  SzFolder none = MakeFolder(Method::kCopy, {"zz"});
  // Cleared after the folder is built, so it keeps its packed stream and coder but declares no
  // sub-streams.
  none.contents.clear(); // a folder with no items
  none.crc.reset();
  w.AddFolder(none);
  w.AddFolder(MakeFolder(Method::kCopy, {"last"}));
  w.AddStreamItem(U("1"));
  w.AddEmptyFile(U("between"));
  w.AddStreamItem(U("2"));
  w.AddStreamItem(U("3"));
  LoadResult r = LoadArchive(w.Build());
  ASSERT_EQ(r.load, kOk);
  EXPECT_EQ(r.db.numUnpackStreams, (std::vector<uint32_t>{2, 0, 1}));
  // An empty file between two sub-streams belongs to their folder.
  EXPECT_EQ(r.db.fileFolder, (std::vector<uint32_t>{0, 0, 0, 2}));
  // The folder without items gets the index of the next item with a stream, 3, the same as the
  // folder after it.
  EXPECT_EQ(r.db.folderFirstFile, (std::vector<uint32_t>{0, 3, 3}));
  EXPECT_EQ(r.db.files[3].size, 4u);
}

TEST(DatabaseReader, CommentForms) {
  struct Case {
    std::string after;
    std::string comment;
    bool warning;
  };
  // A comment is a two-byte little-endian length followed by that many bytes. "X" is too short to
  // hold a length, and "Q" is left over after an empty comment; both cost a warning but neither
  // counts as a header error.
  const Case cases[] = {
      {std::string("\x03\x00" "abc", 5), "abc", false},
      {"X", "", true},
      {std::string("\x00\x00", 2), "", false},
      {std::string("\x00\x00Q", 3), "", true},
  };
  for (const Case &c : cases) {
    SevenZipWriter w;
    w.AddFile(U("f"), "data");
    w.damage.afterHeaderEnd = c.after;
    LoadResult r = LoadArchive(w.Build());
    ASSERT_EQ(r.load, kOk);
    EXPECT_EQ(std::string(r.db.comment.begin(), r.db.comment.end()), c.comment);
    EXPECT_EQ(r.db.unsupportedFeatureWarning, c.warning);
    EXPECT_FALSE(r.db.headersError);
  }
}

TEST(DatabaseReader, SoftProblemsOpenWithFlags) {
  struct Case {
    const char *what;
    std::string extraProperty;
    bool headersError, warning;
  };
  // Each property is an id, a size and that many bytes. The last id takes the nine-byte number
  // form and is 2^48: cut to 32 bits it would become 0, the End marker, so it must be compared at
  // full width.
  const Case cases[] = {
      {"unknown property 0x16", std::string("\x16\x02\x01\x02", 4), false, true},
      {"zero padding", std::string("\x19\x03\x00\x00\x00", 5), false, false},
      {"non-zero padding", std::string("\x19\x02\x00\x01", 4), true, false},
      {"huge unknown id", std::string("\xFF\x00\x00\x00\x00\x00\x00\x01\x00\x00", 10), false, true},
  };
  for (const Case &c : cases) {
    SevenZipWriter w;
    w.AddFile(U("f"), "data");
    w.damage.extraFileProperties = {c.extraProperty};
    LoadResult r = LoadArchive(w.Build());
    // EXPECT instead of ASSERT, so that one failing case does not hide the rest.
    EXPECT_EQ(r.load, kOk) << c.what;
    EXPECT_EQ(r.db.headersError, c.headersError) << c.what;
    EXPECT_EQ(r.db.unsupportedFeatureWarning, c.warning) << c.what;
    EXPECT_EQ(r.db.NumFiles(), 1u) << c.what;
  }
}

TEST(DatabaseReader, LeftoverNameBytesSetHeadersError) {
  SevenZipWriter w;
  w.AddFile(U("f"), "data");
  w.damage.patchHeader = [](std::string &h) {
    // Name property: 0x11, size 5 ("\0" + "f\0\0\0"): grow by two zero bytes.
    const size_t at = h.find(std::string("\x11\x05\x00" "f", 4));
    ASSERT_NE(at, std::string::npos);
    // The size has to grow with the data, or the two zeros would be read as the next property.
    // They are inserted after the 7 bytes of id, size, external flag and "f" with its terminator,
    // so the names end two bytes before the property does.
    h[at + 1] = 7;
    h.insert(at + 7, 2, '\0');
  };
  LoadResult r = LoadArchive(w.Build());
  EXPECT_EQ(r.load, kOk);
  EXPECT_TRUE(r.db.headersError);
  // The name read before the leftover bytes is still usable.
  EXPECT_EQ(r.db.GetName(0), u"f");
}

// Hand-written headers for the grammar's rarer forms.
std::string Num(uint64_t v) { return EncodeNumber(v); }
// A literal with its embedded zero bytes.
template <size_t N>
std::string B(const char (&s)[N]) {
  // N counts the terminator the compiler adds, which is dropped: "a\0\0\0" has N = 5 and gives 4
  // bytes.
  return std::string(s, N - 1);
}

std::string ArchiveWithHeader(const std::string &packed, const std::string &header) {
  return WrapHeader(packed, header);
}

TEST(DatabaseReader, SecondNumUnpackStreamEntryReplacesTheFirst) {
  // One Copy folder of 6 bytes; NumUnpackStream 3 then 2; sizes: 2 (+4).
  const std::string header = std::string("\x01\x04") +                            // Header, MainStreamsInfo
                             "\x06" + Num(0) + Num(1) + "\x09" + Num(6) + '\0' +    // PackInfo
                             "\x07\x0B" + Num(1) + '\0' + "\x01\x01" + '\0' +      // UnpackInfo: Copy
                             "\x0C" + Num(6) + '\0' +                              // unpack size, End
                             "\x08\x0D" + Num(3) + "\x0D" + Num(2) + "\x09" + Num(2) + '\0' + // SubStreams
                             '\0' +                                                // End streams info
                             "\x05" + Num(2) + "\x11" + Num(9) + '\0' + B("a\0\0\0b\0\0\0") + // names
                             '\0' + '\0';
  // Only the sizes before the last are stored, and the last is the rest of the folder. With the
  // count of 2 one size, 2, is read and 6 - 2 = 4 is left; with the count of 3 the reader would
  // want another size where the End marker stands.
  LoadResult r = LoadArchive(ArchiveWithHeader("abcdef", header));
  ASSERT_EQ(r.load, kOk);
  EXPECT_TRUE(NoFlags(r.db));
  ASSERT_EQ(r.db.NumFiles(), 2u);
  EXPECT_EQ(r.db.files[0].size, 2u);
  EXPECT_EQ(r.db.files[1].size, 4u);
  // The header carries no digests, so there is no CRC to take over.
  EXPECT_FALSE(r.db.files[0].crcDefined);
}

TEST(DatabaseReader, ArchivePropertiesAreSkipped) {
  // Property 0x0E marks items without a stream, one bit each from the highest, so 0x80 marks the
  // only item. As no property says that it is an empty file, it counts as a directory. There is no
  // streams info at all.
  const std::string header = std::string("\x01\x02") + "\x20" + Num(2) + "xy" + '\0' + // ArchiveProperties
                             "\x05" + Num(1) + "\x0E" + Num(1) + "\x80" + "\x11" + Num(5) + '\0' + B("d\0\0\0") +
                             '\0' + '\0';
  LoadResult r = LoadArchive(ArchiveWithHeader("", header));
  ASSERT_EQ(r.load, kOk);
  EXPECT_TRUE(NoFlags(r.db));
  ASSERT_EQ(r.db.NumFiles(), 1u);
  EXPECT_TRUE(r.db.files[0].isDir);
}

TEST(DatabaseReader, EncodedHeaderWithoutFoldersIsAnEmptyDatabase) {
  // 0x17 announces an encoded header, and the End marker follows at once, so there is no folder to
  // decode a header from.
  LoadResult r = LoadArchive(WrapHeader("", std::string("\x17\x00", 2)));
  ASSERT_EQ(r.load, kOk);
  EXPECT_TRUE(NoFlags(r.db));
  EXPECT_EQ(r.db.NumFiles(), 0u);
}

TEST(DatabaseReader, EncodedHeadersAreDecoded) {
  // The coders must be registered before loading, because the reader has to decode the header's
  // own folder to reach the items.
  RegisterTestCoders();
  for (HeaderMode mode : {HeaderMode::kEncodedCopy, HeaderMode::kEncodedLzma}) {
    SevenZipWriter w = MixedArchive();
    w.headerMode = mode;
    w.encodedComment = "outer";
    LoadResult r = LoadArchive(w.Build());
    ASSERT_EQ(r.load, kOk);
    EXPECT_TRUE(NoFlags(r.db));
    ASSERT_EQ(r.db.NumFiles(), 6u);
    EXPECT_EQ(Utf16ToUtf8(r.db.GetName(4)), "Grüße/日本.txt");
    EXPECT_EQ(r.db.files[1].size, 300u);
    // The plain header's own comment wins over the encoded header's.
    EXPECT_EQ(std::string(r.db.comment.begin(), r.db.comment.end()), "hello comment");
  }
}

TEST(DatabaseReader, EncodedHeaderWithAnUnknownMethodIsAnUnsupportedFeature) {
  // Streams info of one folder with one coder of method 7F 00 FF over the
  // first four packed bytes.
  const std::string header = std::string("\x17\x06\x00\x01\x09\x04\x00\x07\x0B\x01\x00\x01\x03\x7F\x00\xFF", 16) +
                             std::string("\x0C\x04\x00\x00", 4);
  // In the coder's flag byte 0x03 the low bits give the length of the method id; the bits for
  // several streams or for properties are clear.
  LoadResult r = LoadArchive(WrapHeader("abcd", header));
  // The load fails, yet the data is still known to be a 7z archive. The flags tell a missing coder
  // from a damaged header.
  EXPECT_EQ(r.load, kFalse);
  EXPECT_TRUE(r.db.isArchive);
  EXPECT_TRUE(r.db.unsupportedFeatureError);
  EXPECT_FALSE(r.db.headersError);
  EXPECT_EQ(r.db.NumFiles(), 0u);
}

} // namespace
