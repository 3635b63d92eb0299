// Test-only BCJ2 encoder: splits x86 code into the four BCJ2 streams so the
// decoder core can be tested on round trips and on damaged streams.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace selvane::test {

struct Bcj2Streams {
  std::vector<uint8_t> main, call, jump, rangeCoded;
  std::vector<uint8_t> &operator[](unsigned stream);
  const std::vector<uint8_t> &operator[](unsigned stream) const {
    return const_cast<Bcj2Streams &>(*this)[stream];
  }
};

// Decides for a branch at `position` with absolute target `target` whether
// the encoder converts it (any choice decodes; real encoders convert targets
// inside the file).
using Bcj2ConvertRule = std::function<bool(size_t position, uint32_t target)>;

Bcj2Streams Bcj2Encode(const std::vector<uint8_t> &code, const Bcj2ConvertRule &convert);

} // namespace selvane::test
