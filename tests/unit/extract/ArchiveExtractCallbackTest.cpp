// The item extraction callback driven by a stand-in handler: where files
// land, the overwrite and update policies, and what happens after each
// item's result.
#include <gtest/gtest.h>

#include <filesystem>

#include "FakeArchive.h"
#include "RecordingUi.h"
#include "TestPaths.h"
#include "extract/ArchiveExtractCallback.h"

using namespace selvane;
using namespace selvane::test;
namespace fs = std::filesystem;

namespace {

// The two times lie far enough apart that rounding by the file system cannot make them equal or
// swap their order.
constexpr uint64_t kOld = 0x01D0000000000000;
constexpr uint64_t kNew = 0x01D1000000000000;

// Each Extract call makes a new callback, while ui_ and the output folder live as long as the
// test. Policies and remembered answers therefore end with a run, but questions, results and
// announcements in ui_ add up over several runs.
class ExtractCallbackTest : public ::testing::Test {
protected:
  ExtractCallbackTest() { fs::create_directories(out_); }

  // Runs one extraction of `items` into the output folder.
  HRESULT Extract(std::vector<FakeItem> items, OverwriteMode overwrite = OverwriteMode::kAsk,
                  UpdateMode update = UpdateMode::kReplaceAll, bool testMode = false) {
    OpenedArchive arc;
    arc.handler = MakeObject<FakeArchive>(std::move(items)).get();
    CMyComPtr<CArchiveExtractCallback> callback = MakeObject<CArchiveExtractCallback>();
    callback->SetPolicies(overwrite, update);
    ExtractionOptions options;
    callback->BeginExtraction(options, arc, ui_.get(), testMode, Utf8ToUtf16(out_.string()));
    // A null index list with the count 0xFFFFFFFF asks for all items. The test flag goes both to
    // the handler here and to BeginExtraction above, and the two must agree.
    const HRESULT result = arc.handler->Extract(nullptr, 0xFFFFFFFF, testMode, callback.get());
    callback->EndExtraction();
    // The callback goes away on return, so its counts are copied to the fixture, also after a
    // failed run.
    files_ = callback->NumFiles();
    folders_ = callback->NumFolders();
    return result;
  }
  std::string Read(const std::string &relative) { return ReadFileBytes(out_ / relative); }
  // Makes an existing file with a known time. The file is opened a second time with kOpenAlways,
  // which keeps the bytes just written. A failed ASSERT leaves only this helper, and the test body
  // goes on.
  void Put(const std::string &relative, const std::string &bytes, uint64_t mTime = kOld) {
    fs::create_directories((out_ / relative).parent_path());
    WriteFileBytes(out_ / relative, bytes);
    platform::OutputFile touch;
    ASSERT_TRUE(touch.Open(Utf8ToUtf16((out_ / relative).string()), platform::kOpenAlways));
    ASSERT_TRUE(touch.SetTimes(nullptr, &mTime, &mTime));
  }
  // Every file below the scratch folder, relative to it.
  std::vector<std::string> Tree() {
    std::vector<std::string> all;
    for (const auto &e : fs::recursive_directory_iterator(scratch_.path()))
      all.push_back(fs::relative(e.path(), scratch_.path()).generic_string());
    // Directory iteration has no fixed order, so the names are sorted before they are compared
    // with a list.
    std::sort(all.begin(), all.end());
    return all;
  }

