// Opening the archive appended to a program file: the signature search
// window, the fallback to an archive file beside the program, split volume
// sets, and the names the opener derives.
#include <gtest/gtest.h>

#include <random>

#include "TestArchive.h"
#include "TestPaths.h"
#include "archive/OpenedArchiveChain.h"
#include "archive/split/MultiStream.h"
#include "archive/split/VolumeNameSequence.h"
#include "codecs/Codecs.h"
#include "MemoryInStream.h"

using namespace selvane;
using namespace selvane::test;

namespace {

// The second file sits in a folder so that item 1 can show how a path is split into its parts.
std::string SampleArchive() {
  SevenZipWriter w;
  w.AddFile(U("a.txt"), "alpha");
  w.AddFile(U("dir/b.txt"), "beta");
  return w.Build();
}

class ArchiveOpenerTest : public ::testing::Test {
protected:
  // EXPECT and not ASSERT, because a fatal assertion returns from the function and cannot be used
  // in a constructor. A failure here is recorded and the test body still runs.
  ArchiveOpenerTest() { EXPECT_EQ(codecs_->LoadFormats(), kOk); }
  UString Path(const std::string &name) { return Utf8ToUtf16((scratch_ / name).string()); }
  HRESULT Open(const std::string &name) { return link_.OpenWithCallback(*codecs_, Path(name), nullptr); }

