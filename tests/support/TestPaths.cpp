/*
 * Derives paths from the source and build folders compiled into the tests, makes scratch folders
 * under the build folder, and reads or writes whole files, throwing when one cannot be opened.
 */
#include "TestPaths.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace selvane::test {

// A variable that is set but empty counts as unset.
static fs::path FromEnvOr(const char *name, const fs::path &fallback) {
  const char *v = std::getenv(name);
  return (v && *v) ? fs::path(v) : fallback;
}

fs::path FixturesDir() {
  return FromEnvOr("SELVANE_FIXTURES", fs::path(SELVANE_SOURCE_DIR) / "tests" / "fixtures");
}

fs::path SourceDir() { return fs::path(SELVANE_SOURCE_DIR); }

fs::path Win32Exe() { return fs::path(SELVANE_SOURCE_DIR) / "build" / "win32" / "selvane.exe"; }

fs::path Win64Exe() { return fs::path(SELVANE_SOURCE_DIR) / "build" / "win64" / "selvane.exe"; }

fs::path NativeExe() { return fs::path(SELVANE_BINARY_DIR) / "selvane"; }

ScratchDir::ScratchDir(const std::string &tag) {
  static std::mt19937_64 rng{std::random_device{}()};
  fs::path base = fs::path(SELVANE_BINARY_DIR) / "scratch";
  fs::create_directories(base);
  for (;;) {
    path_ = base / (tag + "-" + std::to_string(rng() % 100000000));
    // create_directory returns false for a folder that already exists, so a clash draws a new
    // number and two holders do not share a folder.
    if (fs::create_directory(path_)) break;
  }
}

ScratchDir::~ScratchDir() {
  // The error_code form keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

std::string ReadFileBytes(const fs::path &p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + p.string());
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteFileBytes(const fs::path &p, const std::string &bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + p.string());
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace selvane::test
