// The output of a folder as the extraction sees it: cuts the folder's
// unpacked bytes into its items in order, opens each item through the
// extraction callback (skip mode for items that were not requested), checks
// each item's CRC-32 and ends it with its operation result. Used by one
// thread at a time: while a folder is decoded, the write-behind stream's.
#pragma once
#include <cstdint>

#include "archive/7z/ArchiveDatabase.h"
#include "archive/ArchiveInterfaces.h"

namespace selvane::NArchive::N7z {

class CFolderOutStream : public CMyUnknownImp<ISequentialOutStream> {
public:
  CFolderOutStream(const ArchiveDatabase &db, IArchiveExtractCallback *callback, bool testMode, bool checkCrc)
      : db_(db), callback_(callback), testMode_(testMode), checkCrc_(checkCrc) {}

  // A run of items from `firstIndex` on: `requested` points at the sorted
  // requested indices of the run (null: every item of the run is requested)
  // and `numRequested` counts them. Items without data at the start are
  // reported at once.
  HRESULT Init(uint32_t firstIndex, const uint32_t *requested, uint32_t numRequested);
  HRESULT Write(const void *data, uint32_t size, uint32_t *processed) override;
  // Ends every requested item not yet closed with `operationResult`; items
  // not yet opened are opened without creating output.
  HRESULT FlushCorrupted(int32_t operationResult);

  bool WasWritingFinished() const { return numFilesLeft_ == 0; }
  bool BytesReceived() const { return bytesReceived_; }
  bool OutputWasCut() const { return outputCut_; }

private:
  HRESULT OpenFile(bool isCorrupted);
  HRESULT CloseFile(int32_t operationResult);
  HRESULT CloseFileAndCheck();
  HRESULT ProcessEmptyFiles();

  const ArchiveDatabase &db_;
  CMyComPtr<IArchiveExtractCallback> callback_;
  CMyComPtr<ISequentialOutStream> stream_;
  const bool testMode_;
  const bool checkCrc_;
  bool fileIsOpen_ = false;
  bool calcCrc_ = false;
  uint32_t crc_ = 0;  // finished CRC of the item's bytes so far
  uint64_t remaining_ = 0;
  const uint32_t *requested_ = nullptr;
  uint32_t numFilesLeft_ = 0;
  uint32_t currentIndex_ = 0;
  bool outputCut_ = false;
  bool bytesReceived_ = false;
};

} // namespace selvane::NArchive::N7z
