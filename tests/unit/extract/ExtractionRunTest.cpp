// The extraction run over a stand-in format: what it prints, where items go,
// and how a missing archive is refused.
#include <gtest/gtest.h>

#include <filesystem>

#include "FakeArchive.h"
#include "TestPaths.h"
#include "codecs/Codecs.h"
#include "console/ConsoleTexts.h"
#include "console/ExtractCallbackConsole.h"
#include "extract/ExtractionRun.h"
#include "extract/ExtractionTexts.h"

using namespace selvane;
using namespace selvane::test;
namespace fs = std::filesystem;

namespace {

// CreateFake takes no arguments, so the items reach it through this global. A test sets it before
// Run; otherwise the items of an earlier test would still be there.
std::vector<FakeItem> g_items;

IInArchive *CreateFake() { return new FakeArchive(g_items); }

// Runs the full extraction over one fake format, with the console writing into strings. The
// archive is called setup.exe although the format's extension is fak, so it is the magic in its
// content that makes it open.
class ExtractionRunTest : public ::testing::Test {
protected:
  ExtractionRunTest() {
    FormatEntry fake;
    fake.name = u"Fake";
    fake.createHandler = CreateFake;
    fake.extensions.push_back({u"fak", u""});
    codecs_->formats.push_back(fake);
    WriteFileBytes(scratch_ / "setup.exe", std::string(FakeArchive::kMagic, 8));
    options_.outputFolder = Utf8ToUtf16((scratch_.path() / "target" / "").string());
    options_.overwriteMode = OverwriteMode::kOverwriteAll;
  }
  // Run can be called more than once in a test. Each call builds its own filter and statistics,
  // but out_, err_ and the console's counters carry on.
  HRESULT Run(std::vector<const char *> words = {"*"}) {
    ItemFilter filter;
    for (const char *w : words) filter.AddWord(true, Utf8ToUtf16(w), true, true);
    filter.Finalise();
    UString message;
    ExtractionStats stats;
    const HRESULT result = RunExtraction(*codecs_, {Utf8ToUtf16((scratch_ / "setup.exe").string())},
                                         *filter.FirstRoot(), options_, console_.get(), console_.get(), message, stats);
    files_ = stats.numFiles;
    return result;
  }

