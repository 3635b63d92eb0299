// Libraries planted beside a Windows program, to catch a program that loads
// a library by bare name: under Wine a program's own folder is searched
// first, as on Windows without the safe search.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace selvane::test {

// A library that creates the empty file <its path>.loaded when it is loaded.
std::filesystem::path PlantedLibraryDll();
// load-library-by-name.exe NAME: loads NAME by bare name, exit code 0 when found.
std::filesystem::path LoadLibraryByNameExe();

// While it lives, Wine prefers a library file it finds to its own built-in
// one for the given library names (otherwise a planted copy is never taken,
// whatever the search), and reports Windows Vista to programs named
// `exeName`: there a program cannot switch on the safe search, so only the
// way it loads a library keeps a planted copy out.
class UnsafeLibrarySearch {
public:
  UnsafeLibrarySearch(const std::string &exeName, const std::vector<std::string> &libraries);
  ~UnsafeLibrarySearch();
  UnsafeLibrarySearch(const UnsafeLibrarySearch &) = delete;
  UnsafeLibrarySearch &operator=(const UnsafeLibrarySearch &) = delete;

private:
  std::string appDefaultsKey_;
  std::string savedOverrides_;
};

} // namespace selvane::test
