// The codec table: the coding methods in their fixed order, and the lookup
// that turns a method ID into a coder object. One process-wide table holds
// the built-in rows; separate tables exist only where a caller builds its own.
#pragma once
#include <array>
#include <cstddef>

#include "codecs/CodecRecord.h"
#include "codecs/MethodCoder.h"

namespace selvane {

class CodecTable {
public:
  static constexpr size_t kMaxRecords = 64;

  // Appends; a record beyond the 64th is dropped silently.
  void Add(const CodecRecord *record);
  size_t Count() const { return count_; }
  const CodecRecord &At(size_t index) const { return *records_[index]; }

  // First record in table order with this ID and a create function for the
  // direction; -1 if none.
  int FindCodecIndex(uint64_t methodId, bool encode) const;
  // Creates the coder of record `index`: a filter record's object goes to
  // `filterOut`, others to `result`. An index outside the table or a missing
  // create function creates nothing and still returns S_OK.
  HRESULT CreateCodecByIndex(int index, bool encode, CMyComPtr<ICompressFilter> &filterOut,
                             MethodCoder &result) const;
  // Lookup and creation in one step; a filter comes back wrapped in a
  // CFilterCoder. An unknown ID gives S_OK and an empty result: deciding that
  // the method is unsupported is the caller's part.
  HRESULT CreateMethodCoder(uint64_t methodId, bool encode, MethodCoder &result) const;

private:
  std::array<const CodecRecord *, kMaxRecords> records_{};
  size_t count_ = 0;
};

// The process-wide table, filled with the built-in rows on first use.
const CodecTable &GlobalCodecTable();
// Appends to the process-wide table (after the built-in rows).
void AddCodecRecord(const CodecRecord *record);

int FindCodecIndex(uint64_t methodId, bool encode);
HRESULT CreateCodecByIndex(int index, bool encode, CMyComPtr<ICompressFilter> &filterOut, MethodCoder &result);
HRESULT CreateMethodCoder(uint64_t methodId, bool encode, MethodCoder &result);

// Adds the built-in rows in their fixed order (defined beside the list itself).
void AddBuiltinCodecs(CodecTable &table);

} // namespace selvane
