// How an installer treats files that already exist in its target folder:
// "SoftCoverMode" (ask, overwrite all, skip existing) and "SoftUpdateMode"
// (replace, only a newer item, only existing files), with lower-case
// spellings read as absent.
#include <utime.h>

#include "InstallerE2E.h"
#include "console/ConsoleTexts.h"

using namespace selvane;
using namespace selvane::test;
namespace fs = std::filesystem;

namespace {

class InstallerPoliciesE2E : public InstallerE2E {};

constexpr time_t kBeforeItem = 1262304000; // 2010, the items carry 2020
constexpr time_t kAfterItem = 1893456000;  // 2030

TEST_F(InstallerPoliciesE2E, CoverAndUpdateModesDecideWhatHappensToExistingFiles) {
  struct Case {
    std::optional<std::string> cover, update;
    time_t existingTime;
    bool asked, replaced, freshCreated;
  } cases[] = {
      {"CoverAllFile", std::nullopt, kAfterItem, false, true, true},
      {"CoverSkipExistFile", std::nullopt, kBeforeItem, false, false, true},
      {"CoverBeforeCoverage", std::nullopt, kBeforeItem, true, false, true},
      {"coverallfile", std::nullopt, kBeforeItem, true, false, true},
      {std::nullopt, std::nullopt, kBeforeItem, true, false, true},
      {"CoverAllFile", "ReplaceFile", kAfterItem, false, true, true},
      {"CoverAllFile", "UpdateFile", kAfterItem, false, false, true},
      {"CoverAllFile", "UpdateFile", kBeforeItem, false, true, true},
      {"CoverAllFile", "OnlyUpdateExistFile", kBeforeItem, false, true, false},
      {"CoverAllFile", "OnlyUpdateExistFile", kAfterItem, false, false, false},
      {"CoverAllFile", "updatefile", kAfterItem, false, true, true},
      // The question comes only for an item newer than the file.
      {std::nullopt, "UpdateFile", kAfterItem, false, false, true},
      {std::nullopt, "UpdateFile", kBeforeItem, true, false, true},
  };
  int n = 0;
  for (const Case &c : cases) {
    ++n;
    SCOPED_TRACE(c.cover.value_or("(absent)") + " / " + c.update.value_or("(absent)") +
                 (c.existingTime == kAfterItem ? ", file newer" : ", file older"));
    InstallerConfigXml config;
    if (c.cover) config.Set("SoftCoverMode", *c.cover);
    if (c.update) config.Set("SoftUpdateMode", *c.update);
    const fs::path folder = dir_ / ("case" + std::to_string(n));
    const fs::path exe =
        Make({ArchiveOf({{"existing.txt", "from archive"}, {"fresh.txt", "fresh"}}), config.Document()},
             folder / "setup.exe");
    WriteFileBytes(folder / "existing.txt", "on disk");
    const utimbuf times{c.existingTime, c.existingTime};
    ASSERT_EQ(utime((folder / "existing.txt").c_str(), &times), 0);

    // The one answer a question gets is "no".
    const RunResult r = Run(exe, {}, "n\n");
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find(text::kAlreadyExists) != std::string::npos, c.asked) << r.out;
    EXPECT_EQ(FileText(folder / "existing.txt"), c.replaced ? "from archive" : "on disk");
    EXPECT_EQ(FileText(folder / "fresh.txt"), c.freshCreated ? "fresh" : "(missing)");
  }
}

} // namespace
