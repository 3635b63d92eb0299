// The native self-extractor over archives with Deflate, Deflate64, ARM64 and
// RISC-V in the combinations real archives use: each extracts to exactly its
// items; with a damaged packed stream the item ends with a data error, the
// run with exit code 2, and no file is left that could pass for the item.
#include <gtest/gtest.h>

#include <map>

#include "MethodArchives.h"
#include "NativeSfx.h"

using namespace selvane::test;

namespace {

class MethodArchiveExtraction : public ::testing::TestWithParam<MethodArchiveCase> {};

TEST_P(MethodArchiveExtraction, ExtractsExactlyTheItems) {
  const KnownArchive archive = GetParam().make(false);
  const NativeSfx sfx(archive.bytes, "methods");
  const RunResult r = sfx.Run({"x", "-y"});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_EQ(sfx.Extracted(), ExpectedTree(archive));
}

TEST_P(MethodArchiveExtraction, DamagedStreamEndsInADataErrorAndLeavesNoItem) {
  const KnownArchive archive = GetParam().make(true);
  const NativeSfx sfx(archive.bytes, "methods-damaged");
  const RunResult r = sfx.Run({"x", "-y"});
  EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
  EXPECT_NE((r.out + r.err).find("Data Error"), std::string::npos) << r.out << r.err;
  // The damaged item is gone; items of other, undamaged folders are whole.
  const std::map<std::string, std::string> extracted = sfx.Extracted();
  const KnownItem &damaged = archive.items.front();
  EXPECT_EQ(extracted.count(damaged.name), 0u) << damaged.name;
  for (const KnownItem &item : archive.items) {
    const auto it = extracted.find(item.name);
    if (it != extracted.end()) {
      EXPECT_EQ(it->second, item.data) << item.name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Methods, MethodArchiveExtraction, ::testing::ValuesIn(MethodArchiveCases()),
                         [](const ::testing::TestParamInfo<MethodArchiveCase> &info) {
                           return std::string(info.param.name);
                         });

} // namespace
