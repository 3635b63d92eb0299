// Small random numbers for temporary file names.
#pragma once
#include <cstdint>

namespace selvane {

// A number from low to high inclusive (swapped when low > high). The
// process-wide generator is seeded once, at first use, from the tick count.
int32_t RandomInRange(int32_t low, int32_t high);

} // namespace selvane
