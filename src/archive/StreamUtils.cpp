/*
 * Turns streams that may move fewer bytes than asked into exact transfers by looping and advancing
 * by the count each call reports.
 */
#include <algorithm>

#include "archive/StreamInterfaces.h"

namespace selvane {

// The largest single request the looping functions make.
static constexpr size_t kMaxCallSize = size_t{1} << 31;

HRESULT ReadFully(ISequentialInStream *stream, void *data, size_t *size) {
  const size_t wanted = *size;
  size_t done = 0;
  while (done < wanted) {
    // The cap keeps the cast from losing high bits: 5 GiB goes as 2, 2 and 1 GiB.
    const uint32_t request = static_cast<uint32_t>(std::min(wanted - done, kMaxCallSize));
    uint32_t got = 0;
    const HRESULT hr = stream->Read(static_cast<uint8_t *>(data) + done, request, &got);
    // Bytes delivered along with a failure are counted before the code is checked.
    done += got;
    if (hr != kOk) {
      *size = done;
      return hr;
    }
    if (got == 0) break;
  }
  *size = done;
  return kOk;
}

HRESULT ReadExactly(ISequentialInStream *stream, void *data, size_t size) {
  size_t got = size;
  RINOK(ReadFully(stream, data, &got));
  return got == size ? kOk : kFalse;
}

HRESULT WriteFully(ISequentialOutStream *stream, const void *data, size_t size) {
  const uint8_t *p = static_cast<const uint8_t *>(data);
  while (size != 0) {
    const uint32_t request = static_cast<uint32_t>(std::min(size, kMaxCallSize));
    uint32_t put = 0;
    const HRESULT hr = stream->Write(p, request, &put);
    p += put;
    size -= put;
    if (hr != kOk) return hr;
    // Without this, a stream that accepts nothing would loop forever.
    if (put == 0) return kFail;
  }
  return kOk;
}

} // namespace selvane
