// The multi-threaded mixer: every coder of the folder runs at once, the main
// coder on the calling thread and each other coder on a thread of its own,
// joined by stream binders. Every folder, even a one-coder one, runs here.
// Decoding only: each coder has one output.
#pragma once
#include <memory>
#include <vector>

#include "decode/CoderMixer.h"
#include "decode/StreamBinder.h"
#include "decode/VirtThread.h"

namespace selvane::NCoderMixer2 {

class CCoderMT final : public CVirtThread, public CCoder {
public:
  explicit CCoderMT(const MethodCoder &created);
  ~CCoderMT() override { WaitThreadFinish(); }

  // On the coder's own thread: no progress.
  void Execute() override { Code(nullptr); }
  // Runs the coder once on the filled stream slots, stores the result, and
  // releases every slot, which closes the binders at both ends.
  void Code(ICompressProgressInfo *progress);
  void ReleaseStreams();

  HRESULT result = kOk;
  std::vector<CMyComPtr<ISequentialInStream>> inStreams;    // one per input
  std::vector<CMyComPtr<ISequentialOutStream>> outStreams;  // one output when decoding

private:
  std::vector<ISequentialInStream *> inStreamPointers_;
  std::vector<ISequentialOutStream *> outStreamPointers_;
};

class CMixerMT final : public CMyUnknownImp<IUnknown>, public CMixer {
public:
  HRESULT SetGraph(const CoderGraph &graph) override;
  HRESULT AppendCoder(const MethodCoder &createdCoder) override;
  CCoder &CoderAt(unsigned index) override { return *coders_[index]; }
  void ChooseMainCoder(bool useFirst) override;
  void ResetBinders() override;
  void SetCoderSizes(unsigned index, const uint64_t *unpackSize, const uint64_t *const *packSizes,
                     bool finish) override;
  HRESULT Run(ISequentialInStream *const *inStreams, ISequentialOutStream *const *outStreams,
              ICompressProgressInfo *progress, bool &dataAfterEnd) override;
  uint64_t BondStreamSize(unsigned bondIndex) override { return binders_[bondIndex]->ProcessedSize(); }

private:
  HRESULT ConnectStreams(ISequentialInStream *const *inStreams, ISequentialOutStream *const *outStreams);
  void ReleaseAllStreams();
  HRESULT CombineResults() const;

  // Declared before the coders so the binders outlive the binder streams
  // the coders' slots may still hold.
  std::vector<std::unique_ptr<StreamBinder>> binders_;
  std::vector<std::unique_ptr<CCoderMT>> coders_;
};

} // namespace selvane::NCoderMixer2
