// An installer under test in a scratch folder: the Windows program with a 7z
// archive appended (no configuration: it extracts beside itself) or built by
// selvane-build with a configuration document, run under Wine from that
// folder; and views of what it left on disk and on the console.
#pragma once
#include "ConsoleScreen.h"
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "WineRunner.h"

namespace selvane::test {

class SfxHarness {
public:
  explicit SfxHarness(const std::string &tag = "sfx") : dir_(tag) {}

  // setup.exe = program + `payload`.
  void Append(const std::string &payload);
  // setup.exe made by selvane-build from the program, `archive` and the
  // configuration document `configXml`.
  void Build(const std::string &archive, const std::string &configXml);
  RunResult Run(const std::vector<std::string> &args = {}, const std::string &input = "") const;

  const std::filesystem::path &dir() const { return dir_.path(); }
  const std::filesystem::path &exe() const { return exe_; }
  // The folder's files and folders except setup.exe (see TreeContents).
  std::map<std::string, std::string> Extracted() const;

private:
  ScratchDir dir_;
  std::filesystem::path exe_ = dir_ / "setup.exe";
};

// Every file and folder below `root`: relative path with '/' separators ->
// file bytes, or "<dir>" for a folder.
std::map<std::string, std::string> TreeContents(const std::filesystem::path &root);

// A configuration document with the given Application keys (values in CDATA).
std::string ConfigDocument(const std::vector<std::pair<std::string, std::string>> &keys);

// The native selvane-build of this build tree.
std::filesystem::path InstallerBuilder();

// Windows attribute letters of files as `attrib` under Wine reports them:
// file name -> letters such as "R", "H", "HR" or "" (archive bit left out).
std::map<std::string, std::string> WindowsAttributes(const std::filesystem::path &folder);

} // namespace selvane::test
