/*
 * Gives the paths of two test binaries and changes the Wine setup for the life of one object. The
 * constructor writes a registry key and extends WINEDLLOVERRIDES in this process; the destructor
 * restores the variable and deletes the key. Objects that overlap must therefore end in reverse
 * order.
 */
#include "PlantedLibrary.h"

#include <cstdlib>

#include "WineRunner.h"

namespace fs = std::filesystem;

namespace selvane::test {

fs::path PlantedLibraryDll() { return fs::path(SELVANE_BINARY_DIR) / "tests" / "planted-library.dll"; }

fs::path LoadLibraryByNameExe() { return fs::path(SELVANE_BINARY_DIR) / "tests" / "load-library-by-name.exe"; }

UnsafeLibrarySearch::UnsafeLibrarySearch(const std::string &exeName, const std::vector<std::string> &libraries)
    : appDefaultsKey_("HKCU\\Software\\Wine\\AppDefaults\\" + exeName) {
  // The first run sets up the Wine environment, so the overrides read here
  // are the ones every run uses.
  RunUnderWine("reg", {"add", appDefaultsKey_, "/v", "Version", "/d", "vista", "/f"});
  const char *overrides = std::getenv("WINEDLLOVERRIDES");
  savedOverrides_ = overrides ? overrides : "";
  std::string names;
  for (const std::string &library : libraries) names += (names.empty() ? "" : ",") + library;
  // Libraries a and b after a saved "x=d" give "x=d;a,b=n,b".
  setenv("WINEDLLOVERRIDES", (savedOverrides_ + ";" + names + "=n,b").c_str(), 1);
}

UnsafeLibrarySearch::~UnsafeLibrarySearch() {
  setenv("WINEDLLOVERRIDES", savedOverrides_.c_str(), 1);
  RunUnderWine("reg", {"delete", appDefaultsKey_, "/f"});
}

} // namespace selvane::test
