/*
 * Takes a snapshot of the temporary folder's names for later comparison, and deletes the paths
 * given to Add when the object ends.
 */
#include "PrefixCleanup.h"

#include "WinePrefix.h"

namespace fs = std::filesystem;

namespace selvane::test {

static std::set<std::string> TempNames() {
  std::set<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(WineFolders::Temp(), ec), end; !ec && it != end; it.increment(ec))
    names.insert(it->path().filename().string());
  return names;
}

PrefixCleanup::PrefixCleanup() : tempBefore_(TempNames()) {}

fs::path PrefixCleanup::Add(const fs::path &path) {
  paths_.push_back(path);
  return paths_.back();
}

std::vector<std::string> PrefixCleanup::NewTempNames() const {
  std::vector<std::string> added;
  for (const std::string &name : TempNames())
    if (!tempBefore_.count(name)) added.push_back(name);
  return added;
}

PrefixCleanup::~PrefixCleanup() {
  std::error_code ec;
  // Newest first, so something added after its parent folder goes before it. Errors land in ec, as
  // a destructor must not throw.
  for (auto it = paths_.rbegin(); it != paths_.rend(); ++it) fs::remove_all(*it, ec);
}

} // namespace selvane::test
