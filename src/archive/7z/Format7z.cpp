// The 7z format record. The program searches its own file for the 7z
// signature, so the six signature bytes must never lie in a row in the
// image: they are kept in writable data with the first byte one higher and
// put right only when the record is first added.
#include "archive/7z/Format7z.h"

#include "archive/7z/Handler.h"

namespace selvane::NArchive::N7z {

namespace {

uint8_t signature[6] = {'7' + 1, 'z', 0xBC, 0xAF, 0x27, 0x1C};

IInArchive *CreateHandler() { return new CHandler(); }

const FormatRecord kRecord = {0x0008, 0x07, sizeof(signature), 0, signature, "7z", "7z",
                              nullptr, &CreateHandler, nullptr, nullptr};

} // namespace

void AddFormat7z(FormatTable &table) {
  // Several tables may take the record; the byte is put right only once.
  static const bool restored = [] {
    signature[0]--;
    return true;
  }();
  static_cast<void>(restored);
  table.Add(&kRecord);
}

} // namespace selvane::NArchive::N7z
