// What the shipped 32-bit program is as a file: at most 512 KiB once
// stripped, and no DLL beyond those every supported Windows has, so that a
// self-extractor is one small file that runs anywhere; of those, only kernel32
// and the C runtime load with it, since the shell's libraries cost every start
// their set-up; and no builds of the program hold the 7z signature in a row.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ProgramRunner.h"
#include "TestPaths.h"

namespace fs = std::filesystem;
using namespace selvane::test;

namespace {

constexpr uintmax_t kStrippedSizeLimit = 512 * 1024;

// The DLLs that load with the program (lower case); the others it uses are
// bound when an installer action first needs them.
const std::set<std::string> kLoadTimeDlls = {"kernel32.dll", "msvcrt.dll"};

std::string Lower(std::string text) {
  for (char &c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The names of the DLLs in the program's import table.
std::vector<std::string> ImportedDlls(const fs::path &exe) {
  const RunResult dump = RunProgram({MINGW32_OBJDUMP, "-p", exe.string()});
  EXPECT_EQ(dump.exitCode, 0) << dump.err;
  std::vector<std::string> dlls;
  std::istringstream lines(dump.out);
  const std::string marker = "DLL Name: ";
  for (std::string line; std::getline(lines, line);) {
    const size_t at = line.find(marker);
    if (at != std::string::npos) dlls.push_back(Lower(line.substr(at + marker.size())));
  }
  return dlls;
}

} // namespace

TEST(ProductImageE2E, StrippedProgramIsAtMost512KiB) {
  ASSERT_TRUE(fs::exists(Win32Exe())) << Win32Exe() << " is not built (preset win32)";
  ScratchDir dir;
  const fs::path stripped = dir / "selvane.exe";
  const RunResult strip = RunProgram({MINGW32_STRIP, "-o", stripped.string(), Win32Exe().string()});
  ASSERT_EQ(strip.exitCode, 0) << strip.err;
  EXPECT_LE(fs::file_size(stripped), kStrippedSizeLimit);
}

TEST(ProductImageE2E, ProgramImportsOnlyKernel32AndTheCRuntime) {
  ASSERT_TRUE(fs::exists(Win32Exe())) << Win32Exe() << " is not built (preset win32)";
  const std::vector<std::string> dlls = ImportedDlls(Win32Exe());
  // Every Windows program imports kernel32: without it the table was not read.
  EXPECT_NE(std::find(dlls.begin(), dlls.end(), "kernel32.dll"), dlls.end());
  for (const std::string &dll : dlls) EXPECT_EQ(kLoadTimeDlls.count(dll), 1u) << dll << " loads with the program";
}

// Every build searches its own file for the 7z signature: a copy of the six
// bytes in the image would be tried before the appended archive.
TEST(ProductImageE2E, NoBuildOfTheProgramHoldsTheSignatureInARow) {
  const std::string signature("7z\xBC\xAF\x27\x1C", 6);
  for (const fs::path &exe : {Win32Exe(), Win64Exe(), NativeExe()}) {
    ASSERT_TRUE(fs::exists(exe)) << exe << " is not built";
    EXPECT_EQ(ReadFileBytes(exe).find(signature), std::string::npos) << exe;
  }
}
