// 7z archives with BZip2 folders for the self-extractor tests, native and
// under Wine: bsdtar's, multi-stream solid folders as parallel compressors
// write them, BCJ2 over BZip2, 7zAES over BZip2, and a folder whose second
// block is damaged. Each archive comes with the tree it must produce.
#pragma once
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "ProgramRunner.h"

namespace selvane::test {

struct BZip2ArchiveCase {
  std::string name;
  std::function<std::string()> make;  // the archive bytes (made on demand: some take a while)
  std::map<std::string, std::string> tree;
  std::string password;  // empty: none needed
};

std::vector<BZip2ArchiveCase> BZip2ArchiveCases();
inline void PrintTo(const BZip2ArchiveCase &c, std::ostream *os) { *os << c.name; }

// Runs the self-extractor of `archive` with `args` in a fresh folder and
// returns the result and what it left there (the program itself left out).
using SfxRun = std::function<std::pair<RunResult, std::map<std::string, std::string>>(
    const std::string &archive, const std::vector<std::string> &args)>;

// Extracts the case and compares the tree; `t` first, which must write nothing.
void CheckBZip2Extraction(const BZip2ArchiveCase &c, const SfxRun &run);
// A solid folder of three items whose middle item lies in a block with a
// wrong CRC: the first item extracts, the middle one and the last end with
// a data error and are not left on disk.
void CheckDamagedBZip2Extraction(const SfxRun &run);

} // namespace selvane::test
