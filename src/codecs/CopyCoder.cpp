// The copy loop of the "Copy" method.
#include "codecs/CopyCoder.h"

#include <algorithm>

namespace selvane::NCompress {

HRESULT CCopyCoder::Code(ISequentialInStream *inStream, ISequentialOutStream *outStream, const uint64_t *,
                         const uint64_t *outSize, ICompressProgressInfo *progress) {
  // The buffer is allocated on the first call and kept for later ones.
  if (!buffer_.Buffer() && !buffer_.AllocBuffer(kBufSize)) return kOutOfMemory;
  uint8_t *const buf = buffer_.Buffer();
  total_ = 0;
  for (;;) {
    uint32_t size = kBufSize;
    if (outSize) {
      const uint64_t rest = *outSize - total_;
      // Checked before reading, so no input beyond the limit is consumed: for 0x30000 the reads
      // ask for at most 0x20000 at a time, and none follows once the total is reached.
      if (rest == 0) return kOk;
      size = static_cast<uint32_t>(std::min<uint64_t>(size, rest));
    }
    uint32_t got = 0;
    const HRESULT readResult = inStream->Read(buf, size, &got);
    // No bytes with kOk is the normal end of input; with a failure, that failure is returned.
    if (got == 0) return readResult;

    if (outStream) {
      for (uint32_t pos = 0; pos < got;) {
        uint32_t put = 0;
        const HRESULT hr = outStream->Write(buf + pos, got - pos, &put);
        // Counted before the result is checked, so total_ includes what a failing write still
        // accepted.
        pos += put;
        total_ += put;
        // OUTPUT_CUT too: the reader wants no more.
        if (hr != kOk) return hr;
        // A write that succeeds but takes nothing would otherwise repeat forever.
        if (put == 0) return kFail;
      }
    } else {
      total_ += got;
    }
    // What a failing read delivered has been passed on; now report it.
    if (readResult != kOk) return readResult;
    if (progress) RINOK(progress->ReportRatio(&total_, &total_));
  }
}

HRESULT CCopyCoder::SetInStream(ISequentialInStream *stream) {
  inStream_ = stream;
  total_ = 0;
  return kOk;
}

HRESULT CCopyCoder::DetachInStream() {
  // total_ is kept, so the processed size can still be asked for afterwards.
  inStream_.Release();
  return kOk;
}

HRESULT CCopyCoder::Read(void *data, uint32_t size, uint32_t *processed) {
  uint32_t got = 0;
  const HRESULT hr = inStream_ ? inStream_->Read(data, size, &got) : kFail;
  total_ += got;
  if (processed) *processed = got;
  return hr;
}

} // namespace selvane::NCompress
