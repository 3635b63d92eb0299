// Makes the archives and the file tree that scripts/bench extracts, from
// generated data (nothing large is kept in the repository). `archive_maker DIR`
// writes into DIR:
//   lzma2.7z  ~200 MiB of files, one LZMA2 folder of independent blocks as
//             multi-threaded writers cut them
//   aes.7z    the same files and LZMA2 stream behind 7zAES (password "bench")
//   bcj2.7z   executable-like files through BCJ2 + LZMA
//   ppmd/     text-like files for a PPMd archive that bsdtar makes
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FolderBuilders.h"
#include "Lzma2Blocks.h"
#include "LzmaStreams.h"
#include "TestArchive.h"
#include "base/Text.h"

using namespace selvane;
using namespace selvane::test;

namespace {

constexpr size_t kMiB = size_t(1) << 20;
constexpr uint32_t kLzma2Dict = 4 << 20;
constexpr size_t kLzma2Block = 4 * size_t(kLzma2Dict);  // as writers size blocks: four dictionaries
constexpr unsigned kAesCost = 19;                       // the key derivation cost writers use

struct Files {
  std::vector<UString> names;
  std::vector<std::string> contents;
};

// `count` files of varied sizes that add up to about `total` bytes.
Files MakeFiles(const char *folder, size_t count, size_t total, uint32_t seed) {
  Files f;
  for (size_t i = 0; i < count; i++) {
    const size_t size = total / count / 2 + (i * 7919 % count) * total / count / count;
    char name[64];
    std::snprintf(name, sizeof(name), "%s/part%02zu/file%04zu.dat", folder, i % 10, i);
    f.names.push_back(U(name));
    f.contents.push_back(MixedData(size, seed + uint32_t(i)));
  }
  return f;
}

std::string Concat(const std::vector<std::string> &pieces) {
  std::string all;
  for (const std::string &p : pieces) all += p;
  return all;
}

SzFolder Lzma2Folder(const Files &files) {
  EncodedStream e = bench::EncodeLzma2Blocks(Concat(files.contents), kLzma2Dict, kLzma2Block);
  return MakeCoderFolder(method::kLzma2, e.props, std::move(e.packed), files.contents);
}

bool WriteFile(const std::filesystem::path &path, const std::string &bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  return bool(out);
}

bool WriteArchive(const std::filesystem::path &path, SzFolder folder, const Files &files) {
  SevenZipWriter w;
  w.AddFolder(std::move(folder));
  for (const UString &name : files.names) w.AddStreamItem(name);
  return WriteFile(path, w.Build());
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: archive_maker DIR\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  const Files big = MakeFiles("lzma2", 400, 200 * kMiB, 1);
  const Files code = MakeFiles("bcj2", 40, 64 * kMiB, 5000);
  const Files text = MakeFiles("ppmd", 100, 48 * kMiB, 9000);
  const SzFolder lzma2 = Lzma2Folder(big);
  bool ok = WriteArchive(dir / "lzma2.7z", lzma2, big) && WriteArchive(dir / "aes.7z", EncryptFolder(lzma2, "bench", kAesCost), big) &&
            WriteArchive(dir / "bcj2.7z",
                         Bcj2Folder(code.contents, {method::kLzma,
                                                    [](const std::string &s) { return EncodeRawLzma(s, false, kLzma2Dict); }}),
                         code);
  for (size_t i = 0; ok && i < text.names.size(); i++) ok = WriteFile(dir / "ppmd" / Utf16ToUtf8(text.names[i]), text.contents[i]);
  if (!ok) std::fprintf(stderr, "archive_maker: cannot write into %s\n", argv[1]);
  return ok ? 0 : 1;
}
