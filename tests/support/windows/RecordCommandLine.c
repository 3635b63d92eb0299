/* A stand-in for the programs an installer starts: it appends one line to
   <its own path>.log, holding the command line it was started with, a tab and
   its current folder, in UTF-8, then exits with 0. Built for Windows only and
   run under Wine by the end-to-end tests. */
#include <windows.h>

static void Append(char *line, int *used, int room, const wchar_t *text) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, line + *used, room - *used, NULL, NULL);
  if (n > 0) *used += n - 1; /* without the terminator */
}

int main(void) {
  wchar_t logPath[MAX_PATH + 8];
  const DWORD n = GetModuleFileNameW(NULL, logPath, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return 1;
  lstrcpyW(logPath + n, L".log");

  wchar_t folder[MAX_PATH];
  if (!GetCurrentDirectoryW(MAX_PATH, folder)) folder[0] = 0;
  static char line[65536];
  int used = 0;
  Append(line, &used, (int)sizeof(line) - 2, GetCommandLineW());
  line[used++] = '\t';
  Append(line, &used, (int)sizeof(line) - 2, folder);
  line[used++] = '\n';

  /* Several copies may start at once: the appends are retried while another
     one holds the file. */
  for (int attempt = 0; attempt < 100; ++attempt) {
    HANDLE h = CreateFileW(logPath, FILE_APPEND_DATA, FILE_SHARE_READ, NULL, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (h != INVALID_HANDLE_VALUE) {
      DWORD written = 0;
      WriteFile(h, line, (DWORD)used, &written, NULL);
      CloseHandle(h);
      return 0;
    }
    Sleep(20);
  }
  return 1;
}
