// The installer harness for end-to-end tests.
#include "SfxHarness.h"

#include "ConsoleScreen.h"

#include <sys/wait.h>

#include <cstdlib>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace selvane::test {

// Starts from the plain program each time, so a second call replaces the earlier payload instead
// of adding to it.
void SfxHarness::Append(const std::string &payload) { WriteFileBytes(exe_, ReadFileBytes(WindowsExe()) + payload); }

void SfxHarness::Build(const std::string &archive, const std::string &configXml) {
  const fs::path archivePath = dir_ / "payload.7z.in";
  const fs::path configPath = dir_ / "config.xml.in";
  WriteFileBytes(archivePath, archive);
  WriteFileBytes(configPath, configXml);
  // Single quotes keep paths with spaces whole in the shell. The tool's output is discarded, so a
  // failure shows only in the exit status.
  const std::string command = "'" + InstallerBuilder().string() + "' --stub '" + WindowsExe().string() +
                              "' --archive '" + archivePath.string() + "' --config '" + configPath.string() +
                              "' --output '" + exe_.string() + "' >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  // Both inputs go before the status is checked, so they do not linger after a failed build or
  // show up in Extracted().
  fs::remove(archivePath);
  fs::remove(configPath);
  // -1 means that no child could be started; a tool ended by a signal counts as a failure too.
  if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error("selvane-build failed: " + command);
}

RunResult SfxHarness::Run(const std::vector<std::string> &args, const std::string &input) const {
  RunOptions options;
  options.workingDirectory = dir_.path();
  options.standardInput = input;
  options.timeout = std::chrono::seconds(300);
  return RunUnderWine(exe_, args, options);
}

std::map<std::string, std::string> SfxHarness::Extracted() const {
  std::map<std::string, std::string> tree = TreeContents(dir_.path());
  // Keys are relative paths, so this drops only the installer at the top; an extracted
  // "sub/setup.exe" stays.
  tree.erase("setup.exe");
  return tree;
}

std::map<std::string, std::string> TreeContents(const fs::path &root) {
  std::map<std::string, std::string> tree;
  for (const auto &entry : fs::recursive_directory_iterator(root)) {
    const std::string relative = entry.path().lexically_relative(root).generic_string();
    tree[relative] = entry.is_directory() ? "<dir>" : ReadFileBytes(entry.path());
  }
  return tree;
}

std::string ConfigDocument(const std::vector<std::pair<std::string, std::string>> &keys) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TheConfigure>\n<Application>\n";
  // CDATA lets values hold & and < unescaped, but a value must not contain "]]>", which would end
  // the section. Keys keep their order, and duplicates are written twice.
  for (const auto &key : keys)
    xml += "<" + key.first + "><![CDATA[" + key.second + "]]></" + key.first + ">\n";
  return xml + "</Application>\n</TheConfigure>\n";
}

fs::path InstallerBuilder() {
  const char *v = std::getenv("SELVANE_BUILD_TOOL");
  return (v && *v) ? fs::path(v) : fs::path(SELVANE_BINARY_DIR) / "selvane-build";
}

std::map<std::string, std::string> WindowsAttributes(const fs::path &folder) {
  RunOptions options;
  options.workingDirectory = folder;
  // attrib prints one line per file: the attribute letters in fixed columns,
  // then the full path.
  const RunResult r = RunUnderWine("C:\\windows\\system32\\cmd.exe", {"/c", "attrib", WinePath(folder / "*")}, options);
  std::map<std::string, std::string> attributes;
  std::istringstream lines(r.out);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The first ":\" follows the drive letter, so the letters end one character before it. "A  HR
    // C:\t\a.txt" has the colon at 8, which leaves the first 7 characters and the name "a.txt".
    // Lines without a path are skipped.
    const size_t path = line.find(":\\");
    if (path == std::string::npos || path < 1) continue;
    const std::string letters = line.substr(0, path - 1);
    const std::string name = line.substr(line.rfind('\\') + 1);
    std::string kept;
    for (char c : letters)
      if (c != ' ' && c != 'A') kept += c;
    attributes[name] = kept;
  }
  return attributes;
}

} // namespace selvane::test
