// The filter coder's coding loop and the interfaces it forwards to its filter.
#include "codecs/FilterCoder.h"

#include <algorithm>
#include <cstring>

namespace selvane {

// Runs a filter that converts data in place: Code fills one buffer, lets the filter convert what
// it can, writes that out and moves the rest to the front for the next pass. SetFilter must come
// first, since coding and the forwarding methods work through the pointers it stores. Buffer sizes
// take effect when InitAndAlloc next runs, from Code, SetOutStreamSize or InitEncoder. Code uses
// the streams and size passed to it, not the stored ones.
void CFilterCoder::SetFilter(ICompressFilter *filter) {
  filter_ = filter;
  setPasswordQuery_ = filter_.QueryInterface(setPassword_);
  cryptoPropertiesQuery_ = filter_.QueryInterface(cryptoProperties_);
  setDecoderPropertiesQuery_ = filter_.QueryInterface(setDecoderProperties_);
}

HRESULT CFilterCoder::QueryInterface(const Guid &iid, void **out) {
  // The forwarding interfaces exist only as far as the filter has them.
  const auto missing = [&](const Guid &forwarded, bool present) { return iid == forwarded && !present; };
  // Base would hand out this interface because the class implements it, so the filter's own
  // refusal, saved by SetFilter, is returned first.
  if (missing(ICryptoSetPassword::kIid, setPassword_.get() != nullptr)) {
    *out = nullptr;
    return setPasswordQuery_;
  }
  if (missing(ICryptoProperties::kIid, cryptoProperties_.get() != nullptr)) {
    *out = nullptr;
    return cryptoPropertiesQuery_;
  }
  if (missing(ICompressSetDecoderProperties2::kIid, setDecoderProperties_.get() != nullptr)) {
    *out = nullptr;
    return setDecoderPropertiesQuery_;
  }
  return Base::QueryInterface(iid, out);
}

HRESULT CFilterCoder::InitAndAlloc() {
  RINOK(filter_->Init());
  // A multiple of 4096 is a multiple of every filter's unit (16 bytes at most).
  uint32_t size = std::min(inBufSize_, outBufSize_) & ~uint32_t{0xFFF};
  // Sizes of 10000 and 0x100000 give 8192; a smaller size below 4096 is masked to 0 and raised to
  // 4096 here.
  size = std::max<uint32_t>(size, 0x1000);
  return AllocBuffer(size) ? kOk : kOutOfMemory;
}

HRESULT CFilterCoder::Code(ISequentialInStream *inStream, ISequentialOutStream *outStream, const uint64_t *,
                           const uint64_t *outSize, ICompressProgressInfo *progress) {
  RINOK(InitAndAlloc());
  uint8_t *const buf = Buffer();
  const uint32_t bufSize = static_cast<uint32_t>(BufferSize());
  uint64_t written = 0;
  bool inputFinished = false;
  uint32_t kept = 0;  // unconverted bytes carried at the start of the buffer

  while (!outSize || written < *outSize) {
    uint32_t end = kept;
    if (!inputFinished) {
      size_t got = bufSize - kept;
      RINOK(ReadFully(inStream, buf + kept, &got));
      end = kept + static_cast<uint32_t>(got);
      // Only a short fill marks the end, so input that exactly fills the buffer takes one more
      // pass.
      inputFinished = end != bufSize;
    }
    uint32_t converted = filter_->Filter(buf, end);
    if (converted > end) {
      // The data ends inside a filter unit.
      if (!inputFinished || converted > bufSize) return kFail;
      // A partial unit is bad data when decoding; an encoder pads it with zeros. With 16-byte
      // units, 20 input bytes leave 4 for the second pass, which adds 12 zeros.
      if (!encodeMode_) return kFalse;
      std::memset(buf + end, 0, converted - end);
      if (filter_->Filter(buf, converted) != converted) return kFail;
      end = converted;
    }
    if (end == 0) return kOk;

    // A filter that cannot convert the rest passes the tail on unchanged.
    uint64_t toWrite = converted != 0 ? converted : end;
    // Padding or surplus beyond the requested size is cut: with 20 bytes wanted and 32 converted,
    // 20 are written.
    if (outSize) toWrite = std::min(toWrite, *outSize - written);
    RINOK(WriteFully(outStream, buf, static_cast<size_t>(toWrite)));
    written += toWrite;
    // The buffer is full or the input has ended, so another pass would offer the filter the same
    // bytes.
    if (converted == 0) return kOk;
    if (progress) RINOK(progress->ReportRatio(&written, &written));

    kept = end - converted;
    // The ranges overlap when more bytes are kept than were converted, hence memmove.
    std::memmove(buf, buf + converted, kept);
  }
  return kOk;
}

HRESULT CFilterCoder::SetInBufSize(uint32_t, uint32_t size) {
  inBufSize_ = size;
  return kOk;
}

HRESULT CFilterCoder::SetOutBufSize(uint32_t, uint32_t size) {
  outBufSize_ = size;
  return kOk;
}

HRESULT CFilterCoder::SetOutStreamSize(const uint64_t *outSize) {
  // The flag tells an unknown size from a known size of 0, as both store 0.
  outSizeDefined_ = outSize != nullptr;
  outSize_ = outSize ? *outSize : 0;
  return InitAndAlloc();
}

HRESULT CFilterCoder::InitEncoder() {
  outSizeDefined_ = false;
  outSize_ = 0;
  return InitAndAlloc();
}

HRESULT CFilterCoder::SetInStream(ISequentialInStream *stream) {
  inStream_ = stream;
  return kOk;
}

HRESULT CFilterCoder::DetachInStream() {
  inStream_.Release();
  return kOk;
}

HRESULT CFilterCoder::SetOutStream(ISequentialOutStream *stream) {
  outStream_ = stream;
  return kOk;
}

HRESULT CFilterCoder::DetachOutStream() {
  outStream_.Release();
  return kOk;
}

HRESULT CFilterCoder::Read(void *, uint32_t, uint32_t *processed) {
  if (processed) *processed = 0;
  return kNotImpl;
}

HRESULT CFilterCoder::Write(const void *, uint32_t, uint32_t *processed) {
  if (processed) *processed = 0;
  return kNotImpl;
}

HRESULT CFilterCoder::OutStreamFinish() { return kNotImpl; }

// Callable only when the filter has this interface; QueryInterface withholds it otherwise. The
// forwarders below depend on the same rule.
HRESULT CFilterCoder::CryptoSetPassword(const uint8_t *data, uint32_t size) {
  return setPassword_->CryptoSetPassword(data, size);
}

HRESULT CFilterCoder::SetCipherKey(const uint8_t *data, uint32_t size) {
  return cryptoProperties_->SetCipherKey(data, size);
}

HRESULT CFilterCoder::SetCipherIv(const uint8_t *data, uint32_t size) {
  return cryptoProperties_->SetCipherIv(data, size);
}

HRESULT CFilterCoder::SetDecoderProperties2(const uint8_t *data, uint32_t size) {
  return setDecoderProperties_->SetDecoderProperties2(data, size);
}

} // namespace selvane
