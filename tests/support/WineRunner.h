// Runs the Windows build of the program under Wine with given arguments and
// standard input, capturing standard output, standard error (as bytes) and
// the exit code. The Wine settings come from scripts/wine-env; defaults here
// make the same choice, so a single test binary runs on its own as well: the
// 32-bit product under the 32-bit loader where the kernel runs 32-bit
// programs, else the 64-bit build under the 64-bit loader, said once.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "ProgramRunner.h"
#include "TerminalRunner.h"

namespace selvane::test {

// Sets whatever of the Wine settings and SELVANE_EXE is not set yet.
void EnsureWineEnvironment();

// The Windows executable the end-to-end tests drive (override: SELVANE_EXE).
std::filesystem::path WindowsExe();
// Whether that executable is a 32-bit program (Windows then shows it the
// 32-bit view of some folders).
bool WindowsExeIs32Bit();

// Runs `exe` (a .exe path on this machine) with `args` under Wine.
RunResult RunUnderWine(const std::filesystem::path &exe, const std::vector<std::string> &args,
                       const RunOptions &options = {});

// Runs `exe` under Wine on a terminal, so it has a console (see RunInTerminal).
TerminalRun RunUnderWineInTerminal(const std::filesystem::path &exe, const std::vector<std::string> &args,
                                   const std::vector<TypedAnswer> &answers,
                                   const std::filesystem::path &workingDirectory);

// The path as Windows programs under Wine see it (Z: maps the root).
std::string WinePath(const std::filesystem::path &p);

} // namespace selvane::test
