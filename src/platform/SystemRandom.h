// Unpredictable bytes from the operating system's random source, for salts
// and initialisation vectors.
#pragma once
#include <cstddef>

namespace selvane::platform {

// Fills `data` completely or returns false.
bool FillSystemRandom(void *data, size_t size);

} // namespace selvane::platform
