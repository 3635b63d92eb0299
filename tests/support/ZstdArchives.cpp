/*
 * Builds 7z archives in memory whose folders hold Zstandard frames, one set that decodes and one
 * whose streams are damaged. ZstdArchiveFiles is the single source of the good contents:
 * ZstdArchive compresses what it returns, so a test can compare extracted bytes with the same map.
 * Each folder is added first and its item names right after, in the order of the folder's
 * contents.
 */
#include "ZstdArchives.h"

#include "FolderBuilders.h"
#include "LzmaStreams.h"
#include "TestArchive.h"
#include "ZstdStreams.h"

namespace selvane::test {

namespace {

const std::vector<uint8_t> kZstdMethod = {0x04, 0xF7, 0x11, 0x01};
// Version 1.5, level 3, two reserved bytes: what writers store.
const std::vector<uint8_t> kZstdProps = {1, 5, 3, 0, 0};

SzFolder ZstdFolder(const std::string &packed, const std::vector<std::string> &contents) {
  return MakeCoderFolder(kZstdMethod, kZstdProps, packed, contents);
}

void AddItems(SevenZipWriter &w, const std::vector<const char *> &names) {
  for (const char *name : names) w.AddStreamItem(U(name));
}

} // namespace

std::map<std::string, std::string> ZstdArchiveFiles() {
  return {{"docs/readme.txt", std::string(4096 * 10, 'r') + "end of readme\n"},
          {"docs/notes.txt", MixedData(70000, 21)},
          {"data/large.bin", MixedData(3u << 20, 22)},
          {"secret.txt", MixedData(200000, 23)}};
}

std::string ZstdArchive() {
  const std::map<std::string, std::string> files = ZstdArchiveFiles();
  const std::string &readme = files.at("docs/readme.txt"), &notes = files.at("docs/notes.txt");
  SevenZipWriter w;
  // A skippable frame: a little-endian magic number, the length 3 as four bytes, then three bytes
  // of payload. The explicit 8 keeps the zero bytes, at which a plain literal would end.
  const std::string skippable = std::string("\x5E\x2A\x4D\x18\x03\x00\x00\x00", 8) + "abc";
  w.AddFolder(ZstdFolder(ZstdCompress(readme, {19}) + skippable + ZstdCompress(notes, {1, false, false}),
                         {readme, notes}));
  AddItems(w, {"docs/readme.txt", "docs/notes.txt"});
  const std::string &large = files.at("data/large.bin");
  w.AddFolder(ZstdFolder(ZstdCompress(large, {3, true, false}), {large}));
  AddItems(w, {"data/large.bin"});
  const std::string &secret = files.at("secret.txt");
  w.AddFolder(EncryptFolder(ZstdFolder(ZstdCompress(secret), {secret}), kZstdArchivePassword));
  AddItems(w, {"secret.txt"});
  return w.Build();
}

std::string DamagedZstdArchive() {
  const std::string data = MixedData(2u << 20, 24);
  const std::string packed = ZstdCompress(data, {3});
  std::string badChecksum = packed;
  // A frame's checksum is its last four bytes, so changing the final byte leaves every block
  // decodable.
  badChecksum.back() ^= 0x5A;
  SevenZipWriter w;
  // The folder still declares the full size of `data`, though a third of the frame is gone.
  w.AddFolder(ZstdFolder(packed.substr(0, packed.size() * 2 / 3), {data}));
  AddItems(w, {"cut.bin"});
  w.AddFolder(ZstdFolder(badChecksum, {data}));
  AddItems(w, {"checksum.bin"});
  return w.Build();
}

} // namespace selvane::test
