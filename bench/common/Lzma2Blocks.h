// LZMA2 streams of independent blocks, each starting with a dictionary reset,
// as multi-threaded writers make them; encoded with liblzma on two threads.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "LzmaStreams.h"

namespace selvane::bench {

test::EncodedStream EncodeLzma2Blocks(const std::string &data, uint32_t dictSize, size_t blockSize);

} // namespace selvane::bench
