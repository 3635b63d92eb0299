// Undoing what a test's installers left in the shared Wine prefix: the listed
// files and folders. What installers leave in the temporary folder for
// removal at the next restart (registry data files, self-deleting copies) is
// not removed here: tests run side by side, and a file new since this test
// began may be another test's, still in use or still to be checked. The
// script that starts the prefix clears those before a run (wine_start).
#pragma once
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace selvane::test {

class PrefixCleanup {
public:
  PrefixCleanup();
  ~PrefixCleanup();
  PrefixCleanup(const PrefixCleanup &) = delete;
  PrefixCleanup &operator=(const PrefixCleanup &) = delete;

  // Removed (with everything inside) when the cleanup goes away.
  std::filesystem::path Add(const std::filesystem::path &path);
  // Names that appeared in the temporary folder since construction.
  std::vector<std::string> NewTempNames() const;

private:
  std::vector<std::filesystem::path> paths_;
  std::set<std::string> tempBefore_;
};

} // namespace selvane::test
