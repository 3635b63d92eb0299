// What the self-extractor prints, byte for byte, under Wine: the Chinese
// texts as GBK bytes, names in the console's OEM code page (437 in the test
// prefix), the percent line with its erase sequence, damaged items with their
// error lines, counters and exit code 2, "No files to process", and a file
// that is not an archive.
//
// Small archives draw the percent line only right after it was erased (or
// first shown), where the 200 ms interval does not apply, so their standard
// output is deterministic and compared raw. Where a redraw follows another
// without an erase in between (the failed open), the interval decides, and
// the output is compared as a terminal shows it (Visible).
#include <gtest/gtest.h>

#include <filesystem>

#include "TestArchive.h"
#include "SfxHarness.h"
#include "console/ConsoleTexts.h"

using namespace selvane;
using namespace selvane::test;
namespace fs = std::filesystem;

namespace {

// The percent line `line` followed by its erasure.
std::string Percent(const std::string &line) { return line + "\r" + std::string(line.size(), ' ') + "\r"; }

std::string Header(const SfxHarness &sfx, const char *heading = text::kExtractArchive) {
  const std::string path = WinePath(sfx.exe());
  return std::string("\n") + heading + path + "\n\n" + text::kPathLabel + " = " + path + "\n" + text::kTypeLabel +
         " = 7z\n\n";
}

std::string Item(const std::string &mark, const std::string &name) {
  return std::string(text::kExtracting) + mark + " " + name + "\n";
}

std::string AllOk() { return std::string(text::kAllExtracted) + "\n"; }

TEST(ConsoleOutput, SuccessfulExtractionAndTestPrintEveryItemAndTheProgress) {
  SevenZipWriter w;
  w.AddFile(U("a.txt"), "alpha");
  w.AddFile(U("sub/b.txt"), "beta");
  SfxHarness sfx;
  sfx.Append(w.Build());
  // 5 of 9 bytes done after the first item: 55%, one file.
  for (const auto &[command, mark, heading] :
       {std::tuple<const char *, const char *, const char *>{"x", "-", text::kExtractArchive},
        std::tuple<const char *, const char *, const char *>{"t", "T", text::kTestArchive}}) {
    const RunResult r = sfx.Run({command});
    EXPECT_EQ(r.exitCode, 0) << command;
    EXPECT_EQ(r.err, "") << command;
    EXPECT_EQ(r.out, Header(sfx, heading) + Percent("  0%") + Item(mark, "a.txt") + Percent(" 55% 1") +
                         Item(mark, "sub\\b.txt") + Percent("100% 2") + AllOk())
        << command;
  }
}

TEST(ConsoleOutput, NamesAreShownInTheOemCodePageWithUnderscoresForTheRest) {
  SevenZipWriter w;
  w.AddFile(U("\xC3\xBC" "ber.txt"), "alpha");   // u-umlaut: 0x81 in code page 437
  w.AddFile(U("\xE4\xB8\xAD.txt"), "beta");       // a CJK character 437 cannot show
  SfxHarness sfx;
  sfx.Append(w.Build());
  const RunResult r = sfx.Run();
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_EQ(r.out, Header(sfx) + Percent("  0%") + Item("-", "\x81" "ber.txt") + Percent(" 55% 1") +
                       Item("-", "_.txt") + Percent("100% 2") + AllOk());
  // The files themselves keep their real names.
  EXPECT_EQ(ReadFileBytes(sfx.dir() / "\xC3\xBC" "ber.txt"), "alpha");
  EXPECT_EQ(ReadFileBytes(sfx.dir() / "\xE4\xB8\xAD.txt"), "beta");
}

// The archive summary, then the driver's summary, both on standard output.
std::string ErrorSummary(int itemErrors) {
  const std::string count = std::to_string(itemErrors);
  return "\nSub items Errors: " + count + "\n\nArchive Errors\n\nSub items Errors: " + count + "\n";
}

TEST(ConsoleOutput, CrcFailureIsReportedCountedAndKeepsTheDecodedFile) {
  SevenZipWriter w;
  w.AddFile(U("a.txt"), "alpha");
  w.AddFile(U("b.txt"), "beta");
  w.folders[1].crc = TestCrc("beta") ^ 1;
  SfxHarness sfx;
  sfx.Append(w.Build());
  const RunResult r = sfx.Run();
  EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
  EXPECT_EQ(r.err, "ERROR: CRC Failed : b.txt\n");
  EXPECT_EQ(r.out, Header(sfx) + Percent("  0%") + Item("-", "a.txt") + Percent(" 55% 1") + Item("-", "b.txt") +
                       Percent("100% 1") + ErrorSummary(1));
  EXPECT_EQ(ReadFileBytes(sfx.dir() / "a.txt"), "alpha");
  EXPECT_EQ(ReadFileBytes(sfx.dir() / "b.txt"), "beta");
}

TEST(ConsoleOutput, DataErrorIsReportedCountedAndRemovesThePartialFile) {
  SevenZipWriter w;
  w.AddFile(U("good.txt"), std::string(3000, 'g'), Method::kLzma);
  w.AddFile(U("bad.txt"), std::string(3000, 'b'), Method::kLzma);
  w.AddFile(U("bad2.txt"), std::string(3000, 'c'), Method::kLzma);
  // Cut both streams short: the decoder runs out of input.
  for (size_t f : {1, 2}) w.folders[f].packed[0].resize(8);
  SfxHarness sfx;
  sfx.Append(w.Build());
  const RunResult r = sfx.Run();
  EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
  EXPECT_EQ(r.err, "ERROR: Data Error : bad.txt\nERROR: Data Error : bad2.txt\n");
  EXPECT_EQ(Visible(r.out), Visible(Header(sfx)) + Item("-", "good.txt") + Item("-", "bad.txt") +
                                Item("-", "bad2.txt") + ErrorSummary(2));
  EXPECT_EQ(sfx.Extracted(), (std::map<std::string, std::string>{{"good.txt", std::string(3000, 'g')}}));
}

TEST(ConsoleOutput, AFilterThatSelectsNothingSaysSoAndSucceeds) {
  SevenZipWriter w;
  w.AddFile(U("a.txt"), "alpha");
  SfxHarness sfx;
  sfx.Append(w.Build());
  const RunResult r = sfx.Run({"x", "zzz"});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, Header(sfx) + "\nNo files to process\n" + AllOk());
  EXPECT_TRUE(sfx.Extracted().empty());
}

TEST(ConsoleOutput, AFileThatIsNotAnArchiveIsReportedOnStandardError) {
  SfxHarness sfx;
  sfx.Append("this is not an archive");
  const RunResult r = sfx.Run();
  const std::string path = WinePath(sfx.exe());
  EXPECT_EQ(r.err, "ERROR: " + path + "\nCan not open the file as archive\n\n");
  EXPECT_EQ(Visible(r.out), std::string("\n") + text::kExtractArchive + path + "\n");
  // Every percent segment is erased again.
  EXPECT_EQ(r.out.back(), '\r');
  // Nothing could be installed: a failure, not a success.
  EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
}

} // namespace
