// Text on the standard streams. A console window is given UTF-16 text, which
// it shows whatever its code page; a file or pipe is given bytes: the
// program's own texts as they are stored (GBK) and wide texts (names, paths,
// system messages) in the console code page. Typed text is read from a
// console as UTF-16 the same way, so a non-ASCII password arrives intact.
#pragma once
#include <cstddef>
#include <cstdint>

#include "base/Text.h"

namespace selvane::platform {

enum class StandardStream { kOutput, kError };

// The program's own narrow text, and wide text. Write errors are ignored: a
// closed console is not worth failing over.
void WriteStandardText(StandardStream stream, const AString &text);
void WriteStandardText(StandardStream stream, const UString &text);

// Writes the bytes as they are, in pieces the system takes at once.
void WriteStandardBytes(StandardStream stream, const char *data, size_t size);

// Standard input for line reading: bytes from a file or pipe; from a console
// the typed text, passed on as UTF-8. No bytes at the end of input.
bool ReadStandardInputText(void *data, uint32_t size, uint32_t &read);
// A line read by ReadStandardInputText as wide text.
UString FromStandardInputText(const AString &line);

} // namespace selvane::platform
