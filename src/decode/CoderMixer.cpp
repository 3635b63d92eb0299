// Coder entries of the mixer and the graph walks shared by every mixer.
#include "decode/CoderMixer.h"

namespace selvane::NCoderMixer2 {

CCoder::CCoder(const MethodCoder &created)
    : coder(created.coder), coder2(created.coder2), numStreams(created.numStreams),
      packSizes(created.numStreams, 0), packSizePointers(created.numStreams, nullptr) {}

// The pointers handed to the coder aim at this object's own copies, so the caller's values may go
// away after the call. They stay valid because the vectors keep the size set in the constructor
// and the object cannot be copied.
void CCoder::SetCoderInfo(const uint64_t *unpackSizeIn, const uint64_t *const *packSizesIn, bool finishIn) {
  unpackSizePointer = nullptr;
  if (unpackSizeIn) {
    unpackSize = *unpackSizeIn;
    unpackSizePointer = &unpackSize;
  }
  for (uint32_t i = 0; i < numStreams; ++i) {
    packSizePointers[i] = nullptr;
    if (packSizesIn && packSizesIn[i]) {
      packSizes[i] = *packSizesIn[i];
      packSizePointers[i] = &packSizes[i];
    }
  }
  finish = finishIn;
}

IUnknown *CCoder::GetUnknown() const {
  if (coder) return coder.get();
  return coder2.get();
}

// Only ever raises the flag, so one variable can collect the answer over several coders; the
// caller clears it first. A coder that cannot report its consumed size is passed over without an
// error.
HRESULT CCoder::CheckDataAfterEnd(bool &dataAfterEnd) const {
  constexpr uint64_t kUnknown = ~uint64_t{0};
  const auto test = [&](uint64_t processed, uint64_t packSize) {
    // With a pack size of 100 and 90 bytes read, the flag is set in finish mode only. Reading the
    // full 100 or more does not set it.
    if (processed != kUnknown && processed < packSize && finish) dataAfterEnd = true;
  };
  if (coder) {
    if (packSizePointers.empty() || !packSizePointers[0]) return kOk;
    CMyComPtr<ICompressGetInStreamProcessedSize> getSize;
    if (coder.QueryInterface(getSize) != kOk || !getSize) return kOk;
    uint64_t processed = kUnknown;
    RINOK(getSize->GetInStreamProcessedSize(&processed));
    test(processed, *packSizePointers[0]);
    return kOk;
  }
  CMyComPtr<ICompressGetInStreamProcessedSize2> getSize2;
  if (coder2.QueryInterface(getSize2) != kOk || !getSize2) return kOk;
  for (uint32_t i = 0; i < numStreams; ++i) {
    if (!packSizePointers[i]) continue;
    uint64_t processed = kUnknown;
    RINOK(getSize2->GetInStreamProcessedSize2(i, &processed));
    test(processed, *packSizePointers[i]);
  }
  return kOk;
}

HRESULT CMixer::SetGraph(const CoderGraph &graph) {
  return GuardedCall([&]() -> HRESULT {
    graph_ = graph;
    // Every walk and every stream slot of a run relies on the maps and on
    // the indices being in range.
    if (!graph_.CheckAndMap()) return kInvalidArg;
    // These lists are refilled one entry per coder as coders are appended, so entries from the
    // previous graph must not remain.
    isFilter_.clear();
    isExternal_.clear();
    mainCoderIndex_ = 0;
    return kOk;
  });
}

// Follows the bonds towards the pack streams and stops at the first producer that is not a filter.
// The recursion ends because the checked graph is a tree. All coders must have been appended,
// since `isFilter_` is indexed here.
bool CMixer::PackSizesExactForCoder(unsigned coderIndex) const {
  const uint32_t first = graph_.firstStreamOfCoder[coderIndex];
  for (uint32_t k = 0; k < graph_.coders[coderIndex].numStreams; ++k) {
    const uint32_t s = first + k;
    if (graph_.FindPackStream(s) >= 0) continue;
    const int bond = graph_.FindBondForInStream(s);
    if (bond < 0) throw CInternalError();
    const uint32_t from = graph_.bonds[bond].fromCoder;
    if (!isFilter_[from] || !PackSizesExactForCoder(from)) return false;
  }
  return true;
}

} // namespace selvane::NCoderMixer2
