// The Split format's record: no signature, recognised by its "001" extension.
#include "archive/split/Registration.h"

#include "archive/split/SplitHandler.h"

namespace selvane::NArchive::NSplit {

static IInArchive *CreateHandler() { return new CHandler(); }

void AddFormat(FormatTable &table) {
  static const FormatRecord record{0x0000, 0xEA, 0, 0, nullptr, "Split", "001", nullptr, CreateHandler, nullptr, nullptr};
  table.Add(&record);
}

} // namespace selvane::NArchive::NSplit
