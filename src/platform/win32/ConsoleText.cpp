// Windows: a standard handle that is a console is written with WriteConsoleW
// and read with ReadConsoleW; any other handle (file, pipe) takes and gives
// bytes as before.
#include "platform/ConsoleText.h"

#include <algorithm>
#include <cstring>

#include "platform/FileSystem.h"
#include "platform/win32/WideText.h"

namespace selvane::platform {

namespace {

// The code page the program's own texts are stored in (GBK).
constexpr UINT kProgramTextCodePage = 936;
// Console writes in pieces well below what every console accepts at once.
constexpr size_t kConsoleChunk = 8192;

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode) != 0;
}

// The standard handles stay what they are for the whole run, so each is
// looked at once.
bool StreamIsConsole(StandardStream stream) {
  static const bool output = IsConsole(GetStdHandle(STD_OUTPUT_HANDLE));
  static const bool error = IsConsole(GetStdHandle(STD_ERROR_HANDLE));
  return stream == StandardStream::kOutput ? output : error;
}

bool InputIsConsole() {
  static const bool input = IsConsole(GetStdHandle(STD_INPUT_HANDLE));
  return input;
}

void WriteConsoleText(StandardStream stream, const UString &text) {
  const HANDLE handle = GetStdHandle(stream == StandardStream::kOutput ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  const wchar_t *p = WidePtr(text);
  size_t left = text.size();
  while (left) {
    DWORD chunk = static_cast<DWORD>(left > kConsoleChunk ? kConsoleChunk : left);
    if (chunk < left && IS_HIGH_SURROGATE(p[chunk - 1])) --chunk;  // a pair stays together
    DWORD written = 0;
    if (!WriteConsoleW(handle, p, chunk, &written, nullptr) || written == 0) return;
    p += written;
    left -= written;
  }
}

} // namespace

void WriteStandardText(StandardStream stream, const AString &text) {
  UString wide;
  if (StreamIsConsole(stream) && CodePageToUString(kProgramTextCodePage, text, wide))
    WriteConsoleText(stream, wide);
  else
    WriteStandardBytes(stream, text.data(), text.size());
}

void WriteStandardText(StandardStream stream, const UString &text) {
  if (StreamIsConsole(stream)) {
    WriteConsoleText(stream, text);
    return;
  }
  const AString bytes = ToConsoleText(text);
  WriteStandardBytes(stream, bytes.data(), bytes.size());
}

bool ReadStandardInputText(void *data, uint32_t size, uint32_t &read) {
  read = 0;
  if (!InputIsConsole()) return ReadStandardInput(data, size, read);
  // A high surrogate that ended the previous read waits for its partner.
  static wchar_t pendingHigh = 0;
  wchar_t wide[1024];
  DWORD got = 0;
  if (pendingHigh) wide[got++] = pendingHigh;
  pendingHigh = 0;
  // UTF-8 takes at most three bytes for each UTF-16 unit.
  const DWORD room = std::min<DWORD>(size / 3, sizeof wide / sizeof wide[0]);
  DWORD typed = 0;
  if (room <= got || !ReadConsoleW(GetStdHandle(STD_INPUT_HANDLE), wide + got, room - got, &typed, nullptr))
    return false;
  // Ctrl+Z at the start of what was typed ends the input, as it does for ReadFile.
  if (typed != 0 && wide[got] == 0x1A) return true;
  got += typed;
  if (got > 1 && IS_HIGH_SURROGATE(wide[got - 1])) pendingHigh = wide[--got];
  const AString utf8 = Utf16ToUtf8(UString(reinterpret_cast<const char16_t *>(wide), got));
  std::memcpy(data, utf8.data(), utf8.size());
  read = static_cast<uint32_t>(utf8.size());
  return true;
}

UString FromStandardInputText(const AString &line) {
  return InputIsConsole() ? Utf8ToUtf16(line) : FromConsoleText(line);
}

} // namespace selvane::platform
