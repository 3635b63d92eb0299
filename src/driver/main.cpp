// The C runtime's entry hands control to the program entry of the driver.
#include "driver/ProgramEntry.h"

int main(int argc, char **argv) { return ProgramEntry(argc, argv); }
