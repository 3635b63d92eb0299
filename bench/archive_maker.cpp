// Makes the archives and the file tree that scripts/bench extracts, from
// generated data (nothing large is kept in the repository). `archive_maker DIR`
// writes into DIR:
//   lzma2.7z  ~200 MiB of files, one LZMA2 folder of independent blocks as
//             multi-threaded writers cut them
//   aes.7z    the same files and LZMA2 stream behind 7zAES (password "bench")
//   bcj2.7z   executable-like files through BCJ2 + LZMA
//   ppmd/     text-like files for a PPMd archive that bsdtar makes
#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Bcj2TestEncoder.h"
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

std::vector<uint8_t> Sha256Key(const std::vector<uint8_t> &salt, const std::string &password) {
  std::vector<uint8_t> block = salt;
  for (char c : password) block.insert(block.end(), {uint8_t(c), 0});  // UTF-16LE
  block.resize(block.size() + 8, 0);
  EVP_MD_CTX *ctx = EVP_MD_CTX_new();
  EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr);
  for (uint64_t round = 0; round < (uint64_t(1) << kAesCost); round++) {
    for (int i = 0; i < 8; i++) block[block.size() - 8 + i] = uint8_t(round >> (8 * i));
    EVP_DigestUpdate(ctx, block.data(), block.size());
  }
  std::vector<uint8_t> key(32);
  unsigned len = 0;
  EVP_DigestFinal_ex(ctx, key.data(), &len);
  EVP_MD_CTX_free(ctx);
  return key;
}

// AES-256-CBC without padding of `plain` rounded up to whole blocks.
std::string Encrypt(std::string plain, const std::vector<uint8_t> &key, const std::vector<uint8_t> &iv) {
  plain.resize((plain.size() + 15) / 16 * 16, '\0');
  std::string out(plain.size(), '\0');
  EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
  EVP_EncryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key.data(), iv.data());
  EVP_CIPHER_CTX_set_padding(ctx, 0);
  int n = 0;
  EVP_EncryptUpdate(ctx, reinterpret_cast<uint8_t *>(&out[0]), &n, reinterpret_cast<const uint8_t *>(plain.data()),
                    int(plain.size()));
  EVP_CIPHER_CTX_free(ctx);
  return out;
}

// The LZMA2 folder as coder 0, fed by 7zAES as coder 1 that reads the packed stream.
SzFolder AesFolder(SzFolder f) {
  const std::vector<uint8_t> salt = {0x5E, 0x1F, 0xA4, 0x07, 0x33, 0xC8, 0x90, 0x6B};
  const std::vector<uint8_t> iv = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88,
                                   0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xF0, 0x01};
  std::vector<uint8_t> props = {uint8_t(kAesCost | 0xC0), uint8_t((salt.size() - 1) << 4 | (iv.size() - 1))};
  props.insert(props.end(), salt.begin(), salt.end());
  props.insert(props.end(), iv.begin(), iv.end());
  const uint64_t lzma2Packed = f.packed[0].size();
  f.packed[0] = Encrypt(std::move(f.packed[0]), Sha256Key(salt, "bench"), iv);
  f.coders.push_back({method::kAes, props, 1, lzma2Packed});
  f.bonds = {{0, 1}};
  return f;
}

// BCJ2 (coder 0) over LZMA-packed main, call and jump streams (coders 1-3)
// and its own range-coded stream.
SzFolder Bcj2Folder(const Files &files) {
  const std::string all = Concat(files.contents);
  const std::vector<uint8_t> code(all.begin(), all.end());
  const Bcj2Streams s = Bcj2Encode(code, [&](size_t, uint32_t target) { return target < code.size(); });
  SzFolder f;
  f.coders.push_back({method::kBcj2, {}, 4, all.size()});
  for (const std::vector<uint8_t> *stream : {&s.main, &s.call, &s.jump}) {
    EncodedStream e = EncodeRawLzma(std::string(stream->begin(), stream->end()), false, kLzma2Dict);
    f.coders.push_back({method::kLzma, e.props, 1, stream->size()});
    f.packed.push_back(std::move(e.packed));
  }
  f.packed.emplace_back(s.rangeCoded.begin(), s.rangeCoded.end());
  f.bonds = {{0, 1}, {1, 2}, {2, 3}};
  f.packedInputs = {4, 5, 6, 3};
  f.contents = files.contents;
  return f;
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
  bool ok = WriteArchive(dir / "lzma2.7z", lzma2, big) && WriteArchive(dir / "aes.7z", AesFolder(lzma2), big) &&
            WriteArchive(dir / "bcj2.7z", Bcj2Folder(code), code);
  for (size_t i = 0; ok && i < text.names.size(); i++) ok = WriteFile(dir / "ppmd" / Utf16ToUtf8(text.names[i]), text.contents[i]);
  if (!ok) std::fprintf(stderr, "archive_maker: cannot write into %s\n", argv[1]);
  return ok ? 0 : 1;
}
