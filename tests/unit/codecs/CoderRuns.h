// Runs a simple coder over an in-memory input for the coder tests, with the
// sizes, finish mode and read/write behaviour a case asks for.
#pragma once
#include <string>

#include "TestStreams.h"

namespace selvane::test {

inline Bytes ToBytes(const std::string &s) { return Bytes(s.begin(), s.end()); }

struct CoderRun {
  HRESULT result = kOk;
  Bytes output;
  int reads = 0;
  std::vector<uint64_t> progressOuts;
};

struct RunOptions {
  const uint64_t *inSize = nullptr;
  const uint64_t *outSize = nullptr;
  uint32_t readChunk = UINT32_MAX;  // most bytes one Read hands out
  size_t failReadAfter = SIZE_MAX;  // the read crossing this fails with readFailure
  HRESULT readFailure = kFail;
  size_t writeLimit = SIZE_MAX;  // a write past this takes nothing and returns writeFailure
  HRESULT writeFailure = kFail;
  size_t failProgressAt = SIZE_MAX;  // report number that starts failing with E_ABORT
};

inline CoderRun RunCoder(ICompressCoder *coder, const Bytes &input, const RunOptions &o = {}) {
  auto in = MakeObject<MemInStream>(input, o.readChunk, o.failReadAfter, o.readFailure);
  auto out = MakeObject<MemOutStream>(UINT32_MAX, o.writeLimit, o.writeFailure);
  auto progress = MakeObject<RecordingProgress>(o.failProgressAt);
  CoderRun run;
  run.result = coder->Code(in.get(), out.get(), o.inSize, o.outSize, progress.get());
  run.output = out->bytes;
  run.reads = in->reads;
  run.progressOuts = progress->outs;
  return run;
}

inline Bytes Prefix(const Bytes &data, size_t size) {
  return Bytes(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(std::min(size, data.size())));
}

} // namespace selvane::test
