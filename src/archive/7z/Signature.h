// The six bytes that open every 7z archive. The program searches its own
// file for them, so they must never stand in a row in its image (a copy there
// would be found before the appended archive): they are assembled at run time.
#pragma once
#include <cstdint>

#include "archive/7z/ContainerFormat.h"

namespace selvane::NArchive::N7z {

// kSignatureSize bytes, the same array on every call.
const uint8_t *SignatureBytes();

} // namespace selvane::NArchive::N7z
