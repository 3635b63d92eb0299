// Lookup and creation of coders by method ID, and the process-wide table.
#include "codecs/CodecTable.h"

#include "codecs/FilterCoder.h"

namespace selvane {

void CodecTable::Add(const CodecRecord *record) {
  if (count_ < kMaxRecords) records_[count_++] = record;
}

static CreateCodecFunc CreateFunc(const CodecRecord &record, bool encode) {
  return encode ? record.createEncoder : record.createDecoder;
}

int CodecTable::FindCodecIndex(uint64_t methodId, bool encode) const {
  for (size_t i = 0; i < count_; ++i)
    if (records_[i]->id == methodId && CreateFunc(*records_[i], encode)) return static_cast<int>(i);
  return -1;
}

HRESULT CodecTable::CreateCodecByIndex(int index, bool encode, CMyComPtr<ICompressFilter> &filterOut,
                                       MethodCoder &result) const {
  result = MethodCoder{};
  if (index < 0 || static_cast<size_t>(index) >= count_) return kOk;
  const CodecRecord &record = *records_[index];
  const CreateCodecFunc create = CreateFunc(record, encode);
  if (!create) return kOk;
  return GuardedCall([&]() -> HRESULT {
    // The first reference is taken at once, so an object that does not answer
    // the expected interface is freed again rather than leaked.
    const CMyComPtr<IUnknown> object(create());
    if (record.isFilter) return object.QueryInterface(filterOut);
    if (record.numStreams == 1) return object.QueryInterface(result.coder);
    RINOK(object.QueryInterface(result.coder2));
    result.numStreams = record.numStreams;
    return kOk;
  });
}

HRESULT CodecTable::CreateMethodCoder(uint64_t methodId, bool encode, MethodCoder &result) const {
  result = MethodCoder{};
  const int index = FindCodecIndex(methodId, encode);
  if (index < 0) return kOk;
  CMyComPtr<ICompressFilter> filter;
  const HRESULT hr = CreateCodecByIndex(index, encode, filter, result);
  if (filter) {
    RINOK(GuardedCall([&]() -> HRESULT {
      auto filterCoder = MakeObject<CFilterCoder>(encode);
      filterCoder->SetFilter(filter.get());
      result.coder = filterCoder.get();
      result.isFilter = true;
      return kOk;
    }));
  }
  return hr;
}

// Filled on first use, which is thread-safe; registration happens before
// any lookup, and the table is only read afterwards.
static CodecTable &MutableGlobalCodecTable() {
  static CodecTable table = [] {
    CodecTable builtins;
    AddBuiltinCodecs(builtins);
    return builtins;
  }();
  return table;
}

const CodecTable &GlobalCodecTable() { return MutableGlobalCodecTable(); }

void AddCodecRecord(const CodecRecord *record) { MutableGlobalCodecTable().Add(record); }

int FindCodecIndex(uint64_t methodId, bool encode) { return GlobalCodecTable().FindCodecIndex(methodId, encode); }

HRESULT CreateCodecByIndex(int index, bool encode, CMyComPtr<ICompressFilter> &filterOut, MethodCoder &result) {
  return GlobalCodecTable().CreateCodecByIndex(index, encode, filterOut, result);
}

HRESULT CreateMethodCoder(uint64_t methodId, bool encode, MethodCoder &result) {
  return GlobalCodecTable().CreateMethodCoder(methodId, encode, result);
}

} // namespace selvane
