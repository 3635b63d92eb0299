// The build tool's 7z writer as the tests use it, with an independent CRC
// (liblzma's) for expected values and a short way to write UTF-8 names.
#pragma once
#include <cstdint>
#include <string>

#include "SevenZipWriter.h"
#include "base/Text.h"

namespace selvane::test {

using namespace selvane::build;

// CRC-32 from an independent implementation (liblzma).
uint32_t TestCrc(const std::string &bytes);
UString U(const char *utf8);

} // namespace selvane::test
