// Installers for the end-to-end tests, made the way users make them: a
// configuration document, optional registry data and a 7z archive handed to
// the native selvane-build together with the Windows stub.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace selvane::test {

// An installer configuration document: Application values (each in a CDATA
// section, in the order set) and shortcut entries.
class InstallerConfigXml {
public:
  using Fields = std::vector<std::pair<std::string, std::string>>;
  InstallerConfigXml &Set(const std::string &key, const std::string &value);
  InstallerConfigXml &AddShortcut(const Fields &fields);
  // Free text inside the Application element (a comment, say), written after the values.
  InstallerConfigXml &AddRaw(const std::string &xml);
  std::string Document() const;

private:
  Fields values_;
  std::vector<Fields> shortcuts_;
  std::string raw_;
};

struct InstallerParts {
  std::string archive;                                // the 7z archive's bytes
  std::optional<std::string> config = std::nullopt;   // none: selvane-build stores its default document
  std::optional<std::string> registry = std::nullopt; // registry-editor file bytes; none: no registry data
  std::filesystem::path stub = {};                    // empty: the Windows program (WindowsExe)
  std::optional<std::string> elevation = std::nullopt; // --elevation; none: chosen from the configuration
  bool verify = true;                                  // false: --no-verify, for archives damaged on purpose
};

// Writes the parts beside `output`, runs selvane-build and returns its exit
// code (0 when `output` was made).
int BuildInstaller(const InstallerParts &parts, const std::filesystem::path &output);

// The native selvane-build of this build tree (override: SELVANE_BUILD_TOOL).
std::filesystem::path SelvaneBuildTool();

// A registry-editor file as regedit exports it: UTF-16 LE with byte-order
// mark, the version 5 header and the given lines, CR LF line ends.
std::string RegistryFile(const std::vector<std::string> &lines);

} // namespace selvane::test
