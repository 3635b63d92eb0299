// The built-in archive formats, in the table's fixed order: 7z first, then
// Split. Each format's handler file provides a function that adds its record
// to the table it is given, and is called here in that order; the table
// calls this list, so the handlers are linked into the program whatever the
// linker keeps of a static library.
//
// The 7z record's signature must never lie as six contiguous bytes in the
// executable image, because the program searches its own file for that
// signature: the 7z format keeps the bytes in writable data with the first
// byte one higher and decrements it in its add function, just before adding
// the record.
#include "archive/7z/Format7z.h"
#include "archive/split/Registration.h"
#include "codecs/FormatTable.h"

namespace selvane {

void AddBuiltinFormats(FormatTable &table) {
  NArchive::N7z::AddFormat7z(table);
  NArchive::NSplit::AddFormat(table);
}

} // namespace selvane
