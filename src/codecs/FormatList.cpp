// The built-in archive formats, in the table's fixed order: 7z first, then
// Split. Each format's handler folder provides a function that adds its
// record to the table it is given, and is called here in that order; the
// table calls this list, so the handlers are linked into the program
// whatever the linker keeps of a static library.
#include "archive/7z/Registration.h"
#include "archive/split/Registration.h"
#include "codecs/FormatTable.h"

namespace selvane {

void AddBuiltinFormats(FormatTable &table) {
  NArchive::N7z::AddFormat(table);
  NArchive::NSplit::AddFormat(table);
}

} // namespace selvane
