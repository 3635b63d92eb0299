// Zstandard on its own: any run of frames through the registry's Zstandard
// coder (its properties are ignored).
#include "CoderHarness.h"

using namespace selvane::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  auto in = DecoderInput::Parse(data, size);
  if (!in) return 0;
  RunMethod(0x04F71101, *in);
  return 0;
}
