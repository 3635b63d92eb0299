// Shared steps of the 7z reader tests: open bytes with the database reader.
#pragma once
#include <string>

#include "MemoryInStream.h"
#include "archive/7z/DatabaseReader.h"

namespace selvane::test {

struct LoadResult {
  HRESULT open = kOk;
  HRESULT load = kOk;
  NArchive::N7z::ArchiveDatabase db;
};

inline LoadResult LoadArchive(const std::string &bytes, const uint64_t *searchLimit = nullptr,
                              uint32_t maxRead = UINT32_MAX) {
  LoadResult r;
  CMyComPtr<MemoryInStream> stream = MakeObject<MemoryInStream>(bytes, maxRead);
  NArchive::N7z::DatabaseReader reader;
  r.open = reader.Open(stream.get(), searchLimit);
  if (r.open != kOk) return r;
  NArchive::N7z::PasswordState passwordState;
  r.load = reader.LoadDatabase(0, r.db, nullptr, passwordState);
  return r;
}

} // namespace selvane::test
