// Undoing what a test's installers left in the shared Wine prefix: listed
// files and folders, and the registry data files and self-deleting copies
// that installers leave in the temporary folder for removal at the next
// restart (which never comes in a test prefix).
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