  ScratchDir scratch_{"xcb"};
  // Must stay below scratch_, from which it is initialised. The empty last part gives the path a
  // closing separator, so an item name can be appended directly, as the expected question text
  // does.
  fs::path out_ = scratch_.path() / "out" / "";
  CMyComPtr<RecordingUi> ui_ = MakeObject<RecordingUi>();
  uint64_t files_ = 0, folders_ = 0;
};

// By default an item is newer than a file made by Put, whose default time is kOld.
FakeItem File(const char *path, std::string data, uint64_t mTime = kNew) {
  FakeItem item;
  item.path = Utf8ToUtf16(path);
  item.data = std::move(data);
  item.mTime = mTime;
  return item;
}

TEST_F(ExtractCallbackTest, WritesFilesAndFoldersAndCountsThem) {
  FakeItem dir;
  dir.path = u"docs";
  dir.isDir = true;
  ASSERT_EQ(Extract({dir, File("docs\\a.txt", "alpha"), File("deep/er/b.bin", "beta")}), kOk);
  EXPECT_EQ(Read("docs/a.txt"), "alpha");
  EXPECT_EQ(Read("deep/er/b.bin"), "beta");
  EXPECT_EQ(files_, 2u);
  EXPECT_EQ(folders_, 1u);
  EXPECT_EQ(ui_->announced, (std::vector<std::string>{"0:docs", "0:docs\\a.txt", "0:deep/er/b.bin"}));
  EXPECT_EQ(ui_->results, (std::vector<int32_t>{0, 0, 0}));
}

// The whole scratch folder is listed, so a file that landed beside `out` would show up. Parts
// named `..` are dropped, not resolved: a/../../escape5 becomes a/escape5. A colon turns into an
// underscore, giving C_ and s.txt_ads; the device name nul gets one in front, and an empty path
// becomes a single underscore.
TEST_F(ExtractCallbackTest, HostileItemPathsLandInsideTheOutputFolder) {
  ASSERT_EQ(Extract({File("..\\..\\escape1", "1"), File("/abs/escape2", "2"), File("C:\\escape3", "3"),
                     File("\\\\server\\share\\escape4", "4"), File("a/../../escape5", "5"), File("nul", "6"),
                     File("s.txt:ads", "7"), File("", "8")}),
            kOk);
  EXPECT_EQ(Tree(), (std::vector<std::string>{"out", "out/C_", "out/C_/escape3", "out/_", "out/_nul", "out/a",
                                              "out/a/escape5", "out/abs", "out/abs/escape2", "out/escape1",
                                              "out/s.txt_ads", "out/server", "out/server/share",
                                              "out/server/share/escape4"}));
}

TEST_F(ExtractCallbackTest, SkipExistingAndOverwriteAll) {
  Put("a.txt", "old");
  ASSERT_EQ(Extract({File("a.txt", "new")}, OverwriteMode::kSkipExisting), kOk);
  EXPECT_EQ(Read("a.txt"), "old");
  EXPECT_TRUE(ui_->questions.empty());

  // Overwriting has to get past the read-only state, and the new file must not inherit it, which
  // the last check looks at.
  fs::permissions(out_ / "a.txt", fs::perms::owner_read);  // read-only
  ASSERT_EQ(Extract({File("a.txt", "newer")}, OverwriteMode::kOverwriteAll), kOk);
  EXPECT_EQ(Read("a.txt"), "newer");
  EXPECT_NE(fs::status(out_ / "a.txt").permissions() & fs::perms::owner_write, fs::perms::none);
}

// A plain No or Yes settles one file only, so 1, 2 and 3 each raise a question. The third answer,
// auto rename, also covers file 4, which leaves the count at three.
TEST_F(ExtractCallbackTest, AnswersToTheOverwriteQuestionPersistForTheRun) {
  for (const char *name : {"1", "2", "3", "4", "5"}) Put(name, "old");
  ui_->answers = {kAnswerNo, kAnswerYes, kAnswerAutoRename};
  ASSERT_EQ(Extract({File("1", "n1"), File("2", "n2"), File("3", "n3"), File("4", "n4")}), kOk);
  EXPECT_EQ(Read("1"), "old");
  EXPECT_EQ(Read("2"), "n2");
  EXPECT_EQ(Read("3"), "old");
  EXPECT_EQ(Read("3 (2)"), "n3");
  EXPECT_EQ(Read("4 (2)"), "n4");  // auto rename stays on without asking
  EXPECT_EQ(ui_->questions.size(), 3u);
  EXPECT_EQ(ui_->questions[0], Utf8ToUtf16(out_.string()) + u"1 <- 1");

  // A new run asks again, so the earlier auto rename is forgotten. The one answer covers both
  // files, and the total goes from 3 to 4.
  ui_->answers = {kAnswerNoToAll};
  ASSERT_EQ(Extract({File("1", "x"), File("2", "x")}), kOk);
  EXPECT_EQ(Read("1"), "old");
  EXPECT_EQ(Read("2"), "n2");
  EXPECT_EQ(ui_->questions.size(), 4u);

  ui_->answers = {kAnswerYesToAll};
  ASSERT_EQ(Extract({File("1", "y1"), File("5", "y5")}), kOk);
  EXPECT_EQ(Read("1"), "y1");
  EXPECT_EQ(Read("5"), "y5");
  EXPECT_EQ(ui_->questions.size(), 5u);
}

// Cancel ends the whole run with kAbort, so b is never written. A name supplied by the user goes
// through the same path cleaning as an item's: both `..` parts are dropped and the file lands
// directly in the output folder.
TEST_F(ExtractCallbackTest, CancelStopsTheRunAndSuppliedNamesStayInside) {
  Put("a", "old");
  ui_->answers = {kAnswerCancel};
  EXPECT_EQ(Extract({File("a", "new"), File("b", "b")}), kAbort);
  EXPECT_FALSE(fs::exists(out_ / "b"));

  ui_->answers = {kAnswerUseSuppliedName};
  ui_->supplied = u"..\\..\\outside";
  ASSERT_EQ(Extract({File("a", "supplied")}), kOk);
  EXPECT_EQ(Read("outside"), "supplied");
  EXPECT_EQ(Read("a"), "old");
}

// The update mode is applied even when overwriting is set to all, and a file it skips raises no
// question.
TEST_F(ExtractCallbackTest, UpdateModesCompareModificationTimes) {
  Put("same", "old", kNew);
  Put("older", "old", kOld);
  ASSERT_EQ(Extract({File("same", "x", kNew), File("older", "x", kNew), File("fresh", "x")}, OverwriteMode::kOverwriteAll,
                    UpdateMode::kUpdateNewer),
            kOk);
  EXPECT_EQ(Read("same"), "old");  // equal times: skipped, nothing asked
  EXPECT_EQ(Read("older"), "x");
  EXPECT_EQ(Read("fresh"), "x");

  // The file holds x from the run before. An item without a time does not replace it, and sub/new
  // is not written because this mode only touches files that exist.
  FakeItem noTime = File("older", "y");
  noTime.mTime.reset();
  ASSERT_EQ(Extract({noTime, File("sub/new", "z")}, OverwriteMode::kOverwriteAll, UpdateMode::kUpdateExistingOnly), kOk);
  EXPECT_EQ(Read("older"), "x");
  EXPECT_FALSE(fs::exists(out_ / "sub" / "new"));
  EXPECT_TRUE(fs::is_directory(out_ / "sub"));  // folders are still made
  EXPECT_TRUE(ui_->questions.empty());
}

// A failed item does not fail the run: Extract returns kOk and the outcome shows only in the
// results. Encryption changes what happens to the file, not what is reported, so both CRC errors
// arrive as 3.
TEST_F(ExtractCallbackTest, DataErrorsDeleteTheFilePlainCrcErrorsKeepIt) {
  FakeItem data = File("data", "partial"), crc = File("crc", "decoded"), password = File("pw", "garbage");
  // Decrypted with a wrong password: the bytes are garbage, not a damaged copy.
  FakeItem encryptedCrc = File("enc", "garbage");
  data.result = kOpDataError;
  crc.result = kOpCrcError;
  password.result = kOpWrongPassword;
  encryptedCrc.result = kOpCrcError;
  encryptedCrc.encrypted = true;
  ASSERT_EQ(Extract({data, crc, password, encryptedCrc}), kOk);
  EXPECT_FALSE(fs::exists(out_ / "data"));
  EXPECT_FALSE(fs::exists(out_ / "pw"));
  EXPECT_FALSE(fs::exists(out_ / "enc"));
  EXPECT_EQ(Read("crc"), "decoded");
  EXPECT_EQ(ui_->results, (std::vector<int32_t>{2, 3, 9, 3}));
}

// The item has 10000 bytes but only 5000 are written. The file must end at 5000, and it is kept,
// unlike one with a data error.
TEST_F(ExtractCallbackTest, PreallocatedFilesAreCutToTheBytesWritten) {
  FakeItem big = File("big", std::string(10000, 'q'));
  big.written = 5000;
  big.result = kOpUnexpectedEnd;
  ASSERT_EQ(Extract({big}), kOk);
  EXPECT_EQ(fs::file_size(out_ / "big"), 5000u);
}

TEST_F(ExtractCallbackTest, TestModeWritesNothingAndAnnouncesTests) {
  ASSERT_EQ(Extract({File("t.txt", "x")}, OverwriteMode::kAsk, UpdateMode::kReplaceAll, true), kOk);
  EXPECT_FALSE(fs::exists(out_ / "t.txt"));
  // The prefix 1 marks a test, where an extraction announces 0.
  EXPECT_EQ(ui_->announced, (std::vector<std::string>{"1:t.txt"}));
}

// The folder exists beforehand and must go. keep.txt does not, which shows that an anti item for
// an absent file creates nothing and does not fail the run.
TEST_F(ExtractCallbackTest, AntiItemsRemoveWhatTheyName) {
  fs::create_directories(out_ / "gone");
  FakeItem anti;
  anti.path = u"gone";
  anti.isDir = true;
  anti.isAnti = true;
  FakeItem antiFile = File("keep.txt", "");
  antiFile.isAnti = true;
  ASSERT_EQ(Extract({anti, antiFile}), kOk);
  EXPECT_FALSE(fs::exists(out_ / "gone"));
  EXPECT_FALSE(fs::exists(out_ / "keep.txt"));
}

TEST_F(ExtractCallbackTest, ItemAndFolderTimesAreApplied) {
  FakeItem dir;
  dir.path = u"d";
  dir.isDir = true;
  dir.mTime = kOld;
  // The folder comes first, and writing d/f into it changes its time, so a time set only when the
  // folder is made would be lost.
  ASSERT_EQ(Extract({dir, File("d/f", "x", kOld + 10000000)}), kOk);
  platform::PathInfo info;
  ASSERT_TRUE(platform::FindFileInfo(Utf8ToUtf16((out_ / "d" / "f").string()), info));
  // Both sides are divided by 10000000, so a file system that stores coarser times still passes.
  EXPECT_EQ(info.modificationTime / 10000000, (kOld + 10000000) / 10000000);
  ASSERT_TRUE(platform::FindFileInfo(Utf8ToUtf16((out_ / "d").string()), info));
  // Set after the file was written into it.
  EXPECT_EQ(info.modificationTime / 10000000, kOld / 10000000);
}

} // namespace
