// BCJ2 on its own: the four input streams cut from the fuzz input, through
// the registry's BCJ2 coder, with or without sizes and the finish checks.
#include "BoundedSink.h"
#include "Bcj2Input.h"
#include "DecoderInput.h"
#include "MemoryInStream.h"
#include "codecs/CodecTable.h"

using namespace selvane;
using namespace selvane::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const auto in = DecoderInput::Parse(data, size);
  if (!in) return 0;
  MethodCoder created;
  // A missing coder is a broken setup, not bad input, so it traps instead of passing unnoticed.
  if (CreateMethodCoder(0x0303011B, false, created) != kOk || !created.coder2) __builtin_trap();
  const CMyComPtr<ICompressCoder2> coder = created.coder2;
  CMyComPtr<ICompressSetFinishMode> finish;
  if (coder.QueryInterface(finish) == kOk) finish->SetFinishMode(in->Has(kFlagFinishMode) ? 1 : 0);
  CMyComPtr<ICompressSetBufSize> bufSize;
  if (in->Has(kFlagSmallBuffers) && coder.QueryInterface(bufSize) == kOk) {
    // Buffers of 5, 6, 7 and 8 bytes in and 11 out force frequent refills, at different points in
    // each stream.
    for (uint32_t s = 0; s < 4; ++s) bufSize->SetInBufSize(s, 5 + s);
    bufSize->SetOutBufSize(0, 11);
  }

  const Bcj2Input split = Bcj2Input::Split(in->stream, in->streamSize);
  // These hold the references; inStreams has only borrowed pointers, so both arrays must last
  // until Code returns.
  CMyComPtr<test::MemoryInStream> streams[4];
  ISequentialInStream *inStreams[4];
  uint64_t inSizes[4];
  const uint64_t *inSizePtrs[4];
  for (unsigned s = 0; s < 4; ++s) {
    streams[s] = MakeObject<test::MemoryInStream>(split.streams[s], in->Has(kFlagShortReads) ? 3 : UINT32_MAX);
    inStreams[s] = streams[s].get();
    inSizes[s] = split.streams[s].size();
    inSizePtrs[s] = &inSizes[s];
  }
  const auto sink = MakeObject<BoundedSink>();
  ISequentialOutStream *outStreams[1] = {sink.get()};
  const uint64_t outSize = in->outSize.value_or(0);
  // A null entry means the size is not given; the 0 from value_or is then never passed on.
  const uint64_t *outSizes[1] = {in->outSize ? &outSize : nullptr};
  // The result is ignored because malformed input may rightly fail. What must hold is that a given
  // output size is never exceeded; writing less is accepted.
  coder->Code(inStreams, in->Has(kFlagGiveInSize) ? inSizePtrs : nullptr, 4, outStreams, outSizes, 1, nullptr);
  if (in->outSize && sink->Written() > outSize) __builtin_trap();
  return 0;
}
