// Resolution and splitting of "ExtractAfterRun" items.
#include "installer/actions/AfterRunItem.h"

#include "base/WindowsPath.h"

namespace selvane {

namespace {

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

UString WithoutLeadingQuote(const UString &item) {
  return !item.empty() && item[0] == u'"' ? item.substr(1) : item;
}

// The file a program name stands for: the name itself, or, as the system
// adds ".exe" to a name whose last component has no extension, that name
// with ".exe" ("setup /quiet" starts setup.exe).
std::optional<UString> ProgramFile(const UString &path, const std::function<bool(const UString &)> &isFile) {
  // An exact match wins, so a file "setup" is preferred to "setup.exe" beside it.
  if (isFile(path)) return path;
  const size_t lastSeparator = path.find_last_of(u"\\/");
  const size_t nameStart = lastSeparator == UString::npos ? 0 : lastSeparator + 1;
  // The dot is searched only in the last component, so "C:\app.d\setup" still gets ".exe". A path
  // ending in a separator has no name to extend.
  if (nameStart < path.size() && path.find(u'.', nameStart) == UString::npos && isFile(path + u".exe"))
    return path + u".exe";
  return std::nullopt;
}

} // namespace

bool IsFullProgramPath(const UString &path) {
  // The separator is required: "C:tool" depends on the drive's current folder and is not a full
  // path.
  if (path.size() >= 3 && IsAsciiLetter(path[0]) && path[1] == u':' && IsPathSeparator(path[2])) return true;
  return path.size() >= 3 && IsPathSeparator(path[0]) && IsPathSeparator(path[1]) && !IsPathSeparator(path[2]);
}

UString ResolveAfterRunItem(const UString &item, const UString &targetFolder) {
  return IsFullProgramPath(WithoutLeadingQuote(item)) ? item : targetFolder + item;
}

std::optional<ProgramCall> FindAfterRunProgram(const UString &item, const UString &targetFolder,
                                               const std::function<bool(const UString &)> &isFile) {
  if (!item.empty() && item[0] == u'"') {
    const size_t close = item.find(u'"', 1);
    // Without a closing quote, the rest of the item is the name.
    const UString name = item.substr(1, close == UString::npos ? UString::npos : close - 1);
    const std::optional<UString> program = ProgramFile(ResolveAfterRunItem(name, targetFolder), isFile);
    if (!program) return std::nullopt;
    const size_t start = close == UString::npos ? UString::npos : item.find_first_not_of(u' ', close + 1);
    return ProgramCall{*program, start == UString::npos ? UString() : item.substr(start)};
  }
  const UString resolved = ResolveAfterRunItem(item, targetFolder);
  // Zero for a full path, otherwise the length of `targetFolder`; it turns positions in `item`
  // into positions in `resolved`.
  const size_t offset = resolved.size() - item.size();  // where the item starts in `resolved`
  // With "C:\app\" and "my tool /s", the first try is "C:\app\my", then "C:\app\my tool"; if that
  // or its ".exe" form exists, the arguments are "/s". The whole item comes last.
  for (size_t cut = item.find(u' ');; cut = item.find(u' ', cut + 1)) {
    const UString name = resolved.substr(0, cut == UString::npos ? UString::npos : offset + cut);
    if (const std::optional<UString> program = ProgramFile(name, isFile))
      return ProgramCall{*program, cut == UString::npos ? UString() : item.substr(cut + 1)};
    // Must end the loop here: npos + 1 wraps to 0, and the search would start over.
    if (cut == UString::npos) return std::nullopt;
  }
}

} // namespace selvane
