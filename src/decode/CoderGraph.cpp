// Validation of a folder's coder graph and the maps between streams and coders.
#include "decode/CoderGraph.h"

namespace selvane {

bool CoderGraph::CheckAndMap() {
  firstStreamOfCoder.clear();
  coderOfStream.clear();
  if (coders.empty() || bonds.size() != coders.size() - 1) return false;

  // The total is checked before the map is sized, so hostile stream counts
  // cannot make it large.
  uint64_t total = 0;
  for (const CoderEntry &coder : coders) total += coder.numStreams;
  if (total != bonds.size() + packStreams.size()) return false;

  firstStreamOfCoder.reserve(coders.size());
  coderOfStream.reserve(static_cast<size_t>(total));
  for (uint32_t c = 0; c < coders.size(); ++c) {
    firstStreamOfCoder.push_back(static_cast<uint32_t>(coderOfStream.size()));
    coderOfStream.insert(coderOfStream.end(), coders[c].numStreams, c);
  }

  // Walk the tree from the output coder; a coder reached twice (two bonds
  // into it, or a cycle) or out of range fails.
  std::vector<bool> visited(coders.size(), false);
  std::vector<uint32_t> pending{outCoder};
  while (!pending.empty()) {
    const uint32_t c = pending.back();
    pending.pop_back();
    if (c >= coders.size() || visited[c]) return false;
    visited[c] = true;
    for (uint32_t k = 0; k < coders[c].numStreams; ++k) {
      const uint32_t s = firstStreamOfCoder[c] + k;
      if (FindPackStream(s) >= 0) continue;
      const int bond = FindBondForInStream(s);
      if (bond < 0) return false;
      pending.push_back(bonds[bond].fromCoder);
    }
  }
  for (bool v : visited)
    if (!v) return false;
  return true;
}

int CoderGraph::FindBondForInStream(uint32_t streamIndex) const {
  for (size_t i = 0; i < bonds.size(); ++i)
    if (bonds[i].inStreamIndex == streamIndex) return static_cast<int>(i);
  return -1;
}

int CoderGraph::FindPackStream(uint32_t streamIndex) const {
  for (size_t i = 0; i < packStreams.size(); ++i)
    if (packStreams[i] == streamIndex) return static_cast<int>(i);
  return -1;
}

bool CoderGraphWithIds::operator==(const CoderGraphWithIds &other) const {
  if (coders.size() != other.coders.size() || bonds.size() != other.bonds.size() ||
      packStreams != other.packStreams || methodIds != other.methodIds)
    return false;
  for (size_t i = 0; i < coders.size(); ++i)
    if (coders[i].numStreams != other.coders[i].numStreams) return false;
  for (size_t i = 0; i < bonds.size(); ++i)
    if (bonds[i].inStreamIndex != other.bonds[i].inStreamIndex || bonds[i].fromCoder != other.bonds[i].fromCoder)
      return false;
  return true;
}

} // namespace selvane
