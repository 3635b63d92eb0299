// The check for an item whose output file could not be created: the
// self-extractor names the failure on standard error, counts it, shows the
// item with its skip mark, goes on with the other items and ends as a run
// with item errors.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ConsoleScreen.h"
#include "ProgramRunner.h"
#include "console/ConsoleTexts.h"

namespace selvane::test {

// `item` as stored in the archive, with '/' separators.
inline void ExpectSkippedWithError(const RunResult &r, std::string item) {
  ASSERT_FALSE(r.timedOut);
  const std::string out = Visible(r.out);
  EXPECT_EQ(r.exitCode, 2) << out << r.err;
  const std::string fileName = item.substr(item.find_last_of('/') + 1);
  EXPECT_EQ(r.err.rfind("ERROR: Can not ", 0), 0u) << r.err;
  EXPECT_NE(r.err.find(fileName + "\n"), std::string::npos) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  std::replace(item.begin(), item.end(), '/', '\\');
  EXPECT_NE(out.find(std::string(text::kExtracting) + ". " + item + "\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\nSub items Errors: 1\n"), std::string::npos) << out;
  EXPECT_EQ(out.find(text::kAllExtracted), std::string::npos) << out;
}

} // namespace selvane::test
