// 7zAES folders made with OpenSSL, an implementation independent of ours:
// the key derived with the cost the test chooses, the content encrypted in
// CBC mode with zero padding to whole blocks.
#pragma once
#include <string>

#include "SevenZipWriter.h"

namespace selvane::test {

// A folder of one 7zAES coder over `content` (stored, no compression) for
// `password` (ASCII), deriving the key with 2^costPower SHA-256 rounds.
SzFolder MakeAesCopyFolder(const std::string &content, const std::string &password, unsigned costPower);

} // namespace selvane::test
