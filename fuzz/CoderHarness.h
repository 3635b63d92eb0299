// Drives one single-stream method, created through the codec registry as the
// folder decoder creates it, over a decoder fuzz input: properties, finish
// mode, buffer sizes and threads as the input's flags say, then Code into a
// bounded sink. The result does not matter; only how the coder gets there.
#pragma once
#include <cstdint>

#include "BoundedSink.h"
#include "DecoderInput.h"
#include "MemoryInStream.h"
#include "codecs/CodecTable.h"

namespace selvane::fuzz {

// `prepare` runs after the properties are set and before Code (a password,
// say); it gets the coder.
template <class Prepare>
void RunMethod(uint64_t methodId, const DecoderInput &in, Prepare &&prepare) {
  MethodCoder created;
  if (CreateMethodCoder(methodId, false, created) != kOk || !created.coder) __builtin_trap();
  const CMyComPtr<ICompressCoder> coder = created.coder;

  CMyComPtr<ICompressSetBufSize> bufSize;
  if (in.Has(kFlagSmallBuffers) && coder.QueryInterface(bufSize) == kOk) {
    bufSize->SetInBufSize(0, 16);
    bufSize->SetOutBufSize(0, 19);
  }
  CMyComPtr<ICompressSetCoderMt> threads;
  if (in.Has(kFlagThreads) && coder.QueryInterface(threads) == kOk) threads->SetCoderThreads(2);
  CMyComPtr<ICompressSetFinishMode> finish;
  if (coder.QueryInterface(finish) == kOk) finish->SetFinishMode(in.Has(kFlagFinishMode) ? 1 : 0);
  CMyComPtr<ICompressSetDecoderProperties2> setProps;
  if (coder.QueryInterface(setProps) == kOk &&
      setProps->SetDecoderProperties2(in.props.data(), static_cast<uint32_t>(in.props.size())) != kOk)
    return;
  prepare(coder.get());

  const auto stream = MakeObject<test::MemoryInStream>(
      std::string(reinterpret_cast<const char *>(in.stream), in.streamSize), in.Has(kFlagShortReads) ? 7 : UINT32_MAX);
  const auto sink = MakeObject<BoundedSink>();
  const uint64_t inSize = in.streamSize;
  const uint64_t outSize = in.outSize.value_or(0);
  coder->Code(stream.get(), sink.get(), in.Has(kFlagGiveInSize) ? &inSize : nullptr,
              in.outSize ? &outSize : nullptr, nullptr);
  if (in.outSize && sink->Written() > outSize) __builtin_trap();  // output beyond the size asked for
}

inline void RunMethod(uint64_t methodId, const DecoderInput &in) {
  RunMethod(methodId, in, [](ICompressCoder *) {});
}

} // namespace selvane::fuzz
