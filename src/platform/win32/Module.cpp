// Windows modules: GetModuleFileNameW and the resource functions.
#include "platform/Module.h"

#include <windows.h>

#include "platform/win32/WideText.h"

namespace selvane::platform {

UString GetModulePath(ModuleHandle module) {
  wchar_t buf[MAX_PATH + 1] = {};
  const DWORD n = GetModuleFileNameW(static_cast<HMODULE>(module), buf, MAX_PATH + 1);
  // When the path does not fit, GetModuleFileNameW returns the full buffer size, MAX_PATH + 1, so
  // the second test turns a cut path into an empty result.
  if (n == 0 || n > MAX_PATH) return UString();
  return FromWide(buf);
}

bool LoadModuleResource(ModuleHandle module, const UString &type, const UString &name, std::string &bytes) {
  HMODULE m = static_cast<HMODULE>(module);
  // FindResourceW takes the name before the type, the reverse of this function's own parameters.
  HRSRC info = FindResourceW(m, WidePtr(name), WidePtr(type));
  if (!info) return false;
  HGLOBAL loaded = LoadResource(m, info);
  const DWORD size = SizeofResource(m, info);
  const void *data = loaded ? LockResource(loaded) : nullptr;
  if (!data && size != 0) return false;
  // The explicit size keeps zero bytes inside the resource, and the copy does not depend on the
  // module staying loaded.
  bytes.assign(static_cast<const char *>(data), size);
  return true;
}

} // namespace selvane::platform
