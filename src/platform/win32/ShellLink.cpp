// Shell links through the shell-link COM object (IShellLinkW) saved with
// IPersistFile. COM is initialised around each link.
#include "platform/ShellLink.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include "platform/win32/SystemLibrary.h"
#include "platform/win32/WideText.h"

namespace selvane::platform {

// Spelled out because not every import library carries them.
static const CLSID kClsidShellLink = {0x00021401, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
static const IID kIidShellLinkW = {0x000214F9, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
static const IID kIidPersistFile = {0x0000010B, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// Creates the link object, sets its fields in memory, then writes it to linkPath through the
// object's second interface. Optional values that are absent leave the object's defaults in place.
bool CreateShellLink(const UString &linkPath, const UString &targetPath,
                     const std::optional<UString> &description, const std::optional<UString> &iconPath,
                     int showCommand, uint32_t hotKey, const std::optional<UString> &workingFolder,
                     const std::optional<UString> &arguments) {
  static const auto coInitialize = SystemFunction<decltype(&CoInitialize)>(L"ole32.dll", "CoInitialize");
  static const auto coCreateInstance =
      SystemFunction<decltype(&CoCreateInstance)>(L"ole32.dll", "CoCreateInstance");
  static const auto coUninitialize = SystemFunction<decltype(&CoUninitialize)>(L"ole32.dll", "CoUninitialize");
  // All three functions must be present before COM is initialised, so a successful start can
  // always be matched by coUninitialize.
  if (!coInitialize || !coCreateInstance || !coUninitialize) return false;
  // S_FALSE, the answer when this thread had already initialised COM, is not a failure and also
  // needs a matching coUninitialize; both later ways out make that call.
  if (FAILED(coInitialize(nullptr))) return false;
  IShellLinkW *link = nullptr;
  if (FAILED(coCreateInstance(kClsidShellLink, nullptr, CLSCTX_INPROC_SERVER, kIidShellLinkW,
                              reinterpret_cast<void **>(&link)))) {
    coUninitialize();
    return false;
  }
  link->SetPath(WidePtr(targetPath));
  if (description) link->SetDescription(WidePtr(*description));
  if (showCommand != 0) link->SetShowCmd(showCommand);
  // Only the low 16 bits count: the key code in the low byte and the modifiers in the high one, so
  // 0x0641 is Ctrl+Alt+A. A value such as 0x10000 has none of them set and leaves the hot key
  // alone.
  if ((hotKey & 0xFFFF) != 0) link->SetHotkey(static_cast<WORD>(hotKey));
  // Index 0 selects the first icon of the file.
  if (iconPath) link->SetIconLocation(WidePtr(*iconPath), 0);
  if (workingFolder) link->SetWorkingDirectory(WidePtr(*workingFolder));
  if (arguments) link->SetArguments(WidePtr(*arguments));
  bool saved = false;
  IPersistFile *file = nullptr;
  // This adds a second reference to the same object, so file and link are each released once.
  if (SUCCEEDED(link->QueryInterface(kIidPersistFile, reinterpret_cast<void **>(&file)))) {
    file->Save(WidePtr(linkPath), FALSE);
    file->Release();
    saved = true;
  }
  // The last reference must go before coUninitialize, which may unload the library that holds the
  // object's code.
  link->Release();
  coUninitialize();
  return saved;
}

} // namespace selvane::platform
