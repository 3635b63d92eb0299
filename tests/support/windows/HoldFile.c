/* Holds a file open without sharing it, as a program that has the file in
   use does: opens (or creates) the file named by its first argument, creates
   the file named by its second to say so, and keeps the handle until the file
   named by its third exists (at most a minute). Exits with 1 when the file
   cannot be opened. Built for Windows only and run under Wine by the
   end-to-end tests. */
#include <windows.h>

int main(int argc, char **argv) {
  if (argc != 4) return 2;
  HANDLE held = CreateFileA(argv[1], GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  if (held == INVALID_HANDLE_VALUE) return 1;
  HANDLE marker = CreateFileA(argv[2], GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  if (marker != INVALID_HANDLE_VALUE) CloseHandle(marker);
  for (int i = 0; i < 1200 && GetFileAttributesA(argv[3]) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(50);
  CloseHandle(held);
  return 0;
}
