// BZip2 through the registry's coder: one or more streams, on one thread or
// with blocks finishing on workers as the input's flags say.
#include "CoderHarness.h"

using namespace selvane::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  auto in = DecoderInput::Parse(data, size);
  if (!in) return 0;
  RunMethod(0x040202, *in);
  return 0;
}
