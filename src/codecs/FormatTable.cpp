// The process-wide format table.
#include "codecs/FormatTable.h"

namespace selvane {

// Filled on first use (thread-safe) and only read afterwards.
static FormatTable &MutableGlobalFormatTable() {
  static FormatTable table = [] {
    FormatTable builtins;
    AddBuiltinFormats(builtins);
    return builtins;
  }();
  return table;
}

const FormatTable &GlobalFormatTable() { return MutableGlobalFormatTable(); }

void AddFormatRecord(const FormatRecord *record) { MutableGlobalFormatTable().Add(record); }

} // namespace selvane
