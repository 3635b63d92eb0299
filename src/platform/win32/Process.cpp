// Windows process start and shell open: CreateProcessW with the caller's
// environment and folder, ShellExecuteW with the verb "open".
#include "platform/Process.h"

#include <windows.h>
#include <shellapi.h>

#include <vector>

#include "platform/win32/SystemLibrary.h"
#include "platform/win32/WideText.h"

namespace selvane::platform {

// True means only that the process started: its exit code is not read, and a wait that runs out of
// time also returns true and leaves the process running.
bool StartProcess(const UString &commandLine, bool wait, int32_t timeLimitMs) {
  // CreateProcessW may write into its command-line buffer.
  std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
  // The iterators copy the text without its terminator, which CreateProcessW needs.
  line.push_back(0);
  STARTUPINFOW si;
  ZeroMemory(&si, sizeof(si));
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi;
  // With no application name, Windows takes the program from the first word of the line, so a path
  // with spaces must arrive quoted. TRUE lets the child inherit the inheritable handles.
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) return false;
  // A limit of 5000 waits at most five seconds; zero or a negative limit waits until the process
  // ends.
  if (wait) WaitForSingleObject(pi.hProcess, timeLimitMs > 0 ? static_cast<DWORD>(timeLimitMs) : INFINITE);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  return true;
}

// ShellExecuteW signals success with a value above 32, so the 0 for an unavailable function reads
// as a failure too.
intptr_t ShellOpen(const UString &target) {
  static const auto shellExecute = SystemFunction<decltype(&ShellExecuteW)>(L"shell32.dll", "ShellExecuteW");
  if (!shellExecute) return 0;
  return reinterpret_cast<intptr_t>(shellExecute(nullptr, L"open", WidePtr(target), nullptr, nullptr, SW_SHOWNORMAL));
}

UString GetWindowsFolder() {
  wchar_t buf[MAX_PATH + 1] = {};
  const UINT n = GetWindowsDirectoryW(buf, MAX_PATH + 1);
  if (n == 0 || n > MAX_PATH) return UString();
  return FromWide(buf);
}

// Both parameters are ignored: the words come from the wide command line, which keeps characters
// that the narrow arguments could lose.
std::vector<UString> GetProcessArguments(int, char **) {
  std::vector<UString> args;
  static const auto commandLineToArgv =
      SystemFunction<decltype(&CommandLineToArgvW)>(L"shell32.dll", "CommandLineToArgvW");
  if (!commandLineToArgv) return args;
  int count = 0;
  LPWSTR *words = commandLineToArgv(GetCommandLineW(), &count);
  if (!words) return args;
  for (int i = 0; i < count; ++i) args.push_back(FromWide(words[i]));
  // The array and its words are one block, so a single call frees them, after the loop has copied
  // each word.
  LocalFree(words);
  return args;
}

} // namespace selvane::platform
