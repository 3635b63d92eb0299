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
#include "codecs/CoderFaces.h"

namespace selvane::fuzz {

// `prepare` runs after the properties are set and before Code (a password,
// say); it gets the coder.
template <class Prepare>
void RunMethod(uint64_t methodId, const DecoderInput &in, Prepare &&prepare) {
  MethodCoder created;
  if (CreateMethodCoder(methodId, false, created) != kOk || !created.coder) __builtin_trap();
  const CMyComPtr<ICompressCoder> coder = created.coder;

  const CoderFaces faces = QueryCoderFaces(coder.get());
  if (in.Has(kFlagSmallBuffers) && faces.setBufSize) {
    faces.setBufSize->SetInBufSize(0, 16);
    faces.setBufSize->SetOutBufSize(0, 19);
  }
  if (in.Has(kFlagThreads) && faces.setCoderMt) faces.setCoderMt->SetCoderThreads(2);
  if (faces.setFinishMode) faces.setFinishMode->SetFinishMode(in.Has(kFlagFinishMode) ? 1 : 0);
  if (faces.setDecoderProperties &&
      faces.setDecoderProperties->SetDecoderProperties2(in.props.data(), static_cast<uint32_t>(in.props.size())) != kOk)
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
