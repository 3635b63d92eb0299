// The native self-extractor of this build tree: how it is started, and one
// staged in a scratch folder with an archive. Without a configuration it
// extracts beside itself.
#pragma once
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "FixtureExtraction.h"
#include "ProgramRunner.h"
#include "TestPaths.h"

namespace selvane::test {

SelfExtractorHost NativeHost();

class NativeSfx {
public:
  // setup.exe with `archive` appended, or beside it as setup.7z when the
  // program is too large for the signature search (a sanitizer build).
  explicit NativeSfx(const std::string &archive, const std::string &tag = "native");

  // Started in its folder with `args`; the working folder of `options` is
  // replaced by the program's folder.
  RunResult Run(const std::vector<std::string> &args = {}, RunOptions options = {}) const;
  // Started from a copy of its folder on a fresh tmpfs with `freeBytes` left
  // beside the program, in a mount namespace of its own: a disk that really
  // fills up. What the program left there is copied back into dir().
  // Returns nothing when no such file system can be made here.
  std::optional<RunResult> RunOnSmallDisk(uint64_t freeBytes, const std::vector<std::string> &args = {},
                                          RunOptions options = {}) const;

  const std::filesystem::path &dir() const { return dir_.path(); }
  // Every file and folder beside the program (see TreeContents).
  std::map<std::string, std::string> Extracted() const;

private:
  ScratchDir dir_;
};

} // namespace selvane::test
