// Test archives together with what their items hold, for tests that check
// files on disk against the items: built here from files, as one folder of
// several LZMA2 blocks that decode on several threads, or read from the
// shared fixtures.
#pragma once
#include <string>
#include <vector>

#include "TestArchive.h"

namespace selvane::test {

struct KnownItem {
  std::string name;  // with '/' separators
  std::string data;
};

struct KnownArchive {
  std::string bytes;
  std::vector<KnownItem> items;  // in archive order
};

// One folder per file, or one solid folder for all of them.
KnownArchive FilesArchive(const std::vector<KnownItem> &items, Method method, bool solid);
// One LZMA2 folder of five blocks of about 150 KB, each starting with a
// dictionary reset of a 64 KiB dictionary, so the decoder spreads them over
// its threads; three items cut across the block borders.
KnownArchive MultiBlockLzma2Archive();
// A fixture archive (path below FixturesDir) with the contents of an
// undamaged extraction, which the fixture tests hold to the manifest.
KnownArchive KnownFixture(const std::string &relative);

} // namespace selvane::test
