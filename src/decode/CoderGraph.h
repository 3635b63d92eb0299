// The coder graph of one folder: which coders there are, how many inputs
// each reads, which inputs are fed by other coders (bonds) and which come
// from the archive (pack streams), and which coder's output is the folder's.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace selvane {

// Input streams are numbered over all coders in coder order: coder 0 owns
// streams 0 .. numStreams-1, coder 1 the next ones, and so on.
struct CoderGraph {
  struct CoderEntry {
    uint32_t numStreams = 0;
  };
  // Input stream `inStreamIndex` is fed by the output of coder `fromCoder`.
  struct Bond {
    uint32_t inStreamIndex = 0;
    uint32_t fromCoder = 0;
  };

  std::vector<CoderEntry> coders;
  std::vector<Bond> bonds;
  std::vector<uint32_t> packStreams;  // position k: the folder's packed stream k
  uint32_t outCoder = 0;

  // Filled by CheckAndMap.
  std::vector<uint32_t> firstStreamOfCoder;
  std::vector<uint32_t> coderOfStream;

  // True for a graph that forms one tree rooted at `outCoder` in which every
  // input stream is fed exactly once; fills the two maps. After it, every
  // index in the graph is in range.
  bool CheckAndMap();

  int FindBondForInStream(uint32_t streamIndex) const;
  int FindPackStream(uint32_t streamIndex) const;
};

// The graph as the folder decoder remembers it, to reuse a mixer.
struct CoderGraphWithIds : CoderGraph {
  std::vector<uint64_t> methodIds;  // one per coder

  // Same stream counts, bonds, method IDs and pack streams; the output coder
  // does not take part.
  bool operator==(const CoderGraphWithIds &other) const;
  bool operator!=(const CoderGraphWithIds &other) const { return !(*this == other); }
};

} // namespace selvane
