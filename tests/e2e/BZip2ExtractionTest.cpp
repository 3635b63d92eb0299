// 7z archives with BZip2 folders through the Windows build under Wine: the
// same archives and damage as the native run, with the program's threads,
// files and console as Windows gives them.
#include <gtest/gtest.h>

#include "BZip2Archives.h"
#include "SfxHarness.h"

using namespace selvane::test;

namespace {

std::pair<RunResult, std::map<std::string, std::string>> RunUnderWine(const std::string &archive,
                                                                      const std::vector<std::string> &args) {
  SfxHarness sfx("bzip2");
  sfx.Append(archive);
  RunResult r = sfx.Run(args);
  return {r, sfx.Extracted()};
}

class BZip2ArchiveE2E : public ::testing::TestWithParam<BZip2ArchiveCase> {};

TEST_P(BZip2ArchiveE2E, ExtractsExactlyItsFiles) { CheckBZip2Extraction(GetParam(), RunUnderWine); }

INSTANTIATE_TEST_SUITE_P(Writers, BZip2ArchiveE2E, ::testing::ValuesIn(BZip2ArchiveCases()),
                         [](const ::testing::TestParamInfo<BZip2ArchiveCase> &info) { return info.param.name; });

TEST(BZip2DamagedArchiveE2E, EndsTheDamagedItemsWithADataErrorAndLeavesNoneOfThem) {
  CheckDamagedBZip2Extraction(RunUnderWine);
}

} // namespace
