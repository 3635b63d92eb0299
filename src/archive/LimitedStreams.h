// Streams that bound another stream or a caller's buffer.
#pragma once
#include "archive/StreamInterfaces.h"

namespace selvane {

// Passes at most `limit` bytes of its source through.
class CLimitedSequentialInStream : public CMyUnknownImp<ISequentialInStream> {
public:
  void Init(ISequentialInStream *source, uint64_t limit) {
    source_ = source;
    limit_ = limit;
    position_ = 0;
    finished_ = false;
  }
  HRESULT Read(void *data, uint32_t size, uint32_t *processed) override;
  uint64_t Position() const { return position_; }
  bool Finished() const { return finished_; }

private:
  CMyComPtr<ISequentialInStream> source_;
  uint64_t limit_ = 0;
  uint64_t position_ = 0;
  bool finished_ = false;
};

// Writes into a caller-owned buffer; E_FAIL once it is full.
class CBufPtrSeqOutStream : public CMyUnknownImp<ISequentialOutStream> {
public:
  void Init(void *buffer, uint32_t size) {
    buffer_ = static_cast<uint8_t *>(buffer);
    size_ = size;
    position_ = 0;
  }
  HRESULT Write(const void *data, uint32_t size, uint32_t *processed) override;
  uint32_t Position() const { return position_; }

private:
  uint8_t *buffer_ = nullptr;
  uint32_t size_ = 0;
  uint32_t position_ = 0;
};

} // namespace selvane
