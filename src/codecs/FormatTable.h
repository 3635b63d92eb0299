// The format table: the archive formats the opener may try, in their fixed
// order. One process-wide table holds the built-in formats.
#pragma once
#include <array>
#include <cstddef>

#include "codecs/FormatRecord.h"

namespace selvane {

class FormatTable {
public:
  static constexpr size_t kMaxRecords = 64;

  // Appends; a record beyond the 64th is dropped silently.
  void Add(const FormatRecord *record) {
    if (count_ < kMaxRecords) records_[count_++] = record;
  }
  size_t Count() const { return count_; }
  const FormatRecord &At(size_t index) const { return *records_[index]; }

private:
  std::array<const FormatRecord *, kMaxRecords> records_{};
  size_t count_ = 0;
};

// The process-wide table, filled with the built-in formats on first use.
const FormatTable &GlobalFormatTable();
// Appends to the process-wide table (after the built-in formats).
void AddFormatRecord(const FormatRecord *record);

// Adds the built-in formats in their fixed order (defined beside the list).
void AddBuiltinFormats(FormatTable &table);

} // namespace selvane
