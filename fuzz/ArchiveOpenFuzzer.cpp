// Opening an archive that starts at the input's first byte through the 7z
// handler, then asking for every property of every item and of the archive,
// as a listing does.
#include "ArchiveCallbacks.h"
#include "MemoryInStream.h"
#include "archive/7z/Handler.h"

using namespace selvane;
using namespace selvane::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const auto stream = MakeObject<test::MemoryInStream>(std::string(reinterpret_cast<const char *>(data), size));
  const auto handler = MakeObject<NArchive::N7z::CHandler>();
  const uint64_t noSearch = 0;
  const auto callback = MakeObject<OpenCallback>();
  if (handler->Open(0, stream.get(), &noSearch, callback.get()) != kOk) return 0;

  PropVariant value;
  uint32_t numProps = 0, propId = 0, numItems = 0;
  uint16_t varType = 0;
  UString name;
  handler->ArchivePropCount(&numProps);
  for (uint32_t p = 0; p < numProps; ++p)
    if (handler->ArchivePropInfoAt(p, &name, &propId, &varType) == kOk) handler->GetArchiveProp(propId, &value);
  handler->ItemCount(&numItems);
  handler->ItemPropCount(&numProps);
  for (uint32_t i = 0; i < numItems; ++i) {
    for (uint32_t p = 0; p < numProps; ++p)
      if (handler->ItemPropInfoAt(p, &name, &propId, &varType) == kOk) handler->GetItemProp(i, propId, &value);
    uint32_t parent = 0, parentType = 0, rawSize = 0, rawType = 0;
    const void *raw = nullptr;
    handler->GetItemParent(i, &parent, &parentType);
    uint32_t numRaw = 0;
    handler->RawPropCount(&numRaw);
    for (uint32_t r = 0; r < numRaw; ++r)
      if (handler->RawPropInfoAt(r, &name, &propId) == kOk) handler->GetItemRawProp(i, propId, &raw, &rawSize, &rawType);
  }
  return 0;
}
