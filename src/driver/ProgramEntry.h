// Program entry: turns every failure of the main sequence into a message and
// an exit code.
#pragma once

int ProgramEntry(int argc, char **argv);
