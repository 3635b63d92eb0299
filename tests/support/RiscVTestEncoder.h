// The encoding direction of the RISC-V branch filter, for round-trip tests
// (no independent encoder exists on the test machines). Same calling
// convention as the core's converters; the result is how many bytes are final.
#pragma once
#include <cstddef>
#include <cstdint>

namespace selvane::test {

size_t EncodeBranchRiscV(uint8_t *data, size_t size, uint32_t position);

} // namespace selvane::test
