// The Split format: a set of numbered (name.7z.001, .002, ...) or lettered
// (name.aa, .ab, ...) volume files presented as an archive with one item,
// whose data is the volumes joined.
#pragma once
#include <vector>

#include "archive/ArchiveInterfaces.h"

namespace selvane::NArchive::NSplit {

class CHandler : public CMyUnknownImp<IInArchive, IInArchiveGetStream> {
public:
  HRESULT Open(int32_t attempt, IInStream *stream, const uint64_t *searchLimit,
               IArchiveOpenCallback *openCallback) override;
  HRESULT Close() override;
  HRESULT ItemCount(uint32_t *count) override;
  HRESULT GetItemProp(uint32_t index, uint32_t propId, PropVariant *value) override;
  HRESULT Extract(const uint32_t *indices, uint32_t count, int32_t testMode,
                  IArchiveExtractCallback *callback) override;
  HRESULT GetArchiveProp(uint32_t propId, PropVariant *value) override;
  HRESULT ItemPropCount(uint32_t *count) override;
  HRESULT ItemPropInfoAt(uint32_t index, UString *name, uint32_t *propId, uint16_t *varType) override;
  HRESULT ArchivePropCount(uint32_t *count) override;
  HRESULT ArchivePropInfoAt(uint32_t index, UString *name, uint32_t *propId, uint16_t *varType) override;

  HRESULT GetStream(uint32_t index, ISequentialInStream **stream) override;

private:
  HRESULT OpenVolumes(IInStream *stream, IArchiveOpenCallback *openCallback);
  HRESULT AddVolume(IInStream *stream, IArchiveOpenCallback *openCallback);

  std::vector<CMyComPtr<IInStream>> streams_;
  std::vector<uint64_t> sizes_;
  uint64_t totalSize_ = 0;
  UString itemName_;
};

} // namespace selvane::NArchive::NSplit
