// A hostile archive through the native self-extractor, watched from outside:
// the program and its archive sit in the folder "target" of a scratch folder
// and are started from the scratch folder, so a file written anywhere but
// below the target shows up beside it.
#pragma once
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "ProgramRunner.h"

namespace selvane::test {

struct HostileOutcome {
  RunResult run;
  long peakMemoryKiB = 0;                    // the program's largest resident set; 0 if unknown
  std::string shownProgram, shownArchive, shownTarget;  // their paths as the program prints them
  std::map<std::string, std::string> files;  // files below the target: '/'-separated path -> bytes
  std::vector<std::string> outside;          // names beside the target folder, sorted
  std::filesystem::path scratch;             // gone when the outcome is returned
};

// Makes the archive; it is given the scratch folder, so that it can name
// places outside the target and put decoys there.
using HostileArchiveMaker = std::function<std::string(const std::filesystem::path &scratch)>;

HostileOutcome RunHostileArchive(const HostileArchiveMaker &makeArchive);

// One row of a table of hostile archives and how their run must end.
struct HostileCase {
  std::string name;  // what the row proves
  HostileArchiveMaker archive;
  int exitCode = 0;
  // The whole of standard error; "{program}", "{archive}" and "{target}"
  // stand for their paths (the first two are the same when the archive is
  // appended to the program).
  std::string err;
  // What the target holds afterwards; in paths "{scratch}" stands for the
  // scratch folder's absolute path without its leading '/'.
  std::map<std::string, std::string> files;
  std::vector<std::string> outside = {};     // the decoys the archive maker put beside the target
};
void PrintTo(const HostileCase &c, std::ostream *os);

// Standard error of an archive that does not open, with the error flag's text.
std::string OpenFailure(const std::string &flag);

// Runs the row's archive and checks its exit code, standard error and files,
// and that the run stayed inside the target, ended, and stayed small.
void CheckHostileCase(const HostileCase &c);

} // namespace selvane::test
