/*
 * Puts platform files and the standard streams behind the stream interfaces, reporting an HRESULT
 * and a byte count. A short count can come with kOk, so callers must go by the count to know how
 * far they got. The output streams also add up the bytes they wrote in processedSize_, which
 * seeking and resizing leave unchanged.
 */
#include "archive/FileStreams.h"

#include <algorithm>

namespace selvane {

static void SetProcessed(uint32_t *processed, uint32_t value) {
  if (processed) *processed = value;
}

HRESULT CInFileStream::Read(void *data, uint32_t size, uint32_t *processed) {
  uint32_t got = 0;
  // An empty read succeeds without touching the file.
  const bool ok = size == 0 || file_.Read(data, size, got);
  SetProcessed(processed, got);
  return ok ? kOk : platform::LastErrorResult();
}

HRESULT CInFileStream::Seek(int64_t offset, uint32_t origin, uint64_t *newPosition) {
  // Refuses unknown origins before the file is touched; newPosition is written only on success.
  if (origin > kSeekEnd) return kInvalidFunction;
  uint64_t pos = 0;
  if (!file_.Seek(offset, origin, pos)) return platform::LastErrorResult();
  if (newPosition) *newPosition = pos;
  return kOk;
}

HRESULT CInFileStream::GetSize(uint64_t *size) {
  return file_.GetLength(*size) ? kOk : platform::LastErrorResult();
}

HRESULT CInFileStream::GetProps(uint64_t *size, uint64_t *creationTime, uint64_t *accessTime, uint64_t *writeTime,
                                uint32_t *attributes) {
  platform::PathInfo info;
  if (!file_.GetInfo(info)) return static_cast<HRESULT>(platform::LastError());
  // Each output is optional, so callers pass null for what they do not need.
  if (size) *size = info.size;
  if (creationTime) *creationTime = info.creationTime;
  if (accessTime) *accessTime = info.accessTime;
  if (writeTime) *writeTime = info.modificationTime;
  if (attributes) *attributes = info.attributes;
  return kOk;
}

HRESULT COutFileStream::Write(const void *data, uint32_t size, uint32_t *processed) {
  uint32_t total = 0;
  while (total < size) {
    uint32_t put = 0;
    if (!file_.Write(static_cast<const uint8_t *>(data) + total, size - total, put)) {
      // Bytes written by earlier rounds still count, so the caller learns how much was stored
      // before the failure.
      processedSize_ += total;
      SetProcessed(processed, total);
      return platform::LastErrorResult();
    }
    // A write that succeeds but moves nothing would otherwise loop forever; the caller sees kOk
    // with a short count.
    if (put == 0) break;
    total += put;
  }
  processedSize_ += total;
  SetProcessed(processed, total);
  return kOk;
}

HRESULT COutFileStream::Seek(int64_t offset, uint32_t origin, uint64_t *newPosition) {
  if (origin > kSeekEnd) return kInvalidFunction;
  uint64_t pos = 0;
  if (!file_.Seek(offset, origin, pos)) return platform::LastErrorResult();
  if (newPosition) *newPosition = pos;
  return kOk;
}

// Remembers the position and returns to it after the resize, so the next Write continues where the
// last one ended, even if that lies beyond the new end.
HRESULT COutFileStream::SetSize(uint64_t newSize) {
  uint64_t current = 0;
  if (!file_.Seek(0, kSeekCur, current)) return kFail;
  if (!file_.SetLength(newSize)) return kFail;
  uint64_t back = 0;
  return file_.Seek(static_cast<int64_t>(current), kSeekSet, back) ? kOk : kFail;
}

HRESULT CStdInFileStream::Read(void *data, uint32_t size, uint32_t *processed) {
  uint32_t got = 0;
  // At most 1 MiB is requested per call, so a 3 MiB read needs at least three calls.
  const bool ok = size == 0 || platform::ReadStandardInput(data, std::min<uint32_t>(size, 1u << 20), got);
  SetProcessed(processed, got);
  return ok ? kOk : platform::LastErrorResult();
}

HRESULT CStdOutFileStream::Write(const void *data, uint32_t size, uint32_t *processed) {
  uint32_t put = 0;
  // Does not loop as COutFileStream does: of 100000 bytes at most 32768 go out, and the caller
  // must send the rest.
  const bool ok = size == 0 || platform::WriteStandardOutput(data, std::min<uint32_t>(size, 1u << 15), put);
  processedSize_ += put;
  SetProcessed(processed, put);
  return ok ? kOk : platform::LastErrorResult();
}

} // namespace selvane
