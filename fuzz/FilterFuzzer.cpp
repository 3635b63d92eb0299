// The branch converters (ARM64 and RISC-V with their start offset) and Delta, each through the registry's filter coder:
// the first property byte picks the filter, the rest are its properties.
#include <iterator>

#include "CoderHarness.h"

using namespace selvane::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const uint64_t kFilters[] = {0x03030103, 0x03030205, 0x03030401, 0x03030501,
                                      0x03030701, 0x03030805, 0x03,       0x0A,
                                      0x0B};
  auto in = DecoderInput::Parse(data, size);
  if (!in || in->props.empty()) return 0;
  const uint64_t methodId = kFilters[in->props[0] % std::size(kFilters)];
  in->props.erase(in->props.begin());
  RunMethod(methodId, *in);
  return 0;
}
