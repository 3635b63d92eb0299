// The default block size of a folder: half a dictionary for large folders,
// finer cuts so that a mid-size folder still gives eight blocks to the
// user's cores, never below 1 MiB.
#include <gtest/gtest.h>

#include "BlockLayout.h"

using selvane::build::DefaultBlockSize;

namespace {

constexpr uint64_t kMiB = uint64_t{1} << 20;

struct LayoutCase {
  const char *what;
  uint64_t folderSize;
  uint32_t dictSize;
  uint64_t expected;
};

TEST(BlockLayout, DefaultBlockSizeIsHalfADictionaryCutFinerForEightBlocksNeverBelowOneMiB) {
  const LayoutCase cases[] = {
      {"a large folder gets half a dictionary", 1024 * kMiB, 8 * kMiB, 4 * kMiB},
      {"eight blocks exactly at half a dictionary", 32 * kMiB, 8 * kMiB, 4 * kMiB},
      {"a mid-size folder is cut into eight", 24 * kMiB, 8 * kMiB, 3 * kMiB},
      {"a share that is not whole MiB rounds up", 20 * kMiB + 1, 8 * kMiB, 3 * kMiB},
      {"a small folder keeps blocks of 1 MiB", 5 * kMiB, 8 * kMiB, kMiB},
      {"a folder smaller than 1 MiB is one block", 1000, 8 * kMiB, kMiB},
      {"half a dictionary that is not whole MiB rounds up", 1024 * kMiB, 3 * kMiB, 2 * kMiB},
      {"the smallest level's dictionary", 1024 * kMiB, 256 << 10, kMiB},
      {"the largest level's dictionary", 8192 * kMiB, 64 * kMiB, 32 * kMiB},
  };
  for (const LayoutCase &c : cases)
    EXPECT_EQ(DefaultBlockSize(c.folderSize, c.dictSize), c.expected) << c.what;
}

} // namespace
