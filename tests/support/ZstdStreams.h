// Zstandard streams made and read by libzstd, the independent oracle of the
// Zstandard tests and benchmark.
#pragma once
#include <string>

namespace selvane::test {

struct ZstdOptions {
  int level = 3;
  bool checksum = true;
  bool contentSize = true;  // false: the frame does not state its size
  int windowLog = 0;        // 0: the level's own
  bool longMatching = false;
};

// One frame holding `data`.
std::string ZstdCompress(const std::string &data, const ZstdOptions &options = {});

// libzstd's reading of a run of frames; empty with `ok` false when libzstd
// refuses it.
std::string ZstdDecompressOracle(const std::string &frames, bool *ok);

} // namespace selvane::test