  ScratchDir scratch_{"run"};
  CMyComPtr<CCodecs> codecs_ = MakeObject<CCodecs>();
  ExtractionOptions options_;
  // The order of these members matters: the streams hold pointers to the strings and the console
  // holds pointers to the streams, so each must be built before its user and destroyed after it.
  AString out_, err_;
  CStdOutStream outStream_{&out_}, errStream_{&err_};
  // Reports success with zero bytes, which is the end of input, so a prompt could never wait for a
  // key.
  StdInLineReader input_{[](void *, uint32_t, uint32_t &read) { read = 0; return true; }};
  CMyComPtr<CExtractCallbackConsole> console_ =
      MakeObject<CExtractCallbackConsole>(&outStream_, &errStream_, &outStream_, input_, false);
  uint64_t files_ = 0;
};

FakeItem Item(const char *path, const char *data) {
  FakeItem item;
  item.path = Utf8ToUtf16(path);
  item.data = data;
  return item;
}

TEST_F(ExtractionRunTest, ExtractsSelectedItemsIntoTheOutputFolder) {
  g_items = {Item("a.txt", "A"), Item("b.bin", "B"), Item("docs\\c.txt", "C")};
  ASSERT_EQ(Run({"*.txt"}), kOk);
  EXPECT_EQ(ReadFileBytes(scratch_ / "target" / "a.txt"), "A");
  EXPECT_EQ(ReadFileBytes(scratch_ / "target" / "docs" / "c.txt"), "C");
  EXPECT_FALSE(fs::exists(scratch_ / "target" / "b.bin"));
  EXPECT_EQ(files_, 2u);
  const std::string path = (scratch_ / "setup.exe").string();
  // The output is compared whole, so blank lines count too. Item names are printed as the archive
  // stores them: docs\c.txt keeps its backslash although the file lands in a docs folder.
  EXPECT_EQ(out_, AString("\n") + text::kExtractArchive + path + "\n\n" + text::kPathLabel + " = " + path + "\n" +
                      text::kTypeLabel + " = Fake\n\n" + text::kExtracting + "- a.txt\n" + text::kExtracting +
                      "- docs\\c.txt\n" + text::kAllExtracted + "\n");
  EXPECT_EQ(err_, "");
}

// The output folder is made only once an item is selected, so a filter that matches nothing leaves
// the disk as it was and still ends with kOk.
TEST_F(ExtractionRunTest, NothingSelectedCreatesNoFolder) {
  g_items = {Item("a.txt", "A")};
  ASSERT_EQ(Run({"nomatch"}), kOk);
  EXPECT_FALSE(fs::exists(scratch_ / "target"));
  EXPECT_NE(out_.find(AString("\nNo files to process\n") + text::kAllExtracted + "\n"), AString::npos);
}

// Unlike a run with nothing selected, a test run does make the target folder. The T before the
// name takes the place of the dash printed for extraction.
TEST_F(ExtractionRunTest, TestModeCreatesTheFolderButNoFiles) {
  g_items = {Item("a.txt", "A")};
  options_.testMode = true;
  ASSERT_EQ(Run(), kOk);
  EXPECT_TRUE(fs::is_directory(scratch_ / "target"));
  EXPECT_FALSE(fs::exists(scratch_ / "target" / "a.txt"));
  EXPECT_NE(out_.find(AString(text::kExtracting) + "T a.txt\n"), AString::npos);
}

// The star is replaced by the archive's name without its extension, here setup for setup.exe.
TEST_F(ExtractionRunTest, StarInTheOutputFolderIsTheArchiveName) {
  g_items = {Item("a.txt", "A")};
  options_.outputFolder = Utf8ToUtf16((scratch_.path() / "out" / "*" / "").string());
  ASSERT_EQ(Run(), kOk);
  EXPECT_EQ(ReadFileBytes(scratch_ / "out" / "setup" / "a.txt"), "A");
}

// All items share the root folder setup and the output folder ends in the same name, so that root
// is dropped: setup\a.txt lands in x/setup, not in x/setup/setup.
TEST_F(ExtractionRunTest, RepeatedRootFolderIsNotDoubled) {
  g_items = {Item("setup\\a.txt", "A"), Item("setup\\b.txt", "B")};
  options_.outputFolder = Utf8ToUtf16((scratch_.path() / "x" / "setup" / "").string());
  ASSERT_EQ(Run(), kOk);
  EXPECT_EQ(ReadFileBytes(scratch_ / "x" / "setup" / "a.txt"), "A");
  EXPECT_FALSE(fs::exists(scratch_ / "x" / "setup" / "setup"));
}

// An archive that does not open is told apart from one that opens and has errors: the first
// counter goes to 1 and the second stays 0. The caller has to look at the counter, since the
// result is kOk.
TEST_F(ExtractionRunTest, UnopenableArchiveIsCountedNotReturned) {
  WriteFileBytes(scratch_ / "setup.exe", "not the magic");
  ASSERT_EQ(Run(), kOk);
  EXPECT_EQ(err_, "ERROR: " + (scratch_ / "setup.exe").string() + "\nCan not open the file as archive\n\n");
  EXPECT_EQ(console_->NumArchivesFailedToOpen(), 1u);
  EXPECT_EQ(console_->NumArchivesWithErrors(), 0u);
}

// A path that is missing or names a folder is refused by a thrown text, not by a result or a
// counter. FAIL is reached only if Run returns normally, and it leaves the test at once.
TEST_F(ExtractionRunTest, MissingArchiveOrFolderIsRefused) {
  fs::remove(scratch_ / "setup.exe");
  try {
    Run();
    FAIL();
  } catch (const char *text) {
    EXPECT_STREQ(text, text::kArchiveMissing);
  }
  fs::create_directory(scratch_ / "setup.exe");
  try {
    Run();
    FAIL();
  } catch (const char *text) {
    EXPECT_STREQ(text, text::kArchiveIsFolder);
  }
}

} // namespace
