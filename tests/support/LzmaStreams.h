// Raw LZMA and LZMA2 streams made with liblzma (an independent encoder), with
// the coder properties 7z stores beside them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace selvane::test {

struct EncodedStream {
  std::vector<uint8_t> props; // 5 bytes for LZMA, 1 byte for LZMA2
  std::string packed;
};

// LZMA1 as 7z stores it: no header; by default without an end marker (the
// folder's unpack size ends it), with `endMarker` the marker is written.
EncodedStream EncodeRawLzma(const std::string &data, bool endMarker = false, uint32_t dictSize = 1 << 20);
// LZMA2 chunks, ending with the 0x00 end chunk.
EncodedStream EncodeRawLzma2(const std::string &data, uint32_t dictSize = 1 << 20);

} // namespace selvane::test
