// 7z archives with Zstandard folders (streams from libzstd) for the
// self-extractor tests, native and under Wine.
#pragma once
#include <map>
#include <string>

namespace selvane::test {

constexpr const char *kZstdArchivePassword = "zstd-pass";

// Three folders: two files packed solid as a run of two frames with a
// skippable frame between; one larger file of many blocks; one file behind
// 7zAES (kZstdArchivePassword).
std::string ZstdArchive();
// What ZstdArchive extracts to: path -> bytes.
std::map<std::string, std::string> ZstdArchiveFiles();

// Two single-file folders whose streams are damaged: "cut.bin" ends inside a
// frame, "checksum.bin" decodes in full but its frame checksum is wrong.
std::string DamagedZstdArchive();

} // namespace selvane::test
