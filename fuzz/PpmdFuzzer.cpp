// PPMd variant H on its own: order and model size, then the range-coded
// stream, through the registry's PPMd coder.
#include "CoderHarness.h"

using namespace selvane::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  auto in = DecoderInput::Parse(data, size);
  if (!in) return 0;
  // The model is as large as declared, by design (its refusal when memory
  // runs out is a unit test); keep the fuzzer's models below 64 MiB.
  if (in->props.size() == 5) in->props[4] &= 0x03;
  RunMethod(0x030401, *in);
  return 0;
}
