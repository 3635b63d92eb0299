// The C++ runtime's default terminate handler prints the demangled type of
// an escaping exception, which links the whole demangler into the program.
// Nothing may escape the program entry, so reaching terminate is a bug either
// way: this replacement aborts without the demangler.
#include <cstdlib>

namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
} // namespace __gnu_cxx
