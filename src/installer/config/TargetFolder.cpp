// Target folder selection from the configuration.
#include "installer/config/TargetFolder.h"

#include "base/WindowsPath.h"
#include "platform/SpecialFolders.h"

namespace selvane {

// The folder part of a file path as the shell's "remove file spec" gives it:
// the text before the last separator, keeping the separator when it belongs
// to the root (C:\, \) and dropping a bare "C:" file's name.
static UString RemoveFileSpec(const UString &path) {
  const size_t sep = path.find_last_of(u"\\/");
  if (sep == UString::npos) return path.size() >= 2 && path[1] == u':' ? path.substr(0, 2) : UString();
  if (sep == 0 || (sep == 2 && path[1] == u':')) return path.substr(0, sep + 1);
  return path.substr(0, sep);
}

UString SelectTargetFolder(const UString &choosePath, const UString &filePath, const UString &modulePath,
                           const SpecialFolderSource &specialFolder) {
  UString folder;
  if (choosePath == u"AppData") {
    folder = specialFolder(platform::kFolderAppData) + u"\\";
  } else if (choosePath == u"ProgramFiles") {
    folder = specialFolder(platform::kFolderProgramFiles) + u"\\";
  } else {
    folder = RemoveFileSpec(modulePath);
    if (folder.empty() || !IsPathSeparator(folder.back())) folder += u'\\';
  }
  if (!filePath.empty()) folder += filePath + u"\\";
  return folder;
}

} // namespace selvane
