// The C++ library raises its errors through throw helpers that all live in
// one object of the static library; linking any of them brings in every
// standard exception class and the strings they carry (about 60 KiB, a tenth
// of the program). The program handles those errors only with catch (...),
// and memory failures with std::bad_alloc, so these replacements keep both:
// memory failures stay std::bad_alloc, everything else is a small type of our
// own that only catch (...) sees, as it saw the standard classes before.
#include <new>

namespace {

// A misuse the library refused (a position past the end, a length beyond
// what a container can hold); `what` is the library's text.
struct LibraryError {
  const char *what;
};

} // namespace

namespace std {

void __throw_bad_alloc() { throw bad_alloc(); }
void __throw_bad_array_new_length() { throw bad_array_new_length(); }
void __throw_length_error(const char *what) { throw LibraryError{what}; }
void __throw_logic_error(const char *what) { throw LibraryError{what}; }
void __throw_out_of_range(const char *what) { throw LibraryError{what}; }
void __throw_out_of_range_fmt(const char *format, ...) { throw LibraryError{format}; }
void __throw_invalid_argument(const char *what) { throw LibraryError{what}; }

} // namespace std
