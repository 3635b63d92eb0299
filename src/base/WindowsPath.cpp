/*
 * Classifies Windows paths by their leading characters and completes relative ones, as text alone
 * and without asking the file system. RootPrefixSize finds where the root ends; MakeFullPathFrom
 * cuts there, joins a relative path to the current folder, and passes only the part behind the
 * root to ResolveDots. Both kinds of slash are accepted, but separators added here are
 * backslashes.
 */
#include "base/WindowsPath.h"

#include <vector>

namespace selvane {

void EnsureTrailingSeparator(UString &path) {
  if (!path.empty() && !IsPathSeparator(path.back())) path.push_back(u'\\');
}

static bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

static char16_t AsciiUpper(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c; }

bool IsSuperPath(const UString &p) {
  return p.size() >= 4 && IsPathSeparator(p[0]) && IsPathSeparator(p[1]) && p[2] == u'?' && IsPathSeparator(p[3]);
}

static bool IsDevicePath(const UString &p) {
  return p.size() >= 4 && IsPathSeparator(p[0]) && IsPathSeparator(p[1]) && p[2] == u'.' && IsPathSeparator(p[3]);
}

static bool IsSuperUncPath(const UString &p) {
  return IsSuperPath(p) && p.size() >= 8 && AsciiUpper(p[4]) == u'U' && AsciiUpper(p[5]) == u'N' &&
         AsciiUpper(p[6]) == u'C' && IsPathSeparator(p[7]);
}

// Position just past "server\share\" starting at `start`, or 0 when the share
// part is missing. A share without its trailing separator ends the text.
static size_t NetworkRootEnd(const UString &p, size_t start) {
  // For "\\srv\data\x" and start 2, the server ends at 5, the share runs from 6 to 10, and the
  // result is 11.
  size_t i = start;
  while (i < p.size() && !IsPathSeparator(p[i])) ++i;
  if (i == start || i >= p.size()) return 0;  // no server, or no share
  const size_t shareStart = ++i;
  while (i < p.size() && !IsPathSeparator(p[i])) ++i;
  if (i == shareStart) return 0;
  return i < p.size() ? i + 1 : i;
}

size_t RootPrefixSize(const UString &p) {
  // Must come before the general super path test, which would end the root right after "UNC\" and
  // leave server and share open to removal by "..".
  if (IsSuperUncPath(p)) return NetworkRootEnd(p, 8);
  if (IsSuperPath(p)) {
    for (size_t i = 4; i < p.size(); ++i)
      if (IsPathSeparator(p[i])) return i + 1;
    return p.size();
  }
  if (IsDevicePath(p)) return 4;
  if (p.size() >= 2 && IsPathSeparator(p[0]) && IsPathSeparator(p[1])) return NetworkRootEnd(p, 2);
  if (!p.empty() && IsPathSeparator(p[0])) return 1;
  // "C:" gives 2 and "C:\" gives 3, while "C:x" falls through to 0 and counts as relative.
  if (p.size() >= 2 && IsAsciiLetter(p[0]) && p[1] == u':') {
    if (p.size() == 2) return 2;
    if (IsPathSeparator(p[2])) return 3;
  }
  return 0;
}

bool IsDriveRoot(const UString &p) {
  // A "\\?\UNC\" path keeps base 0 and then fails the letter test on its leading separator. The
  // size is compared first, so the indexes stay in range.
  const size_t base = IsSuperPath(p) && !IsSuperUncPath(p) ? 4 : 0;
  return p.size() == base + 3 && IsAsciiLetter(p[base]) && p[base + 1] == u':' && IsPathSeparator(p[base + 2]);
}

bool IsNetworkShareRoot(const UString &p) {
  size_t end;
  if (IsSuperUncPath(p)) end = NetworkRootEnd(p, 8);
  else if (p.size() >= 2 && IsPathSeparator(p[0]) && IsPathSeparator(p[1]) && !IsSuperPath(p) && !IsDevicePath(p))
    end = NetworkRootEnd(p, 2);
  else
    return false;
  // Text behind the share makes the path longer than its root, so "\\server\share\x" is refused.
  return end != 0 && end == p.size();
}

static std::vector<UString> SplitComponents(const UString &path) {
  // Starting with one empty part, n separators give n + 1 parts. A trailing separator therefore
  // shows up as an empty last part.
  std::vector<UString> parts(1);
  for (char16_t c : path) {
    if (IsPathSeparator(c)) parts.emplace_back();
    else parts.back().push_back(c);
  }
  return parts;
}

bool HasDotComponents(const UString &relative) {
  for (const UString &c : SplitComponents(relative))
    if (c == u"." || c == u"..") return true;
  return false;
}

bool ResolveDots(UString &relative) {
  const std::vector<UString> parts = SplitComponents(relative);
  std::vector<UString> kept;
  // A trailing separator survives resolution ("a\.\" stays a folder path).
  bool trailingSeparator = false;
  for (size_t i = 0; i < parts.size(); ++i) {
    const UString &c = parts[i];
    const bool last = i + 1 == parts.size();
    if (c == u".") {
      if (last && i > 0) trailingSeparator = true;
      continue;
    }
    if (c == u"..") {
      // `relative` is assigned only at the end, so a failure leaves it unchanged.
      if (kept.empty()) return false;
      kept.pop_back();
      // "a\b\.." becomes "a\", but "a\.." becomes empty, since a lone separator would look like a
      // root.
      if (last) trailingSeparator = !kept.empty();
      continue;
    }
    // Only an empty last part marks a trailing separator. Empty parts elsewhere are kept as
    // components, so doubled separators inside the path survive.
    if (last && c.empty() && i > 0) {
      trailingSeparator = true;
      continue;
    }
    kept.push_back(c);
  }
  UString out;
  for (size_t i = 0; i < kept.size(); ++i) {
    if (i) out.push_back(u'\\');
    out += kept[i];
  }
  if (trailingSeparator && !out.empty()) out.push_back(u'\\');
  relative = out;
  return true;
}

bool MakeFullPathFrom(const UString &path, const UString &currentFolder, UString &result) {
  result = path;
  const size_t prefix = RootPrefixSize(path);
  const bool driveWithoutRoot = prefix == 2 && path.size() >= 2 && path[1] == u':';
  if (prefix != 0 && !driveWithoutRoot) {
    UString rest = path.substr(prefix);
    // Without dot components the text stays as given, forward slashes included. A ".." that would
    // climb above the root also leaves it unchanged, and the call still succeeds.
    if (HasDotComponents(rest) && ResolveDots(rest)) result = path.substr(0, prefix) + rest;
    return true;
  }
  if (currentFolder.empty() || !IsPathSeparator(currentFolder.back())) return false;
  const size_t curPrefix = RootPrefixSize(currentFolder);
  // A lone leading separator (size 1), a bare "C:" (size 2) and device paths cannot serve as a
  // base.
  const bool usableRoot = IsSuperPath(currentFolder) || (curPrefix == 3 && currentFolder[1] == u':') ||
                          (curPrefix > 3 && !IsDevicePath(currentFolder));
  if (!usableRoot) return false;
  UString joined = !path.empty() && IsPathSeparator(path[0]) ? currentFolder.substr(0, curPrefix) + path.substr(1)
                                                             : currentFolder + path;
  // The root is set aside so that ".." cannot remove it: from "C:\dir\", "..\x" gives "C:\x",
  // while "..\..\x" fails with `result` still equal to `path`.
  UString rest = joined.substr(curPrefix);
  if (!ResolveDots(rest)) return false;
  result = joined.substr(0, curPrefix) + rest;
  return true;
}

} // namespace selvane
