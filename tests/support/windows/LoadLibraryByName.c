/* load-library-by-name NAME: loads the library NAME by bare name, as a
   careless program would, and exits with 0 when it was found. The end-to-end
   tests use it to show that a library planted in a program's folder is found
   by such a load, so its absence elsewhere means something. */
#include <windows.h>

int main(int argc, char **argv) {
  if (argc != 2) return 2;
  return LoadLibraryA(argv[1]) ? 0 : 1;
}
