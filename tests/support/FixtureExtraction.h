// One table of runs over the real-world fixture archives and the checks of
// what the self-extractor printed, returned and left on disk. The native
// tests and the tests under Wine run the same table through different hosts.
#pragma once
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "FixtureManifest.h"
#include "ProgramRunner.h"

namespace selvane::test {

// How a self-extractor is started on this machine.
struct SelfExtractorHost {
  std::filesystem::path program;  // the bare program
  // Appended archive, or an archive beside the program named after it (for a
  // program larger than the signature search window).
  bool appendArchive = true;
  RunResult (*run)(const std::filesystem::path &exe, const std::vector<std::string> &args,
                   const RunOptions &options) = nullptr;
  // A path of this machine as the program prints it.
  std::string (*shownPath)(const std::filesystem::path &p) = nullptr;
};

enum class PasswordWay {
  kNone,           // the archive needs no password
  kSwitch,         // -p with the password
  kPrompt,         // typed at the prompt through standard input
  kWrongPassword,  // -p and the prompt both give wrong passwords
};

struct FixtureRun {
  FixtureArchive archive;
  PasswordWay way = PasswordWay::kNone;
  std::string password;  // the one given (kSwitch, kPrompt)
};

// Every run of the table: each archive once, encrypted ones with -p, at the
// prompt and with a wrong password, per-item passwords each in turn.
std::vector<FixtureRun> FixtureRuns();
// A test name made of the archive and the way ("edge_encryption_lzma2_Prompt").
std::string FixtureRunName(const FixtureRun &run);
void PrintTo(const FixtureRun &run, std::ostream *os);

// Stages the run in a fresh folder, starts the program there and checks the
// outcome against the manifest with GoogleTest expectations.
void CheckFixtureRun(const FixtureRun &run, const SelfExtractorHost &host);

} // namespace selvane::test
