// Folders of several coders as real writers make them: a folder's packed
// stream encrypted behind 7zAES, and BCJ2 over main, call and jump streams
// packed by any single-stream method.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "LzmaStreams.h"
#include "TestArchive.h"

namespace selvane::test {

// `folder` (one coder over one packed stream) with its packed stream
// encrypted: 7zAES becomes the last coder and reads the packed stream. The
// key is derived from `password` (ASCII) with 2^cost SHA-256 rounds, by
// OpenSSL: an implementation independent of ours. A low cost keeps tests quick.
SzFolder EncryptFolder(SzFolder folder, const std::string &password, unsigned cost = 6);

// Packs one stream with a single-stream method.
struct StreamPacker {
  std::vector<uint8_t> methodId;
  std::function<EncodedStream(const std::string &)> pack;
};

// BCJ2 (coder 0) over the concatenated `contents` as x86 code: its main,
// call and jump streams go through `packer` (coders 1-3), its range-coded
// stream is stored.
SzFolder Bcj2Folder(const std::vector<std::string> &contents, const StreamPacker &packer);

} // namespace selvane::test
