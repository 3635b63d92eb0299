// The check for an item whose output file could not be created: the
// self-extractor reports path errors neither on the console nor in its
// counts, so the item shows only its skip mark and the run succeeds.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ConsoleScreen.h"
#include "ProgramRunner.h"
#include "console/ConsoleTexts.h"

namespace selvane::test {

// `item` as stored in the archive, with '/' separators.
inline void ExpectQuietlySkipped(const RunResult &r, std::string item) {
  ASSERT_FALSE(r.timedOut);
  const std::string out = Visible(r.out);
  EXPECT_EQ(r.exitCode, 0) << out << r.err;
  EXPECT_EQ(r.err, "");
  std::replace(item.begin(), item.end(), '/', '\\');
  EXPECT_NE(out.find(std::string(text::kExtracting) + ". " + item + "\n"), std::string::npos) << out;
  EXPECT_NE(out.find(text::kAllExtracted), std::string::npos) << out;
}

} // namespace selvane::test
