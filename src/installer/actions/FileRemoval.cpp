// Deleting files that may be in use, and copying with retries.
#include <string>

#include "installer/actions/InstallerActions.h"

namespace selvane {

// Removes files that may be locked and copies over existing ones. ForceDeleteFile tries a plain
// delete, then a rename to a free staging name, and finally leaves the rest to the next restart.
// Failures there are not reported to the caller, whereas CopyFileWithRetry returns its outcome.
UString InstallerActions::TempFolderWithSeparator() {
  UString temp = system_.GetTempFolder();
  if (!temp.empty() && temp.back() != u'\\' && temp.back() != u'/') temp += u'\\';
  return temp;
}

static UString AsciiLower(UString text) {
  for (char16_t &c : text)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  return text;
}

static UString BeforeFirstBackslash(const UString &text) { return text.substr(0, text.find(u'\\')); }

void InstallerActions::ForceDeleteFile(const UString &path) {
  if (!system_.PathExists(path) || system_.RemoveFile(path)) return;
  const UString temp = system_.GetTempFolder();
  const size_t sep = path.find_last_of(u"\\/");
  const UString name = sep == UString::npos ? UString() : path.substr(sep + 1);
  // Staging on the same drive keeps the move a rename.
  const UString folder = AsciiLower(BeforeFirstBackslash(path)) == AsciiLower(BeforeFirstBackslash(temp))
                             ? temp
                             : (sep == UString::npos ? UString() : path.substr(0, sep + 1));
  constexpr int kStagingNames = 11;
  UString staging;
  // For a.exe the candidates run from a.exe.del and a.exe.del1 to a.exe.del10; the first that is
  // unused or can be deleted wins.
  for (int n = 0; n < kStagingNames && staging.empty(); ++n) {
    const UString candidate =
        folder + name + u".del" + (n == 0 ? UString() : AsciiToUString(std::to_string(n).c_str()));
    if (!system_.PathExists(candidate) || system_.RemoveFile(candidate)) staging = candidate;
  }
  if (staging.empty()) return;
  system_.RenameFile(path, staging);
  // The rename's result is read from the disk: if it failed, the original is still at its path and
  // is scheduled itself.
  if (system_.PathExists(staging)) system_.ScheduleDeleteAtRestart(staging);
  if (system_.PathExists(path)) system_.ScheduleDeleteAtRestart(path);
}

bool InstallerActions::CopyFileWithRetry(const UString &source, const UString &destination) {
  constexpr int kAttempts = 11;
  for (int i = 0; i < kAttempts; ++i) {
    // A failed removal is ignored because the copy decides; the old destination may be gone even
    // when false is returned.
    if (system_.PathExists(destination)) system_.RemoveFile(destination);
    if (system_.CopyFileOver(source, destination)) return true;
  }
  return false;
}

} // namespace selvane
