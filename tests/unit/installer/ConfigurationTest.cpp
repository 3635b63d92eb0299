// Reading the configuration document: the shared table of documents and
// expected stores (tests/data/installer/config-cases), the default document,
// and what InstallerConfig makes of them.
#include <gtest/gtest.h>

#include <filesystem>

#include "TestPaths.h"
#include "installer/config/ConfigurationListing.h"
#include "installer/config/DefaultConfiguration.h"
#include "installer/config/InstallerConfig.h"

namespace fs = std::filesystem;
using namespace selvane;

namespace {

// Feeds XML documents to the configuration reader and compares the outcome as plain text, then
// checks the values InstallerConfig derives from such a document. The document tests go through
// ListingOf, which reads into fresh stores and prints them, so a rejected document shows up as a
// bare "[Application]" line. Sample documents are found relative to this source file, which
// therefore has to be present where the tests run.
fs::path CasesDir() { return fs::path(__FILE__).parent_path() / ".." / ".." / "data" / "installer" / "config-cases"; }

// Starts from empty stores on each call, so nothing from an earlier document can leak into the
// listing.
std::string ListingOf(const std::string &document) {
  TextMap store;
  ShortcutEntries shortcuts;
  ReadConfigurationDocument(document, store, shortcuts);
  return ListConfiguration(store, shortcuts);
}

TEST(ConfigurationDocument, EveryCaseOfTheSharedTableReadsAsExpected) {
  int cases = 0;
  for (const auto &entry : fs::directory_iterator(CasesDir())) {
    if (entry.path().extension() != ".xml") continue;
    ++cases;
    fs::path expected = entry.path();
    // Pairs the files by name: "x.xml" is checked against "x.expected" beside it. The
    // default-document.xml used below lies in the same folder, so it is a case here as well.
    expected.replace_extension(".expected");
    SCOPED_TRACE(entry.path().filename().string());
    EXPECT_EQ(ListingOf(test::ReadFileBytes(entry.path())), test::ReadFileBytes(expected));
  }
  // Without this check an empty folder would let the test pass with nothing compared.
  EXPECT_GT(cases, 0) << "no cases found in " << CasesDir();
}

TEST(ConfigurationDocument, DefaultDocumentIsTheSpecifiedBytes) {
  const std::string &d = DefaultConfigurationDocument();
  EXPECT_EQ(d.size(), 737u);
  EXPECT_EQ(d, test::ReadFileBytes(CasesDir() / "default-document.xml"));
  // Looks at the first line end only. A document with no line end fails too, since npos + 1 wraps
  // to 0 and differs from npos.
  EXPECT_EQ(d.find('\n'), d.find("\r\n") + 1) << "CRLF line ends";
  EXPECT_EQ(ListingOf(d),
            "[Application]\nExtractAfterRun=\nExtractBeforeRun=\nFinishDelSfxFile=false\nSoftChoosePath=\n"
            "SoftFilePath=\nSoftFileSize=100000\nSoftRunMode=\nSoftTitle=\nTargetFolderDelFile=\n");
}

TEST(ConfigurationDocument, TextEndsAtTheFirstZeroByte) {
  std::string d = DefaultConfigurationDocument();
  // The explicit length 8 keeps the leading zero byte, at which a C string literal would otherwise
  // end. The root element is still open at that point, so the text before the zero is incomplete
  // XML.
  d.insert(d.find("<ShortcutConfig"), std::string("\0<broken", 8));
  EXPECT_EQ(ListingOf(d), "[Application]\n") << "the cut document is not well-formed";
  EXPECT_FALSE(IsWellFormedConfiguration(d));
}

TEST(ConfigurationDocument, TextEndingInsideACharacterIsNotReadPastItsEnd) {
  // TinyXML steps over the length a UTF-8 lead byte announces; under
  // AddressSanitizer a step past the end of the text shows here.
  for (const char *cut : {"\xC3", "\xE6\x97", "\xF0\x9F\x98"}) {
    // The three endings each lack one byte: C3 announces two bytes, E6 three and F0 four.
    const std::string d = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><TheConfigure><Application><SoftTitle>" +
                          std::string(cut);
    EXPECT_FALSE(IsWellFormedConfiguration(d));
    EXPECT_EQ(ListingOf(d), "[Application]\n");
  }
}

TEST(ConfigurationDocument, DeepNestingIsRefusedNotFollowed) {
  std::string d = "<TheConfigure><Application><SoftTitle>x</SoftTitle>";
  // The tags are never closed, so the document is malformed at any depth. What the test adds is
  // that reading 100000 levels returns instead of exhausting the stack.
  for (int i = 0; i < 100000; ++i) d += "<a>";
  EXPECT_FALSE(IsWellFormedConfiguration(d));
  // The complete SoftTitle before the nesting is not kept either: a refused document yields no
  // values at all.
  EXPECT_EQ(ListingOf(d), "[Application]\n");
}

TEST(InstallerConfig, EmptyBeforeLoadAndWithoutResource) {
  InstallerConfig config;
  EXPECT_EQ(config.GetValue(u"FinishDelSfxFile"), u"");
  // Null means not loaded yet; after a load without a document the list exists but is empty.
  EXPECT_EQ(config.GetShortcutEntries(), nullptr);
  config.LoadFrom(nullptr, u"C:\\Downloads\\setup.exe", nullptr, [](int) { return UString(); });
  EXPECT_EQ(config.GetValue(u"FinishDelSfxFile"), u"");
  ASSERT_NE(config.GetShortcutEntries(), nullptr);
  EXPECT_TRUE(config.GetShortcutEntries()->empty());
  // With no folder configured, the target falls back to the folder of the installer itself, ending
  // in a backslash.
  EXPECT_EQ(config.GetTargetFolder(), u"C:\\Downloads\\");
  EXPECT_EQ(config.GetModulePath(), u"C:\\Downloads\\setup.exe");
}

TEST(InstallerConfig, LoadsValuesShortcutsAndTargetFolder) {
  const std::string doc =
      "<TheConfigure><Application><SoftChoosePath>ProgramFiles</SoftChoosePath>"
      "<SoftFilePath>Vendor\\App</SoftFilePath></Application>"
      "<ShortcutConfig><S><ShortcutPos>Desktop</ShortcutPos></S></ShortcutConfig></TheConfigure>";
  InstallerConfig config;
  config.LoadFrom(nullptr, u"C:\\Downloads\\setup.exe", &doc,
                  [](int id) { return id == 38 ? UString(u"C:\\Program Files") : UString(); });
  EXPECT_EQ(config.GetTargetFolder(), u"C:\\Program Files\\Vendor\\App\\");
  // Must stop the test on failure, because front() on an empty list is undefined.
  ASSERT_EQ(config.GetShortcutEntries()->size(), 1u);
  EXPECT_EQ(config.GetShortcutEntries()->front()->Get(u"ShortcutPos"), u"Desktop");
}

} // namespace
