// A PPMd variant H encoder with the 7z range encoder, on the codec core's
// model: it makes the streams the decoder tests read back.
#pragma once
#include <cstdint>
#include <string>

namespace selvane::test {

// The 7z PPMd stream of `data` (order 2..64, memory size as the decoder takes
// it), optionally closed with the end mark. Throws if the model cannot be had.
std::string Ppmd7Encode(const std::string &data, unsigned order, uint32_t memorySize, bool endMark = false);

} // namespace selvane::test
