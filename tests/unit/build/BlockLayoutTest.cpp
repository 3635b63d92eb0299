// The default block size of a folder: four dictionaries for large folders,
// finer cuts so that a mid-size folder still gives eight blocks to the
// user's cores, never below one dictionary.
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

TEST(BlockLayout, DefaultBlockSizeSharesAFolderAmongCoresWithoutGoingBelowADictionary) {
  const LayoutCase cases[] = {
      {"a large folder gets four dictionaries", 1024 * kMiB, 8 * kMiB, 32 * kMiB},
      {"eight blocks exactly at four dictionaries", 256 * kMiB, 8 * kMiB, 32 * kMiB},
      {"a mid-size folder is cut into eight", 108 * kMiB, 8 * kMiB, 14 * kMiB},
      {"a share that is not whole MiB rounds up", 100 * kMiB + 1, 8 * kMiB, 13 * kMiB},
      {"a small folder keeps blocks of one dictionary", 40 * kMiB, 8 * kMiB, 8 * kMiB},
      {"a folder smaller than the dictionary is one block", kMiB, 8 * kMiB, 8 * kMiB},
      {"a dictionary that is not whole MiB rounds up", 4 * kMiB, 3 * kMiB / 2, 2 * kMiB},
      {"the largest level's dictionary", 8192 * kMiB, 64 * kMiB, 256 * kMiB},
  };
  for (const LayoutCase &c : cases)
    EXPECT_EQ(DefaultBlockSize(c.folderSize, c.dictSize), c.expected) << c.what;
}

} // namespace
