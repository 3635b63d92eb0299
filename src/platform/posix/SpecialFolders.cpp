// POSIX has no shell special folders: every request fails (empty text), which
// the callers treat like a system that cannot give the folder. The temporary
// folder is the fixed system one; the environment is not read.
#include "platform/SpecialFolders.h"

namespace selvane::platform {

UString GetSpecialFolder(int) { return UString(); }

UString GetTempFolder() { return u"/tmp/"; }

// Only an administrator can create it, so nobody else can switch logging on
// or redirect the log.
UString DiagnosticLogFolder() { return u"/var/log/selvane/"; }

} // namespace selvane::platform
