// LZMA on its own: five property bytes, the packed stream, and an output size
// that is known or not, through the registry's LZMA coder.
#include "CoderHarness.h"

using namespace selvane::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  auto in = DecoderInput::Parse(data, size);
  if (!in) return 0;
  // Without a known output size the window is as large as declared, by
  // design; keep those cases within the fuzzer's memory.
  if (!in->outSize && in->props.size() == 5 && in->props[4] >= 0x04) in->props[4] = 0x03;
  RunMethod(0x030101, *in);
  return 0;
}
