// Cutting a folder's bytes into checked items.
#include "decode/FolderOutStream.h"

#include <algorithm>

#include "codecs/core/Crc32.h"

namespace selvane::NArchive::N7z {

namespace {
// While checking CRCs an item stream gets at most this much per call.
constexpr uint32_t kCrcStep = 1 << 20;
} // namespace

// Keeps the pointer to the requested indices, not a copy, so the caller's array must stay in place
// until the run is finished or flushed.
HRESULT CFolderOutStream::Init(uint32_t firstIndex, const uint32_t *requested, uint32_t numRequested) {
  stream_.Release();
  fileIsOpen_ = false;
  currentIndex_ = firstIndex;
  requested_ = requested;
  numFilesLeft_ = numRequested;
  outputCut_ = false;
  bytesReceived_ = false;
  return ProcessEmptyFiles();
}

HRESULT CFolderOutStream::OpenFile(bool isCorrupted) {
  if (currentIndex_ >= db_.NumFiles()) return kFail;
  const FileItem &item = db_.files[currentIndex_];
  const bool isAnti = db_.IsItemAnti(currentIndex_);
  int32_t askMode = kAskExtract;
  if (requested_ && *requested_ != currentIndex_)
    askMode = kAskSkip;
  else if (testMode_)
    askMode = kAskTest;
  // A corrupted item in extract mode is only tested, so no output file is made.
  if (isCorrupted && askMode == kAskExtract && !isAnti && !item.isDir) askMode = kAskTest;

  CMyComPtr<ISequentialOutStream> stream;
  RINOK(callback_->OpenItemOutput(currentIndex_, stream.ReceiveOut(), askMode));
  stream_ = stream;
  crc_ = 0;
  calcCrc_ = checkCrc_ && item.crcDefined && !item.isDir;
  fileIsOpen_ = true;
  remaining_ = item.size;
  // Without a stream from the callback the item is announced as skipped, yet its bytes are still
  // counted and, where a CRC is defined, checked.
  if (askMode == kAskExtract && !stream_ && !isAnti && !item.isDir) askMode = kAskSkip;
  return callback_->BeginItemOperation(askMode, item.size);
}

// All state moves on before the callback is told, so an error from it cannot lead to the same item
// being closed twice. Skipped items leave the count alone: in a run from 5 with only 7 requested,
// closing 5 and 6 keeps it at 1 and closing 7 makes it 0.
HRESULT CFolderOutStream::CloseFile(int32_t operationResult) {
  stream_.Release();
  fileIsOpen_ = false;
  if (!requested_) {
    numFilesLeft_--;
  } else if (*requested_ == currentIndex_) {
    requested_++;
    numFilesLeft_--;
  }
  currentIndex_++;
  return callback_->EndItemOperation(operationResult);
}

HRESULT CFolderOutStream::CloseFileAndCheck() {
  const FileItem &item = db_.files[currentIndex_];
  return CloseFile(calcCrc_ && item.crc != crc_ ? kOpCrcError : kOpOk);
}

HRESULT CFolderOutStream::ProcessEmptyFiles() {
  // Items of size 0 never receive a byte that would open or close them in Write, so they are
  // passed through here, up to the last requested item.
  while (numFilesLeft_ != 0 && currentIndex_ < db_.NumFiles() && db_.files[currentIndex_].size == 0) {
    RINOK(OpenFile(false));
    RINOK(CloseFileAndCheck());
  }
  return kOk;
}

HRESULT CFolderOutStream::Write(const void *data, uint32_t size, uint32_t *processed) {
  if (processed) *processed = 0;
  if (size != 0) bytesReceived_ = true;
  const uint8_t *p = static_cast<const uint8_t *>(data);
  while (size != 0) {
    if (fileIsOpen_) {
      // A write may span items: 100 bytes with 30 remaining give 30 to this item, and the loop
      // takes the other 70 to the next.
      uint32_t cur = static_cast<uint32_t>(std::min<uint64_t>(size, remaining_));
      if (calcCrc_) cur = std::min(cur, kCrcStep);
      HRESULT writeResult = kOk;
      if (stream_) writeResult = stream_->Write(p, cur, &cur);
      // The stream may have lowered `cur`, so the CRC covers just the bytes it accepted.
      if (calcCrc_) crc_ = core::Crc32Update(crc_, p, cur);
      if (processed) *processed += cur;
      p += cur;
      size -= cur;
      remaining_ -= cur;
      if (remaining_ == 0) {
        RINOK(CloseFileAndCheck());
        RINOK(ProcessEmptyFiles());
      }
      RINOK(writeResult);
      // A stream that accepts nothing without an error would otherwise loop forever; the caller
      // sees the short count.
      if (cur == 0) break;
      continue;
    }
    RINOK(ProcessEmptyFiles());
    // Reached only when bytes come after the last requested item. A decoder that ends exactly
    // there gets kOk.
    if (numFilesLeft_ == 0) {
      // Every requested item of the run is done: the decoder may stop.
      outputCut_ = true;
      return kOutputCut;
    }
    RINOK(OpenFile(false));
  }
  return kOk;
}

HRESULT CFolderOutStream::FlushCorrupted(int32_t operationResult) {
  // An unopened item takes two rounds, one to open it and one to close it. If nothing is left, the
  // callback is not called.
  while (numFilesLeft_ != 0) {
    if (fileIsOpen_) {
      RINOK(CloseFile(operationResult));
    } else {
      RINOK(OpenFile(true));
    }
  }
  return kOk;
}

} // namespace selvane::NArchive::N7z
