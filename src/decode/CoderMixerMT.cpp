// Connecting, starting and joining the coders of one folder run, and the
// choice of the run's result.
#include "decode/CoderMixerMT.h"

namespace selvane::NCoderMixer2 {

// Buffer size for both sides of every bond.
static constexpr uint32_t kBondBufSize = 0x80000;

CCoderMT::CCoderMT(const MethodCoder &created)
    : CCoder(created), inStreams(created.numStreams), outStreams(1),
      inStreamPointers_(created.numStreams, nullptr), outStreamPointers_(1, nullptr) {}

// Runs the coder to its end and leaves the outcome in `result` instead of returning it, so that
// Run can weigh all coders together once they have finished.
void CCoderMT::Code(ICompressProgressInfo *progress) {
  for (size_t i = 0; i < inStreams.size(); ++i) inStreamPointers_[i] = inStreams[i].get();
  for (size_t i = 0; i < outStreams.size(); ++i) outStreamPointers_[i] = outStreams[i].get();
  // No exception may leave this call: it would skip the stream release below, and on a worker
  // thread it would end the process.
  try {
    if (coder)
      result = coder->Code(inStreamPointers_[0], outStreamPointers_[0], packSizePointers[0], unpackSizePointer,
                           progress);
    else
      result = coder2->Code(inStreamPointers_.data(), packSizePointers.data(), numStreams,
                            outStreamPointers_.data(), &unpackSizePointer, 1, progress);
  } catch (...) {
    result = kFail;
  }
  // Always, also after a failure: an input released early tells its writer
  // to stop, an output released tells its reader the stream has ended.
  ReleaseStreams();
}

void CCoderMT::ReleaseStreams() {
  for (auto &s : inStreams) s.Release();
  for (auto &s : outStreams) s.Release();
  for (auto &p : inStreamPointers_) p = nullptr;
  for (auto &p : outStreamPointers_) p = nullptr;
}

// Coders go before binders, as their stream slots may still refer to binder ends. Afterwards
// binder i belongs to bond i, and coders have to be appended again.
HRESULT CMixerMT::SetGraph(const CoderGraph &graph) {
  coders_.clear();
  binders_.clear();
  RINOK(CMixer::SetGraph(graph));
  return GuardedCall([&]() -> HRESULT {
    for (size_t i = 0; i < graph_.bonds.size(); ++i) binders_.push_back(std::make_unique<StreamBinder>());
    return kOk;
  });
}

HRESULT CMixerMT::AppendCoder(const MethodCoder &createdCoder) {
  const size_t index = coders_.size();
  // The coder's position is the number already appended, so it is compared with the graph entry at
  // that index. A coder with several inputs needs the multi-stream interface.
  if (index >= graph_.coders.size() || createdCoder.IsEmpty() ||
      createdCoder.numStreams != graph_.coders[index].numStreams ||
      (createdCoder.numStreams != 1 && !createdCoder.coder2))
    return kInvalidArg;
  return GuardedCall([&]() -> HRESULT {
    coders_.push_back(std::make_unique<CCoderMT>(createdCoder));
    isFilter_.push_back(createdCoder.isFilter);
    isExternal_.push_back(createdCoder.isExternal);
    return kOk;
  });
}

// Reads `isFilter_`, so the coders must be appended first. If output coder 0 is a filter fed by
// coder 1, and coder 1 is no filter, then `useFirst` false selects coder 1.
void CMixerMT::ChooseMainCoder(bool useFirst) {
  uint32_t c = graph_.outCoder;
  if (!useFirst && graph_.coders[c].numStreams == 1) {
    while (isFilter_[c]) {
      const uint32_t s = graph_.firstStreamOfCoder[c];
      // A filter that reads straight from the archive has no coder below it, so it becomes the
      // main coder itself.
      if (graph_.FindPackStream(s) >= 0) break;
      const int bond = graph_.FindBondForInStream(s);
      if (bond < 0) throw CInternalError();
      c = graph_.bonds[bond].fromCoder;
      // A coder with several inputs is taken as it is, because there is no single input to follow
      // further.
      if (graph_.coders[c].numStreams != 1) break;
    }
  }
  mainCoderIndex_ = c;
}

// Run does not call this, so resetting between runs is up to the caller.
void CMixerMT::ResetBinders() {
  for (auto &binder : binders_) binder->Reset();
}

void CMixerMT::SetCoderSizes(unsigned index, const uint64_t *unpackSize, const uint64_t *const *packSizes,
                             bool finish) {
  coders_[index]->SetCoderInfo(unpackSize, packSizes, finish);
}

// Fills every stream slot: bonds first, then the folder's output and the pack streams.
HRESULT CMixerMT::ConnectStreams(ISequentialInStream *const *inStreams, ISequentialOutStream *const *outStreams) {
  for (size_t b = 0; b < graph_.bonds.size(); ++b) {
    const CoderGraph::Bond &bond = graph_.bonds[b];
    const uint32_t reader = graph_.coderOfStream[bond.inStreamIndex];
    // Turns the graph-wide stream number into the reader's own input number. If coder 0 has 1
    // stream and coder 1 has 2, stream 2 belongs to coder 1 and is its input 2 - 1 = 1.
    const uint32_t local = bond.inStreamIndex - graph_.firstStreamOfCoder[reader];
    CCoderMT &readCoder = *coders_[reader];
    CCoderMT &writeCoder = *coders_[bond.fromCoder];
    binders_[b]->CreateStreams(readCoder.inStreams[local], writeCoder.outStreams[0]);

    CMyComPtr<ICompressSetBufSize> readBuf, writeBuf;
    readCoder.QueryInterface(readBuf);
    writeCoder.QueryInterface(writeBuf);
    // The buffer size is set only if both ends support it, so the two sides of a bond get the same
    // size or both keep their own.
    if (readBuf && writeBuf) {
      RINOK(readBuf->SetInBufSize(local, kBondBufSize));
      RINOK(writeBuf->SetOutBufSize(0, kBondBufSize));
    }
  }
  // No bond uses this slot: a bond from the output coder would reach it twice, which the graph
  // check rejects.
  coders_[graph_.outCoder]->outStreams[0] = outStreams[0];
  for (size_t j = 0; j < graph_.packStreams.size(); ++j) {
    const uint32_t s = graph_.packStreams[j];
    const uint32_t c = graph_.coderOfStream[s];
    coders_[c]->inStreams[s - graph_.firstStreamOfCoder[c]] = inStreams[j];
  }
  return kOk;
}

void CMixerMT::ReleaseAllStreams() {
  for (auto &coder : coders_) coder->ReleaseStreams();
}

// Connects the streams, prepares and starts a thread for each coder but the main one, runs the
// main coder on the calling thread, then waits for the others. The coders must overlap in time
// because they feed each other through the binders.
HRESULT CMixerMT::Run(ISequentialInStream *const *inStreams, ISequentialOutStream *const *outStreams,
                      ICompressProgressInfo *progress, bool &dataAfterEnd) {
  dataAfterEnd = false;
  if (coders_.size() != graph_.coders.size() || mainCoderIndex_ >= coders_.size()) return kFail;

  HRESULT hr = GuardedCall([&] { return ConnectStreams(inStreams, outStreams); });
  // All threads are created before any is started. If a later creation failed with some already
  // running, those could wait forever on a bond whose other end never runs.
  for (size_t i = 0; hr == kOk && i < coders_.size(); ++i)
    if (i != mainCoderIndex_) hr = GuardedCall([&] { return coders_[i]->Create(); });
  if (hr != kOk) {
    // Nothing has started: drop the binder ends so no slot outlives the run.
    ReleaseAllStreams();
    return hr;
  }

  for (size_t i = 0; i < coders_.size(); ++i)
    if (i != mainCoderIndex_) coders_[i]->Start();
  // Comes after the other starts, since this call blocks until the main coder is done and that
  // coder may need their data.
  coders_[mainCoderIndex_]->Code(progress);
  // All threads must be joined before the results are read, because each one writes its own
  // coder's `result`.
  for (size_t i = 0; i < coders_.size(); ++i)
    if (i != mainCoderIndex_) coders_[i]->WaitExecuteFinish();

  RINOK(CombineResults());
  // Reached only after a successful run, so leftover input is not reported on top of a failure.
  for (const auto &coder : coders_) RINOK(coder->CheckDataAfterEnd(dataAfterEnd));
  return kOk;
}

// One fault often makes neighbouring coders fail too, so the results are ranked instead of taking
// the first. With kFail from coder 0 and kFalse from coder 1, the run returns kFalse.
HRESULT CMixerMT::CombineResults() const {
  const auto any = [this](HRESULT wanted) {
    for (const auto &coder : coders_)
      if (coder->result == wanted) return true;
    return false;
  };
  if (any(kAbort)) return kAbort;
  if (any(kOutOfMemory)) return kOutOfMemory;
  // Specific error codes come before the general ones; among several, the lowest coder index wins.
  for (const auto &coder : coders_) {
    const HRESULT r = coder->result;
    if (r != kOk && r != kFalse && r != kOutputCut && r != kFail) return r;
  }
  // Ranks above kFail, which is also what a caught exception leaves behind and so says less about
  // the cause.
  if (any(kFalse)) return kFalse;
  // A writer cut off by a reader that had enough is not a failure.
  for (const auto &coder : coders_)
    if (coder->result != kOk && coder->result != kOutputCut) return coder->result;
  return kOk;
}

} // namespace selvane::NCoderMixer2
