// How a BCJ2 fuzz input's stream part holds the four BCJ2 inputs: the sizes
// of the call, jump and range-coded streams (LE16 each), those streams, and
// the main stream as the rest. Sizes past the end are cut to what is there.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

namespace selvane::fuzz {

struct Bcj2Input {
  // Main, call, jump, range-coded: the coder's input order.
  std::array<std::string, 4> streams;

  static Bcj2Input Split(const uint8_t *data, size_t size) {
    Bcj2Input in;
    size_t pos = std::min<size_t>(size, 6);
    for (unsigned s = 1; s < 4; ++s) {
      const size_t declared = 2 * s <= size ? size_t(data[2 * s - 2]) | size_t(data[2 * s - 1]) << 8 : 0;
      const size_t n = std::min(declared, size - pos);
      in.streams[s].assign(reinterpret_cast<const char *>(data + pos), n);
      pos += n;
    }
    in.streams[0].assign(reinterpret_cast<const char *>(data + pos), size - pos);
    return in;
  }

  std::string Join() const {
    std::string out;
    for (unsigned s = 1; s < 4; ++s) {
      out += char(streams[s].size());
      out += char(streams[s].size() >> 8);
    }
    return out + streams[1] + streams[2] + streams[3] + streams[0];
  }
};

} // namespace selvane::fuzz
