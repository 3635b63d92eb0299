// The check for a file that an extraction stopped in the middle of writing.
#pragma once
#include <gtest/gtest.h>

#include <string>

namespace selvane::test {

// `written` is the start of `full` and shorter: never the full length,
// never padded or filled with other bytes.
inline ::testing::AssertionResult IsCutShort(const std::string &written, const std::string &full) {
  if (written.size() >= full.size())
    return ::testing::AssertionFailure() << written.size() << " bytes of " << full.size() << ": not cut short";
  if (full.compare(0, written.size(), written) != 0)
    return ::testing::AssertionFailure() << "the " << written.size() << " bytes are not the item's first bytes";
  return ::testing::AssertionSuccess();
}

} // namespace selvane::test
