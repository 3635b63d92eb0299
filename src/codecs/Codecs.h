// The codec registry object the main routine creates: the list of archive
// formats, as the archive opener walks it.
#pragma once
#include <vector>

#include "base/Text.h"
#include "codecs/FormatTable.h"

namespace selvane {

struct FormatEntry {
  struct Extension {
    UString ext;
    UString addExt;  // empty when the record has none for this position, or "*"
  };
  uint32_t flags = 0;
  CreateHandlerFunc createHandler = nullptr;
  IsArchiveFunc isArchive = nullptr;
  UString name;
  std::vector<Extension> extensions;
};

class CCodecs : public CMyUnknownImp<IUnknown> {
public:
  // Rebuilds the list from the table, one entry per record in table order.
  HRESULT LoadFormats(const FormatTable &table = GlobalFormatTable());

  std::vector<FormatEntry> formats;
};

} // namespace selvane
