// Zstandard folders through the Windows self-extractor under Wine: plain,
// several frames in one folder, behind 7zAES; damaged streams end in a data
// error and leave no file behind.
#include <gtest/gtest.h>

#include "SfxHarness.h"
#include "ZstdArchives.h"

using namespace selvane::test;

TEST(ZstdExtractionE2E, ExtractsPlainMultiFrameAndEncryptedFolders) {
  SfxHarness sfx("zstd");
  sfx.Append(ZstdArchive());
  const RunResult r = sfx.Run({"x", "-y", std::string("-p") + kZstdArchivePassword});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  std::map<std::string, std::string> extracted = sfx.Extracted();
  for (const auto &[path, data] : ZstdArchiveFiles()) EXPECT_TRUE(extracted[path] == data) << path;
}

TEST(ZstdExtractionE2E, DamagedStreamsEndInADataErrorAndLeaveNoFile) {
  SfxHarness sfx("zstd-damaged");
  sfx.Append(DamagedZstdArchive());
  const RunResult r = sfx.Run({"x", "-y"});
  EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
  EXPECT_NE(r.err.find("Data Error : cut.bin"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Data Error : checksum.bin"), std::string::npos) << r.err;
  EXPECT_TRUE(sfx.Extracted().empty());
}