  // Members are destroyed in reverse order, so link_ goes first, then codecs_, and the scratch
  // folder last, after the files in it are no longer in use through link_.
  ScratchDir scratch_{"open"};
  CMyComPtr<CCodecs> codecs_ = MakeObject<CCodecs>();
  OpenedArchiveChain link_;
};

TEST_F(ArchiveOpenerTest, FormatsAre7zThenSplit) {
  // The order matters to the other tests: they expect formatIndex 0 for 7z and 1 for Split.
  ASSERT_EQ(codecs_->formats.size(), 2u);
  EXPECT_EQ(codecs_->formats[0].name, u"7z");
  EXPECT_EQ(codecs_->formats[0].extensions[0].ext, u"7z");
  EXPECT_EQ(codecs_->formats[1].name, u"Split");
  EXPECT_EQ(codecs_->formats[1].extensions[0].ext, u"001");
}

TEST_F(ArchiveOpenerTest, FindsTheArchiveAfterAProgramStub) {
  WriteFileBytes(scratch_ / "setup.exe", std::string(100 * 1024, 'M') + SampleArchive());
  ASSERT_EQ(Open("setup.exe"), kOk);
  ASSERT_EQ(link_.Archives().size(), 1u);
  const OpenedArchive &arc = link_.Last();
  EXPECT_EQ(arc.formatIndex, 0);
  // The name comes from setup.exe, the file that was opened, with its extension dropped.
  EXPECT_EQ(arc.defaultItemName, u"setup");
  EXPECT_EQ(arc.errorInfo.errorFlags, 0u);
  uint32_t count = 0;
  ASSERT_EQ(arc.handler->ItemCount(&count), kOk);
  EXPECT_EQ(count, 2u);
  ItemRecord record;
  ASSERT_EQ(arc.ReadItemRecord(1, record), kOk);
  // Item 1 was added as dir/b.txt and comes back as one part for each path level.
  EXPECT_EQ(record.parts, (std::vector<UString>{u"dir", u"b.txt"}));
}

TEST_F(ArchiveOpenerTest, SignatureBeyondTheSearchWindowIsNotFound) {
  // The archive starts at 0x800001, one byte beyond 8 MiB.
  WriteFileBytes(scratch_ / "setup.exe", std::string(0x800001, 'M') + SampleArchive());
  EXPECT_EQ(Open("setup.exe"), kFalse);
  EXPECT_FALSE(link_.IsOpen());
  EXPECT_FALSE(link_.PasswordWasAsked());
  // An index of -1 says that no format recognised the file. This is the state in which a file
  // beside the program may be tried, as the second half of the test shows.
  EXPECT_EQ(link_.FailedOpenErrorInfo().errorFormatIndex, -1);

  // The same archive in a file beside the program is opened instead.
  WriteFileBytes(scratch_ / "setup.7z", SampleArchive());
  ASSERT_EQ(Open("setup.exe"), kOk);
  // The caller still asks for setup.exe, so the path in the chain is the only sign of which file
  // was really opened. The same link_ is used again after the failed open.
  EXPECT_EQ(link_.Last().path, Path("setup.7z"));
}

TEST_F(ArchiveOpenerTest, DamagedHeadersAreRecognisedAndReported) {
  SevenZipWriter w;
  w.AddFile(U("a.txt"), "alpha");
  // Only the CRC of the next header is falsified. The file still counts as 7z, unlike a candidate
  // with a wrong start-header CRC, which the search passes over.
  w.damage.nextHeaderCrc = 0x12345678;
  WriteFileBytes(scratch_ / "setup.exe", std::string(1000, 'M') + w.Build());
  WriteFileBytes(scratch_ / "setup.7z", SampleArchive());
  EXPECT_EQ(Open("setup.exe"), kFalse);
  // Recognised as 7z, so the file beside it is not tried.
  EXPECT_EQ(link_.FailedOpenErrorInfo().errorFormatIndex, 0);
  EXPECT_TRUE(link_.FailedOpenErrorInfo().IsRecognisedArchive());
}

TEST_F(ArchiveOpenerTest, SplitVolumesBesideTheProgramOpenAsTwoLevels) {
  const std::string archive = SampleArchive();
  const size_t half = archive.size() / 2;
  // The program holds no archive itself, which makes the opener turn to the volumes beside it.
  WriteFileBytes(scratch_ / "setup.exe", std::string(5000, 'M'));
  // Neither half is a whole archive, so the open can only succeed if both volumes are joined. If
  // the size is odd, the second volume takes the extra byte.
  WriteFileBytes(scratch_ / "setup.7z.001", archive.substr(0, half));
  WriteFileBytes(scratch_ / "setup.7z.002", archive.substr(half));
  ASSERT_EQ(Open("setup.exe"), kOk);
  ASSERT_EQ(link_.Archives().size(), 2u);
  // Level 0 is the Split set, opened from a file on disk. Level 1 is the 7z archive inside it, so
  // its path is the item name setup.7z without a folder.
  EXPECT_EQ(link_.Archives()[0].formatIndex, 1);
  EXPECT_EQ(link_.Archives()[0].path, Path("setup.7z.001"));
  EXPECT_EQ(link_.Archives()[1].formatIndex, 0);
  EXPECT_EQ(link_.Archives()[1].path, u"setup.7z");
  EXPECT_EQ(link_.Last().defaultItemName, u"setup");
  // The first volume is already the path of level 0. VolumePaths and VolumesSize cover only those
  // after it, here one file of archive.size() - half bytes.
  EXPECT_EQ(link_.VolumePaths(), (std::vector<UString>{Path("setup.7z.002")}));
  EXPECT_EQ(link_.VolumesSize(), archive.size() - half);
  uint32_t count = 0;
  ASSERT_EQ(link_.Last().handler->ItemCount(&count), kOk);
  EXPECT_EQ(count, 2u);
  PropVariant volumes;
  ASSERT_EQ(link_.Archives()[0].handler->GetArchiveProp(39, &volumes), kOk);
  // This count does include the first volume, unlike VolumePaths.
  EXPECT_EQ(volumes.UInt64(), 2u);
}

// The joined volumes are only the carrier of an archive: random bytes in
// them must fail the open, not come out as one item named after the set.
TEST_F(ArchiveOpenerTest, SplitVolumesHoldingNoArchiveAreNotOpened) {
  // The seed is fixed and the output of mt19937 is set by the C++ standard, so each run gets the
  // same bytes.
  std::mt19937 rng(13);
  std::string noise(71000, '\0');
  for (char &c : noise) c = static_cast<char>(rng());
  WriteFileBytes(scratch_ / "setup.exe", std::string(5000, 'M'));
  WriteFileBytes(scratch_ / "setup.7z.001", noise.substr(0, 70000));
  WriteFileBytes(scratch_ / "setup.7z.002", noise.substr(70000));
  EXPECT_EQ(Open("setup.exe"), kFalse);
  EXPECT_FALSE(link_.IsOpen());
  // No level may stay behind, not even the Split one that joins the volumes.
  EXPECT_TRUE(link_.Archives().empty());
  EXPECT_EQ(link_.FailedOpenErrorInfo().errorFormatIndex, -1);
}

TEST_F(ArchiveOpenerTest, AProgramFileWithoutAnyArchiveIsNotOpened) {
  WriteFileBytes(scratch_ / "setup.exe", "MZ not an archive");
  EXPECT_EQ(Open("setup.exe"), kFalse);
  EXPECT_EQ(link_.FailedOpenErrorInfo().errorFormatIndex, -1);
}

TEST(DefaultItemName, DropsTheFormatsExtensionOrTheLastOne) {
  // The format's extension is matched without regard to case, and another extension is dropped in
  // its place, as in setup.exe. When nothing can be dropped, or nothing would be left (noext,
  // .7z), a "~" is added so that the item's name differs from the file's. Spaces at the end of the
  // shortened name go too, and addExt is put on after the cut: x.tgz becomes x.tar.
  struct Case { const char *file, *ext, *addExt, *name; } cases[] = {
      {"setup.exe", "7z", "", "setup"},     {"data.7z", "7z", "", "data"},   {"DATA.7Z", "7z", "", "DATA"},
      {"a.7z.001", "001", "", "a.7z"},      {"noext", "7z", "", "noext~"},   {".7z", "7z", "", ".7z~"},
      {"x.tgz", "tgz", ".tar", "x.tar"},    {"name  .7z", "7z", "", "name"}, {"plain", "", "", "plain~"},
  };
  for (const auto &c : cases) EXPECT_EQ(MakeDefaultItemName(U(c.file), U(c.ext), U(c.addExt)), U(c.name)) << c.file;
}

TEST(VolumeNameSequence, NumbersAndLettersCountOn) {
  // A numbered set has to begin at 1 with leading zeros, so 001 and 0001 are accepted and 101 is
  // refused. The width of the number is kept while counting. A bare 001 has no stem to name the
  // item after, so the item is called "file".
  struct Case { const char *first; bool ok; std::vector<const char *> next; const char *item; } cases[] = {
      {"a.7z.001", true, {"a.7z.002", "a.7z.003"}, "a.7z"},
      {"a.7z.0001", true, {"a.7z.0002"}, "a.7z"},
      {"a.7z.101", false, {}, ""},
      {"a.7z", false, {}, ""},
      {"name.aa", true, {"name.ab", "name.ac"}, "name"},
      {"001", true, {"002"}, "file"},
  };
  for (const auto &c : cases) {
    NArchive::NSplit::VolumeNameSequence seq;
    ASSERT_EQ(seq.Init(U(c.first)), c.ok) << c.first;
    if (!c.ok) continue;
    EXPECT_EQ(seq.ItemName(), U(c.item));
    for (const char *expected : c.next) {
      UString name;
      ASSERT_TRUE(seq.Next(name));
      EXPECT_EQ(name, U(expected));
    }
  }
  NArchive::NSplit::VolumeNameSequence digits;
  ASSERT_TRUE(digits.Init(u"x.001"));
  UString name;
  // 999 steps from 001 lead to 1000: the number grows to four digits instead of wrapping or
  // stopping.
  for (int i = 0; i < 999; ++i) ASSERT_TRUE(digits.Next(name));
  EXPECT_EQ(name, u"x.1000");
  NArchive::NSplit::VolumeNameSequence letters;
  ASSERT_TRUE(letters.Init(u"x.zaa"));
  // The last two letters run through 26 * 26 = 676 names from zaa to zzz. The first one came from
  // Init, which leaves 675 steps.
  for (int i = 0; i < 26 * 26 - 1; ++i) ASSERT_TRUE(letters.Next(name));
  EXPECT_EQ(name, u"x.zzz");
  EXPECT_FALSE(letters.Next(name));  // after zz there is no next name
}

TEST(MultiStream, ReadsStopAtVolumeEndsAndSeeksAnywhere) {
  CMyComPtr<CMultiStream> joined = MakeObject<CMultiStream>();
  CMyComPtr<MemoryInStream> a = MakeObject<MemoryInStream>(std::string("0123456789"));
  CMyComPtr<MemoryInStream> b = MakeObject<MemoryInStream>(std::string("abcdef"));
  // The sizes match the lengths of the two strings, so the joined stream is 16 bytes long and
  // volume 2 starts at offset 10.
  joined->AddVolume(a.get(), 10);
  joined->AddVolume(b.get(), 6);
  ASSERT_EQ(joined->Init(), kOk);
  char buf[32] = {};
  uint32_t got = 0;
  ASSERT_EQ(joined->Seek(7, kSeekSet, nullptr), kOk);
  ASSERT_EQ(joined->Read(buf, 20, &got), kOk);
  // 20 bytes were asked for, but the read ends with volume 1 after offsets 7 to 9. A caller that
  // needs more has to read again.
  EXPECT_EQ(std::string(buf, got), "789");
  ASSERT_EQ(joined->Read(buf, 20, &got), kOk);
  EXPECT_EQ(std::string(buf, got), "abcdef");
  uint64_t pos = 0;
  ASSERT_EQ(joined->Seek(-3, kSeekEnd, &pos), kOk);
  // 16 - 3 = 13, which is offset 3 in volume 2, the letter d.
  EXPECT_EQ(pos, 13u);
  ASSERT_EQ(joined->Read(buf, 2, &got), kOk);
  EXPECT_EQ(std::string(buf, got), "de");
  ASSERT_EQ(joined->Seek(1, kSeekSet, nullptr), kOk);  // back into volume 1
  ASSERT_EQ(joined->Read(buf, 3, &got), kOk);
  EXPECT_EQ(std::string(buf, got), "123");
  // Seeking past the end succeeds, and the read that follows gives kOk with zero bytes.
  ASSERT_EQ(joined->Seek(100, kSeekSet, nullptr), kOk);
  ASSERT_EQ(joined->Read(buf, 3, &got), kOk);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(joined->Seek(-1, kSeekSet, nullptr), kNegativeSeek);
  // 3 is none of the seek origins, and it gets a different error from a negative position.
  EXPECT_EQ(joined->Seek(0, 3, nullptr), kInvalidFunction);
}

} // namespace
