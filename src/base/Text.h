// Wide text is UTF-16, as on Windows; narrow text is bytes in whatever code
// page the caller says. Conversions between UTF-16 and UTF-8 live here
// because both builds need them (the POSIX layer at its boundary, the 7z
// reader and the tests).
#pragma once
#include <cstdint>
#include <string>

using UString = std::u16string;
using AString = std::string;

namespace selvane {

// Invalid sequences become U+FFFD; never throws on bad input.
UString Utf8ToUtf16(const std::string &utf8);
std::string Utf16ToUtf8(const UString &utf16);

// Plain ASCII widening, for literals and texts known to be 7-bit.
UString AsciiToUString(const char *text);

// Upper-case hexadecimal digits of `value`, zeros in front up to `minDigits`.
// The C library's formatted printing would link its floating-point code into
// the product for this alone.
std::string HexDigits(uint32_t value, unsigned minDigits = 1);

} // namespace selvane
