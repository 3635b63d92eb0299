// Where tests find the shared fixtures, the built product and scratch space.
#pragma once
#include <filesystem>
#include <string>

namespace selvane::test {

// The real-world archives, tests/fixtures of this checkout (override: SELVANE_FIXTURES).
std::filesystem::path FixturesDir();
// The root of this checkout.
std::filesystem::path SourceDir();
// The product, build/win32/selvane.exe of this checkout (it may not be built).
std::filesystem::path Win32Exe();
// The same program for 64-bit Windows, build/win64/selvane.exe.
std::filesystem::path Win64Exe();
// The program built for this machine beside the tests (build/<preset>/selvane).
std::filesystem::path NativeExe();
// A fresh, empty folder for one test; removed again when the holder goes away.
class ScratchDir {
public:
  explicit ScratchDir(const std::string &tag = "t");
  ~ScratchDir();
  ScratchDir(const ScratchDir &) = delete;
  ScratchDir &operator=(const ScratchDir &) = delete;
  const std::filesystem::path &path() const { return path_; }
  std::filesystem::path operator/(const std::string &name) const { return path_ / name; }

private:
  std::filesystem::path path_;
};

std::string ReadFileBytes(const std::filesystem::path &p);
void WriteFileBytes(const std::filesystem::path &p, const std::string &bytes);

} // namespace selvane::test
