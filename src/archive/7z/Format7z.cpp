// The 7z format record; its signature is assembled at run time, like every
// use of it in the program.
#include "archive/7z/Format7z.h"

#include "archive/7z/Handler.h"
#include "archive/7z/Signature.h"

namespace selvane::NArchive::N7z {

namespace {

IInArchive *CreateHandler() { return new CHandler(); }

} // namespace

void AddFormat7z(FormatTable &table) {
  static const FormatRecord record = {0x0008, 0x07, kSignatureSize, 0, SignatureBytes(), "7z", "7z",
                                     nullptr, &CreateHandler, nullptr, nullptr};
  table.Add(&record);
}

} // namespace selvane::NArchive::N7z
