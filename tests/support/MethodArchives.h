// Archives with the Deflate, Deflate64, ARM64 and RISC-V methods in the
// combinations real archives use, made at test time: Deflate by bsdtar, the
// others by the test writer over streams from zlib, liblzma and our test
// encoders. Each comes with its items, and in a damaged variant whose first
// folder's packed stream is cut short (bsdtar's: has a flipped byte).
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "KnownArchives.h"

namespace selvane::test {

struct MethodArchiveCase {
  const char *name;
  std::function<KnownArchive(bool damaged)> make;
};

void PrintTo(const MethodArchiveCase &c, std::ostream *os);

// What extracting `archive` leaves beside the program: item paths, and their
// first-level folders as "<dir>" (the form of TreeContents).
std::map<std::string, std::string> ExpectedTree(const KnownArchive &archive);

// Deflate by bsdtar; BCJ + Deflate; ARM64 + Deflate; ARM + Deflate beside
// ARM64 + LZMA2 in one archive; Deflate64; RISC-V + LZMA2.
const std::vector<MethodArchiveCase> &MethodArchiveCases();

} // namespace selvane::test
