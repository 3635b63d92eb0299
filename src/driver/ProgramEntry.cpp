#include "driver/ProgramEntry.h"

int ProgramEntry(int, char **) { return 0; }
