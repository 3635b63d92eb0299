// How large the independent LZMA2 blocks of a folder are when the user does
// not say: the self-extractor decodes blocks on all cores, so their size sets
// both the ratio (each block forgets what came before) and how evenly the
// user's cores share the work.
#pragma once
#include <cstdint>

namespace selvane::build {

// Four dictionaries per block keep the ratio close to one stream's. A folder
// that would make fewer than eight such blocks is cut finer, never below one
// dictionary, so that two to eight cores all have blocks to decode and the
// last block does not leave all but one of them waiting. Whole MiB.
uint64_t DefaultBlockSize(uint64_t folderSize, uint32_t dictSize);

} // namespace selvane::build
