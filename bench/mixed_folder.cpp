// Writes the mixed folder that the build benchmarks pack: `mixed_folder DIR
// MIB` makes about MIB MiB of files in DIR, as an application's install
// folder holds them: programs and libraries (x86 machine code behind PE
// headers), text and markup of several sizes, and some data that does not
// compress.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "CodeLikeData.h"
#include "LzmaStreams.h"

namespace fs = std::filesystem;
using namespace selvane::test;

namespace {

std::string Program(size_t size, uint32_t seed) {
  std::string pe(0x200, '\0');
  pe[0] = 'M';
  pe[1] = 'Z';
  pe[0x3C] = 0x40;
  pe.replace(0x40, 6, std::string("PE\0\0\x4C\x01", 6));
  const std::vector<uint8_t> code = MakeCodeLike(CodeKind::kX86, size, seed);
  return pe + std::string(code.begin(), code.end());
}

std::string Noise(size_t size, uint32_t seed) {
  std::mt19937 rng(seed);
  std::string out(size, '\0');
  for (char &c : out) c = static_cast<char>(rng());
  return out;
}

bool Write(const fs::path &path, const std::string &bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bool(out);
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 3 || std::atoi(argv[2]) <= 0) {
    std::fprintf(stderr, "usage: mixed_folder DIR MIB\n");
    return 2;
  }
  const fs::path dir = argv[1];
  const size_t total = size_t(std::atoi(argv[2])) << 20;
  size_t written = 0;
  bool ok = true;
  for (uint32_t i = 0; ok && written < total; ++i) {
    // Per 10 files: 3 programs, 5 texts, 1 markup file, 1 of noise.
    const unsigned kind = i % 10;
    const size_t size = std::min(total - written, size_t(20000) + (size_t(i) * 7919 % 97) * 40000);
    char name[96];
    std::string bytes;
    if (kind < 3) {
      std::snprintf(name, sizeof(name), "bin/module%03u.%s", i, kind == 0 ? "exe" : "dll");
      bytes = Program(size, i);
    } else if (kind < 8) {
      std::snprintf(name, sizeof(name), "doc/part%02u/text%03u.txt", i % 7, i);
      bytes = MixedData(size, i);
    } else if (kind == 8) {
      std::snprintf(name, sizeof(name), "res/layout%03u.xml", i);
      bytes = MixedData(size, i + 1000);
    } else {
      std::snprintf(name, sizeof(name), "res/media%03u.bin", i);
      bytes = Noise(size / 4, i);
    }
    ok = Write(dir / name, bytes);
    written += bytes.size();
  }
  if (!ok) std::fprintf(stderr, "mixed_folder: cannot write into %s\n", argv[1]);
  return ok ? 0 : 1;
}
