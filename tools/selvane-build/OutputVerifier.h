// The check selvane-build makes of every installer it writes: the output is
// opened with the program's own reader exactly as the installer opens itself
// (the 7z format only, its signature header within the search window of the
// file, no archive file beside it), its database must load and, unless told
// otherwise, every folder must decode with matching CRCs. An installer that
// fails is deleted, so a build never leaves one that cannot work.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "base/Text.h"

namespace selvane::build {

struct VerifyOptions {
  // Where the builder put the archive in the file, for a clear message when
  // the stub and its resources push it past the search window.
  uint64_t archiveOffset = 0;
  bool testFolders = true;  // off with --no-verify: find and load only
  // The password the archive was encrypted with, when the builder made it
  // (--from): encrypted names and items are then checked like the others.
  const UString *password = nullptr;
};

struct VerifyOutcome {
  std::string failure;             // empty: the installer works
  std::vector<std::string> notes;  // what could not be checked, and why
};

// Checks the installer at `path`.
VerifyOutcome VerifyInstaller(const UString &path, const VerifyOptions &options);

// The builder's entry point: checks the installer just written at `path` and
// deletes it when it fails. Returns the failure (empty when it works); the
// notes go to `notes`.
std::string VerifyWrittenInstaller(const UString &path, const VerifyOptions &options,
                                   std::vector<std::string> &notes);

} // namespace selvane::build
