// Runs the Windows build of the program under Wine with given arguments and
// standard input, capturing standard output, standard error (as bytes) and
// the exit code. The Wine settings come from scripts/wine-env; defaults here
// let a single test binary run on its own as well.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "ProgramRunner.h"
#include "TerminalRunner.h"

namespace selvane::test {

// The Windows executable the end-to-end tests drive (override: SELVANE_EXE).
std::filesystem::path WindowsExe();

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
