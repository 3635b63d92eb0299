// Windows special folders through SHGetSpecialFolderPathW (no window, no
// creation) and the temporary folder through GetTempPathW.
#include "platform/SpecialFolders.h"

#include <windows.h>
#include <shlobj.h>

#include "platform/win32/SystemLibrary.h"
#include "platform/win32/WideText.h"

namespace selvane::platform {

UString GetSpecialFolder(int folderId) {
  static const auto specialFolderPath =
      SystemFunction<decltype(&SHGetSpecialFolderPathW)>(L"shell32.dll", "SHGetSpecialFolderPathW");
  wchar_t buf[MAX_PATH] = {};
  if (!specialFolderPath || !specialFolderPath(nullptr, buf, folderId, FALSE)) return UString();
  return FromWide(buf);
}

UString GetTempFolder() {
  wchar_t buf[MAX_PATH + 1] = {};
  const DWORD n = GetTempPathW(MAX_PATH + 1, buf);
  if (n == 0 || n > MAX_PATH) return UString();
  return FromWide(buf);
}

UString DiagnosticLogFolder() { return u"C:\\log\\"; }

} // namespace selvane::platform
