// Shortcuts of the configuration's ShortcutConfig entries.
#include "base/WindowsPath.h"
#include "installer/actions/ContainedPath.h"
#include "installer/actions/InstallerActions.h"
#include "platform/ShellLink.h"
#include "platform/SpecialFolders.h"

namespace selvane {

// Creates the configured shortcuts and the folders they need. CreateShortcuts resolves the system
// folders once, then turns each entry into a link path and a target path. It has CreateFolderChain
// prepare the way before CreateShellLink saves the link. An entry lacking a position, name or
// source is skipped, and the others still go ahead.
bool InstallerActions::CreateFolderChain(const UString &path) {
  for (size_t i = 0; i < path.size(); ++i) {
    if (i == 0 || !IsPathSeparator(path[i])) continue;  // a leading separator is the root, never created
    // Each prefix ending before a separator is tried, outermost first: C:\a\b.lnk gives "C:" and
    // then "C:\a". The part after the last separator is never created, so a file path can be
    // passed as it is.
    const UString folder = path.substr(0, i);
    if (!system_.PathExists(folder) && !system_.CreateFolder(folder)) return false;
  }
  return true;
}

bool InstallerActions::CreateShellLink(const UString &linkPath, const UString &targetPath,
                                       const std::optional<UString> &description,
                                       const std::optional<UString> &iconPath, int showCommand, uint32_t hotKey,
                                       const std::optional<UString> &workingFolder,
                                       const std::optional<UString> &arguments) {
  return system_.CreateShellLink(linkPath, targetPath, description, iconPath, showCommand, hotKey, workingFolder,
                                 arguments);
}

void InstallerActions::CreateShortcuts() {
  // The folders are looked up only for a configuration with shortcuts: the
  // shell library behind them is loaded at its first use.
  const ShortcutEntries *entries = config_.GetShortcutEntries();
  if (!entries || entries->empty()) return;
  const UString desktop = system_.GetSpecialFolder(platform::kFolderCommonDesktop);
  const UString programs = system_.GetSpecialFolder(platform::kFolderCommonPrograms);
  UString quickLaunch = system_.GetSpecialFolder(platform::kFolderAppData);
  // An unresolved folder must stay empty, since the check below skips entries by that; with the
  // suffix added it would pass as a usable path.
  if (!quickLaunch.empty()) quickLaunch += u"\\Microsoft\\Internet Explorer\\Quick Launch";

  const UString &target = config_.GetTargetFolder();
  for (const auto &entry : *entries) {
    const UString *position = entry->Find(u"ShortcutPos");
    if (!position) continue;
    // Matching is exact, and an unknown position gives an empty folder, which drops the entry. The
    // last branch makes the expression a temporary, kept alive by the reference for this pass of
    // the loop.
    const UString &folder = *position == u"Desktop"                               ? desktop
                            : *position == u"StartMenu" || *position == u"Program" ? programs
                            : *position == u"StartUp"                             ? quickLaunch
                                                                                  : UString();
    const UString *name = entry->Find(u"ShortcutName");
    const UString *source = entry->Find(u"SourceName");
    const UString *workingFolder = entry->Find(u"FolderName");
    const UString *description = entry->Find(u"Describe");
    // A link name needs no way out of its folder.
    if (!name || !source || folder.empty() || !StaysInsideFolder(*name)) continue;
    const UString linkPath = folder + u"\\" + *name + u".lnk";
    // Needed because a name may contain subfolders: "Tools\Edit" requires a Tools folder first.
    // The link is attempted even if this fails.
    CreateFolderChain(linkPath);
    // The target folder is joined without adding a separator, so it has to end with one.
    CreateShellLink(linkPath, target + *source, description ? *description : UString(), std::nullopt,
                    platform::kShowNormal, 0, workingFolder ? target + *workingFolder : UString(), UString());
  }
}

} // namespace selvane
