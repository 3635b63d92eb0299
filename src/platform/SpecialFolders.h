// Folders the system defines: the shell's special folders, the temporary
// folder, and the fixed folder of the diagnostic log.
#pragma once
#include "base/Text.h"

namespace selvane::platform {

// Shell folder identifiers (CSIDL values).
constexpr int kFolderCommonPrograms = 23;  // start-menu programs shared by all users
constexpr int kFolderCommonDesktop = 25;   // desktop shared by all users
constexpr int kFolderAppData = 26;         // the user's roaming application data
constexpr int kFolderProgramFiles = 38;

// The folder's path without trailing separator; empty when the system cannot
// give it (never created here).
UString GetSpecialFolder(int folderId);

// The temporary folder as the system reports it (on Windows with a trailing
// backslash); empty on failure.
UString GetTempFolder();

// Fixed folder, with trailing separator, where the diagnostic log lives when an
// administrator enables it.
UString DiagnosticLogFolder();

} // namespace selvane::platform
