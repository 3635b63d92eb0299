// Every real-world fixture archive appended to the Windows self-extractor and
// run under Wine, with the same table and checks as the native run.
#include <gtest/gtest.h>

#include "FixtureExtraction.h"
#include "WineRunner.h"

using namespace selvane::test;

namespace {

SelfExtractorHost WineHost() {
  SelfExtractorHost host;
  host.program = WindowsExe();
  host.appendArchive = true;
  host.run = RunUnderWine;
  host.shownPath = WinePath;
  return host;
}

class WineFixtureExtraction : public ::testing::TestWithParam<FixtureRun> {};

TEST_P(WineFixtureExtraction, MatchesTheManifest) { CheckFixtureRun(GetParam(), WineHost()); }

INSTANTIATE_TEST_SUITE_P(Fixtures, WineFixtureExtraction, ::testing::ValuesIn(FixtureRuns()),
                         [](const ::testing::TestParamInfo<FixtureRun> &info) { return FixtureRunName(info.param); });

} // namespace
