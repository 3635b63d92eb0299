// 7z archives with BZip2 folders through the native self-extractor: every
// way of making them extracts to exactly its files, and a damaged block ends
// its items with a data error and leaves no file of them behind.
#include <gtest/gtest.h>

#include "BZip2Archives.h"
#include "NativeSfx.h"

using namespace selvane::test;

namespace {

std::pair<RunResult, std::map<std::string, std::string>> RunNative(const std::string &archive,
                                                                   const std::vector<std::string> &args) {
  NativeSfx sfx(archive, "bzip2");
  RunResult r = sfx.Run(args);
  return {r, sfx.Extracted()};
}

class BZip2Archive : public ::testing::TestWithParam<BZip2ArchiveCase> {};

TEST_P(BZip2Archive, ExtractsExactlyItsFiles) { CheckBZip2Extraction(GetParam(), RunNative); }

INSTANTIATE_TEST_SUITE_P(Writers, BZip2Archive, ::testing::ValuesIn(BZip2ArchiveCases()),
                         [](const ::testing::TestParamInfo<BZip2ArchiveCase> &info) { return info.param.name; });

TEST(BZip2DamagedArchive, EndsTheDamagedItemsWithADataErrorAndLeavesNoneOfThem) {
  CheckDamagedBZip2Extraction(RunNative);
}

} // namespace
