/*
 * Encodes fixed-size blocks of the data on two threads, one taking the even blocks and the other
 * the odd, then joins them in block order once both have finished.
 */
#include "Lzma2Blocks.h"

#include <thread>
#include <vector>

namespace selvane::bench {

test::EncodedStream EncodeLzma2Blocks(const std::string &data, uint32_t dictSize, size_t blockSize) {
  std::vector<std::string> blocks((data.size() + blockSize - 1) / blockSize);
  std::vector<uint8_t> props;
  auto encodeEvery = [&](size_t first) {
    // The stride of two gives each thread its own elements, and block 0 alone sets props, so no
    // lock is needed.
    for (size_t b = first; b < blocks.size(); b += 2) {
      test::EncodedStream e = test::EncodeRawLzma2(data.substr(b * blockSize, blockSize), dictSize);
      blocks[b] = std::move(e.packed);
      if (b == 0) props = e.props;
    }
  };
  std::thread second(encodeEvery, 1);
  encodeEvery(0);
  second.join();
  return {props, test::JoinLzma2Blocks(blocks)};
}

} // namespace selvane::bench
