// liblzma as the independent oracle for the branch and delta filters: runs
// data through liblzma's encoder for one filter (chained with LZMA2, as raw
// streams require) and returns the filtered bytes; and as the LZMA2 decoder
// for tests that take streams out of real archives.
#pragma once
#include <cstdint>
#include <vector>

namespace selvane::test {

// `filterId` is one of liblzma's LZMA_FILTER_* IDs; `deltaDistance` is used
// for LZMA_FILTER_DELTA only, `startOffset` (the address of the first byte)
// for the branch filters only.
std::vector<uint8_t> FilterWithLiblzma(const std::vector<uint8_t> &plain, uint64_t filterId,
                                       uint32_t deltaDistance = 1, uint32_t startOffset = 0);

// Decodes a raw LZMA2 stream (as packed in a 7z folder) with liblzma.
std::vector<uint8_t> DecodeRawLzma2(const std::vector<uint8_t> &packed);

} // namespace selvane::test
