// The 7z format's record. The program searches its own file for the 7z
// signature, so the six bytes must never lie contiguously in the image: they
// are kept in writable data with the first byte one higher and put right
// just before the record is added.
#include "archive/7z/Registration.h"

#include "archive/7z/Handler.h"

namespace selvane::NArchive::N7z {

static uint8_t g_signature[6] = {'7' + 1, 'z', 0xBC, 0xAF, 0x27, 0x1C};

static IInArchive *CreateHandler() { return new CHandler(); }

void AddFormat(FormatTable &table) {
  static const FormatRecord record = [] {
    --g_signature[0];
    return FormatRecord{0x0008, 0x07, 6, 0, g_signature, "7z", "7z", nullptr, CreateHandler, nullptr, nullptr};
  }();
  table.Add(&record);
}

} // namespace selvane::NArchive::N7z
