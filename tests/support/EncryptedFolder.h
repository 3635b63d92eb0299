// Puts a one-coder folder behind 7zAES, encrypted here with OpenSSL (an
// independent implementation) under a password.
#pragma once
#include <string>

#include "SevenZipWriter.h"

namespace selvane::test {

// The folder's coder stays coder 0; 7zAES becomes coder 1 and reads the packed
// stream. A low key derivation cost keeps tests quick.
SzFolder EncryptFolder(SzFolder folder, const std::string &password, unsigned cost = 6);

} // namespace selvane::test
