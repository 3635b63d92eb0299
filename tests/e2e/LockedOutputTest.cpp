// An existing output file that another program has in use, under Wine: the
// installer can neither delete it (the answer yes to the overwrite question)
// nor overwrite it in place (the answer all, or the configured overwrite-all
// mode). It names the failure, skips the item, leaves the file as it was,
// extracts the other items and ends as a run with item errors.
#include <gtest/gtest.h>

#include "HeldFile.h"
#include "SkippedItem.h"
#include "TestArchive.h"
#include "SfxHarness.h"

using namespace selvane;
using namespace selvane::test;

namespace {

struct LockedCase {
  const char *name;
  const char *coverMode;  // SoftCoverMode
  const char *answers;    // to the overwrite question
};

void PrintTo(const LockedCase &c, std::ostream *os) { *os << c.name; }

const LockedCase kCases[] = {
    {"AnsweredYes", "CoverBeforeCoverage", "y\n"},
    {"AnsweredAll", "CoverBeforeCoverage", "a\n"},
    {"ConfiguredOverwriteAll", "CoverAllFile", ""},
};

class LockedOutput : public ::testing::TestWithParam<LockedCase> {
protected:
  void SetUp() override {
    if (!std::filesystem::exists(HoldFileExe())) GTEST_SKIP() << "no holder program: " << HoldFileExe();
  }
};

TEST_P(LockedOutput, ReportsTheItemSkipsItAndExtractsTheRest) {
  const LockedCase &c = GetParam();
  SevenZipWriter w;
  for (const char *name : {"first.txt", "used.txt", "last.txt"}) w.AddFile(U(name), std::string("new ") + name);
  SfxHarness sfx("locked");
  sfx.Build(w.Build(), ConfigDocument({{"SoftCoverMode", c.coverMode}}));
  WriteFileBytes(sfx.dir() / "used.txt", "in use");

  {
    const HeldFile held(sfx.dir() / "used.txt");
    ASSERT_TRUE(held.IsHeld());
    ExpectSkippedWithError(sfx.Run({}, c.answers), "used.txt");
  }
  EXPECT_EQ(sfx.Extracted(), (std::map<std::string, std::string>{
                                 {"first.txt", "new first.txt"}, {"used.txt", "in use"}, {"last.txt", "new last.txt"}}));
}

INSTANTIATE_TEST_SUITE_P(Answers, LockedOutput, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LockedCase> &info) { return info.param.name; });

} // namespace
