/*
 * Takes an eighth of the folder, caps it at half the dictionary, then raises it to at least 1 MiB
 * and whole MiB.
 */
#include "BlockLayout.h"

#include <algorithm>

namespace selvane::build {

namespace {
constexpr uint64_t kMiB = uint64_t{1} << 20;
constexpr uint64_t kBlocksPerFolder = 8;
} // namespace

uint64_t DefaultBlockSize(uint64_t folderSize, uint32_t dictSize) {
  const uint64_t share = (folderSize + kBlocksPerFolder - 1) / kBlocksPerFolder;
  const uint64_t block = std::max(kMiB, std::min(uint64_t{dictSize} / 2, share));
  return (block + kMiB - 1) / kMiB * kMiB;
}

} // namespace selvane::build
