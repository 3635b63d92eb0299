// The Windows self-extractor under Wine over archives with Deflate,
// Deflate64, ARM64 and RISC-V in the combinations real archives use: each
// extracts to exactly its items; a damaged packed stream ends the item with
// a data error, the run with exit code 2, and leaves no file for the item.
#include <gtest/gtest.h>

#include "MethodArchives.h"
#include "SfxHarness.h"

using namespace selvane::test;

namespace {

class MethodArchiveExtractionE2E : public ::testing::TestWithParam<MethodArchiveCase> {};

TEST_P(MethodArchiveExtractionE2E, ExtractsExactlyTheItems) {
  const KnownArchive archive = GetParam().make(false);
  SfxHarness sfx("methods");
  sfx.Append(archive.bytes);
  const RunResult r = sfx.Run({"x", "-y"});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_EQ(sfx.Extracted(), ExpectedTree(archive));
}

TEST_P(MethodArchiveExtractionE2E, DamagedStreamEndsInADataErrorAndLeavesNoItem) {
  const KnownArchive archive = GetParam().make(true);
  SfxHarness sfx("methods-damaged");
  sfx.Append(archive.bytes);
  const RunResult r = sfx.Run({"x", "-y"});
  EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
  EXPECT_NE((r.out + r.err).find("Data Error"), std::string::npos) << r.out << r.err;
  EXPECT_EQ(sfx.Extracted().count(archive.items.front().name), 0u);
}

INSTANTIATE_TEST_SUITE_P(Methods, MethodArchiveExtractionE2E, ::testing::ValuesIn(MethodArchiveCases()),
                         [](const ::testing::TestParamInfo<MethodArchiveCase> &info) {
                           return std::string(info.param.name);
                         });

} // namespace
