// The main sequence of the self-extractor, run once per process.
#pragma once

namespace selvane {

// Returns the exit code or raises one of the driver's failure kinds.
int RunMain(int argc, char **argv);

} // namespace selvane
