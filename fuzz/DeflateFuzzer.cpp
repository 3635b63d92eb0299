// Deflate and Deflate64 through the registry's coder: the first property
// byte's low bit picks Deflate64, the stream is the packed data.
#include "CoderHarness.h"

using namespace selvane::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  auto in = DecoderInput::Parse(data, size);
  if (!in) return 0;
  const bool deflate64 = !in->props.empty() && (in->props[0] & 1) != 0;
  RunMethod(deflate64 ? 0x040109 : 0x040108, *in);
  return 0;
}
