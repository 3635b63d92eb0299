// The archive handler of the 7z format: opens a stream through the database
// reader, then serves the items and their properties, the archive's
// properties and flags, raw names, and extraction.
#pragma once
#include <cstdint>

#include "archive/7z/ArchiveDatabase.h"
#include "decode/FolderExtraction.h"
#include "archive/ArchiveInterfaces.h"

namespace selvane::NArchive::N7z {

class CHandler : public CMyUnknownImp<IInArchive, IArchiveGetRawProps> {
public:
  CHandler();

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

  HRESULT GetItemParent(uint32_t index, uint32_t *parent, uint32_t *parentType) override;
  HRESULT GetItemRawProp(uint32_t index, uint32_t propId, const void **data, uint32_t *size,
                         uint32_t *type) override;
  HRESULT RawPropCount(uint32_t *count) override;
  HRESULT RawPropInfoAt(uint32_t index, UString *name, uint32_t *propId) override;

  const ExtractionSettings &Settings() const { return settings_; }

private:
  bool IsFolderEncrypted(uint32_t folderIndex) const;

  ExtractionSettings settings_;
  uint32_t numProcessors_ = 1;
  uint64_t availableMemory_ = 0;
  CMyComPtr<IInStream> inStream_;
  ArchiveDatabase db_;
  // Kept between opening and extraction, so a password entered for an
  // encrypted header serves the items too.
  PasswordState passwordState_;
};

} // namespace selvane::NArchive::N7z
