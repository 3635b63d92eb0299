// How large the independent LZMA2 blocks of a folder are when the user does
// not say: the self-extractor decodes blocks on all cores, so their size sets
// the ratio (each block forgets what came before), how evenly the user's
// cores share the work, and how well each core's window stays in its caches.
#pragma once
#include <cstdint>

namespace selvane::build {

// Half a dictionary per block: a block's window then stays in the
// processor's caches far better than a whole dictionary's, which makes
// decoding markedly cheaper for a small loss in ratio (a mixed 150 MiB
// folder at level 6: 4 MiB blocks decode with 10% less processor time than
// 13 MiB ones and make the archive 0.5% larger). A folder that would make
// fewer than eight such blocks is cut finer, never below 1 MiB, so that two
// to eight cores all have blocks to decode and the last block does not leave
// all but one of them waiting. Whole MiB.
uint64_t DefaultBlockSize(uint64_t folderSize, uint32_t dictSize);

} // namespace selvane::build
