// The mixer's view of a folder: one entry per coder with its sizes and finish
// mode, and the abstract mixer the folder decoder drives (graph, coders,
// sizes, main coder, run).
#pragma once
#include <cstdint>
#include <vector>

#include "codecs/MethodCoder.h"
#include "decode/CoderGraph.h"

namespace selvane::NCoderMixer2 {

// A bond missing where a walk of a checked graph needs one; unreachable for
// graphs that passed CheckAndMap.
struct CInternalError {
  static constexpr uint32_t kMissingBond = 20150213;
  uint32_t code = kMissingBond;
};

class CCoder {
public:
  explicit CCoder(const MethodCoder &created);
  CCoder(const CCoder &) = delete;
  CCoder &operator=(const CCoder &) = delete;

  // Copies the sizes; a null pointer (or a null array) leaves the size absent.
  void SetCoderInfo(const uint64_t *unpackSize, const uint64_t *const *packSizes, bool finish);

  // The simple coder if set, else the multi-stream coder.
  IUnknown *GetUnknown() const;
  template <class Q>
  HRESULT QueryInterface(CMyComPtr<Q> &out) const {
    return GetUnknown()->QueryInterface(Q::kIid, reinterpret_cast<void **>(out.ReceiveOut()));
  }

  // Sets `dataAfterEnd` when a coder in finish mode read less of an input
  // than its pack size says is there.
  HRESULT CheckDataAfterEnd(bool &dataAfterEnd) const;

  CMyComPtr<ICompressCoder> coder;
  CMyComPtr<ICompressCoder2> coder2;
  uint32_t numStreams;
  uint64_t unpackSize = 0;
  const uint64_t *unpackSizePointer = nullptr;  // null or &unpackSize
  std::vector<uint64_t> packSizes;              // one per input stream
  std::vector<const uint64_t *> packSizePointers;
  bool finish = false;
};

class CMixer {
public:
  virtual ~CMixer() = default;

  // Stores a copy of the graph (checked here too) and forgets the coders.
  virtual HRESULT SetGraph(const CoderGraph &graph);
  // Coders are appended in graph order; the stream count must be the graph's.
  virtual HRESULT AppendCoder(const MethodCoder &createdCoder) = 0;
  virtual CCoder &CoderAt(unsigned index) = 0;
  // The coder that runs on the calling thread: the output coder, or with
  // `useFirst` false the first coder below it that is not a one-input filter.
  virtual void ChooseMainCoder(bool useFirst) = 0;
  virtual void ResetBinders() = 0;
  virtual void SetCoderSizes(unsigned index, const uint64_t *unpackSize, const uint64_t *const *packSizes,
                             bool finish) = 0;
  // Runs all coders once. `inStreams` holds one stream per pack stream in
  // graph order, `outStreams` the folder's one output.
  virtual HRESULT Run(ISequentialInStream *const *inStreams, ISequentialOutStream *const *outStreams,
                      ICompressProgressInfo *progress, bool &dataAfterEnd) = 0;
  // Bytes that passed through bond `bondIndex` in the last run.
  virtual uint64_t BondStreamSize(unsigned bondIndex) = 0;

  // True when every input of the coder has an exactly known size: a pack
  // stream, or the output of a filter whose own inputs are all exact.
  bool PackSizesExactForCoder(unsigned coderIndex) const;
  unsigned MainCoderIndex() const { return mainCoderIndex_; }

protected:
  CoderGraph graph_;
  std::vector<bool> isFilter_;
  std::vector<bool> isExternal_;
  unsigned mainCoderIndex_ = 0;
};

} // namespace selvane::NCoderMixer2
