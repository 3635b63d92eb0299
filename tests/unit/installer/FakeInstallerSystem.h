// An installer system for tests: files are real (in a scratch folder), while
// programs, shell calls, links, restart deletions and pauses are recorded as
// lines "kind: detail" with the scratch folder shown as "<root>". Single
// files can be made to refuse deletion or moving.
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "installer/actions/InstallerSystem.h"

namespace selvane::test {

// Stands in for the operating system so that installer actions can be checked by their effects and
// their order. Overrides that act on the system append to `events` before deciding the outcome, so
// refused attempts are visible too. File operations then go on to the real InstallerSystem unless
// a test has listed the path as refusing, while processes, shell calls, links and restart
// deletions end at the record. Tests set the public fields beforehand and read the events back
// whole or through Of().
class FakeInstallerSystem : public InstallerSystem {
public:
  explicit FakeInstallerSystem(UString root) : root_(std::move(root)) {}

  // Paths below the scratch folder, written with backslashes as on Windows.
  UString Path(const std::string &relative) const { return root_ + u"\\" + Utf8ToUtf16(relative); }

  std::vector<std::string> events;
  std::vector<std::string> failingCommands;  // substrings of command lines that cannot start
  std::set<UString> existingExtra;          // paths that count as existing (such as C:)
  // Compared as exact strings without normalising, so a file that has been renamed is no longer
  // covered by its old entry.
  std::set<UString> undeletable, unmovable;
  std::map<int, UString> specialFolders;
  UString tempFolder, modulePath, windowsFolder = u"C:\\windows";
  // The Windows shell call reports success by a value above 32, so the default succeeds; tests set
  // a small value such as 2 to make it fail.
  intptr_t shellResult = 42;
  bool hasRegistryData = false;
  std::string registryData;

  bool StartProcess(const UString &commandLine, bool, int32_t) override {
    Record("start", commandLine);
    // A substring anywhere in the line is enough: ".txt" also blocks a browser command line that
    // has a text file as its argument.
    for (const std::string &f : failingCommands)
      if (Utf16ToUtf8(commandLine).find(f) != std::string::npos) return false;
    return true;
  }
  intptr_t ShellOpen(const UString &target) override {
    Record("shell", target);
    return shellResult;
  }
  UString GetWindowsFolder() override { return windowsFolder; }
  UString GetSpecialFolder(int id) override {
    auto it = specialFolders.find(id);
    // An unknown id gives an empty path, the way a test expresses that the folder is not
    // available.
    return it == specialFolders.end() ? UString() : it->second;
  }
  UString GetTempFolder() override { return tempFolder; }
  UString GetModulePath(platform::ModuleHandle) override { return modulePath; }
  bool LoadModuleResource(platform::ModuleHandle, const UString &type, const UString &name,
                          std::string &bytes) override {
    // Leaves `bytes` untouched on failure. Both names must match exactly, so a request for any
    // other resource counts as absent.
    if (!hasRegistryData || type != u"REGRES" || name != u"REGDATA") return false;
    bytes = registryData;
    return true;
  }
  bool CreateShellLink(const UString &link, const UString &target, const std::optional<UString> &description,
                       const std::optional<UString> &, int show, uint32_t, const std::optional<UString> &folder,
                       const std::optional<UString> &) override {
    // "(none)" marks an argument that was not given, to tell it from one given as empty text. No
    // link file is created, so tests look for the event and not on disk.
    Record("link", link + u" -> " + target + u" desc=" + description.value_or(u"(none)") + u" dir=" +
                       folder.value_or(u"(none)") + u" show=" + AsciiToUString(std::to_string(show).c_str()));
    return true;
  }
  bool PathExists(const UString &path) override {
    return existingExtra.count(path) != 0 || InstallerSystem::PathExists(path);
  }
  bool FileExists(const UString &path) override {
    return existingExtra.count(path) != 0 || InstallerSystem::FileExists(path);
  }
  bool RemoveFile(const UString &path) override {
    Record("remove", path);
    // The refusal is tested first, so a listed file is never touched on disk.
    return undeletable.count(path) == 0 && InstallerSystem::RemoveFile(path);
  }
  bool CopyFileOver(const UString &from, const UString &to) override {
    Record("copy", from + u" -> " + to);
    return InstallerSystem::CopyFileOver(from, to);
  }
  bool RenameFile(const UString &from, const UString &to) override {
    Record("rename", from + u" -> " + to);
    // Keyed by the source path; the destination plays no part in the refusal.
    return unmovable.count(from) == 0 && InstallerSystem::RenameFile(from, to);
  }
  bool ScheduleDeleteAtRestart(const UString &path) override {
    Record("restart-delete", path);
    return true;
  }
  bool WriteNewFile(const UString &path, const std::string &bytes) override {
    Record("write", path);
    return InstallerSystem::WriteNewFile(path, bytes);
  }
  // Returns at once, so retry loops run through without delay and their pauses can be counted.
  void Sleep(uint32_t ms) override { Record("sleep", AsciiToUString(std::to_string(ms).c_str())); }
  platform::LocalTime CurrentLocalTime() override { return {2019, 3, 7, 9, 5, 3}; }

  // Events of one kind, in order.
  std::vector<std::string> Of(const std::string &kind) const {
    std::vector<std::string> out;
    for (const std::string &e : events)
      if (e.compare(0, kind.size() + 2, kind + ": ") == 0) out.push_back(e.substr(kind.size() + 2));
    return out;
  }

private:
  void Record(const char *kind, const UString &detail) {
    std::string text = Utf16ToUtf8(detail);
    const std::string root = Utf16ToUtf8(root_);
    // Replaces every occurrence, since one event can hold two paths. The root must not be empty:
    // find would then succeed for ever and the loop would not end.
    for (size_t at; (at = text.find(root)) != std::string::npos;) text.replace(at, root.size(), "<root>");
    events.push_back(std::string(kind) + ": " + text);
  }

  UString root_;
};

} // namespace selvane::test
