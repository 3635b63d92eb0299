/*
 * Prepares the inputs of an installer and runs the build tool on them as a child process.
 * InstallerConfigXml collects values and shortcuts and renders them as XML text, and RegistryFile
 * turns lines into the bytes of a registry file. BuildInstaller takes such parts as finished
 * bytes, writes them into a folder beside the output, and hands their paths to the tool, whose
 * exit code it returns.
 */
#include "InstallerBuild.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>

#include "TestPaths.h"
#include "WineRunner.h"

extern char **environ;

namespace fs = std::filesystem;

namespace selvane::test {

// Nothing is replaced: setting a key twice writes two elements, in call order.
InstallerConfigXml &InstallerConfigXml::Set(const std::string &key, const std::string &value) {
  values_.emplace_back(key, value);
  return *this;
}

InstallerConfigXml &InstallerConfigXml::AddShortcut(const Fields &fields) {
  shortcuts_.push_back(fields);
  return *this;
}

InstallerConfigXml &InstallerConfigXml::AddRaw(const std::string &xml) {
  raw_ += xml;
  return *this;
}

std::string InstallerConfigXml::Document() const {
  std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<TheConfigure version=\"1.0\">\r\n  <Application>\r\n";
  // CDATA lets a value hold & or < as it is, but a value must not contain "]]>". Keys are written
  // bare and must be valid element names.
  for (const auto &[key, value] : values_)
    doc += "    <" + key + "><![CDATA[" + value + "]]></" + key + ">\r\n";
  doc += raw_;
  doc += "  </Application>\r\n  <ShortcutConfig>\r\n";
  for (const Fields &entry : shortcuts_) {
    doc += "    <Shortcut>\r\n";
    for (const auto &[key, value] : entry) doc += "      <" + key + "><![CDATA[" + value + "]]></" + key + ">\r\n";
    doc += "    </Shortcut>\r\n";
  }
  return doc + "  </ShortcutConfig>\r\n</TheConfigure>\r\n";
}

fs::path SelvaneBuildTool() {
  // A variable that is set but empty counts as unset.
  const char *v = std::getenv("SELVANE_BUILD_TOOL");
  return (v && *v) ? fs::path(v) : fs::path(SELVANE_BINARY_DIR) / "selvane-build";
}

// Takes the arguments by value because argv needs writable pointers that stay valid until the
// spawn. Returns -1 when the tool cannot be started or ends by a signal.
static int RunTool(std::vector<std::string> args) {
  std::vector<char *> argv;
  for (std::string &a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int BuildInstaller(const InstallerParts &parts, const fs::path &output) {
  // For "out/setup.exe" the folder is "out/setup.parts", so outputs that differ only in extension
  // share it and overwrite each other's parts.
  const fs::path base = output.parent_path() / (output.stem().string() + ".parts");
  fs::create_directories(base);
  const fs::path archive = base / "payload.7z";
  WriteFileBytes(archive, parts.archive);
  std::vector<std::string> args{SelvaneBuildTool().string(), "--stub",
                                (parts.stub.empty() ? WindowsExe() : parts.stub).string(),
                                "--archive", archive.string()};
  // An empty string still counts as a given config: the file is written and the option passed.
  if (parts.config) {
    WriteFileBytes(base / "config.xml", *parts.config);
    args.insert(args.end(), {"--config", (base / "config.xml").string()});
  }
  if (parts.registry) {
    WriteFileBytes(base / "data.reg", *parts.registry);
    args.insert(args.end(), {"--registry", (base / "data.reg").string()});
  }
  if (parts.elevation) args.insert(args.end(), {"--elevation", *parts.elevation});
  if (!parts.verify) args.push_back("--no-verify");
  args.insert(args.end(), {"--output", output.string()});
  return RunTool(args);
}

std::string RegistryFile(const std::vector<std::string> &lines) {
  std::string text = "Windows Registry Editor Version 5.00\r\n\r\n";
  for (const std::string &line : lines) text += line + "\r\n";
  // Starts with the little-endian byte order mark; each character then takes two bytes, "A"
  // becoming 41 00.
  std::string bytes = "\xFF\xFE";
  for (char c : text) {  // the lines are ASCII
    bytes += c;
    bytes += '\0';
  }
  return bytes;
}

} // namespace selvane::test
