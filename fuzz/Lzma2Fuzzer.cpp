// LZMA2 on its own: the dictionary property byte and the chunk stream, on one
// thread or two, through the registry's LZMA2 coder.
#include "CoderHarness.h"

using namespace selvane::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  auto in = DecoderInput::Parse(data, size);
  if (!in) return 0;
  // Without a known output size the window is as large as declared, by
  // design; keep those cases within 64 MiB.
  if (!in->outSize && in->props.size() == 1 && in->props[0] > 28) in->props[0] = 28;
  RunMethod(0x21, *in);
  return 0;
}
