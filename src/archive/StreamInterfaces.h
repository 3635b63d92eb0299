// The byte-stream interfaces. Read and Write may move fewer bytes than asked
// (short reads and writes); callers that need an exact amount loop through
// ReadFully, ReadExactly and WriteFully.
#pragma once
#include <cstdint>

#include "archive/ObjectModel.h"
#include "base/Text.h"

namespace selvane {

struct ISequentialInStream : IUnknown {
  static constexpr Guid kIid = MakeIid(0x03, 0x01);
  // S_OK with 0 bytes for a non-zero request means the end of the stream.
  virtual HRESULT Read(void *data, uint32_t size, uint32_t *processed) = 0;

protected:
  ~ISequentialInStream() = default;
};

struct ISequentialOutStream : IUnknown {
  static constexpr Guid kIid = MakeIid(0x03, 0x02);
  virtual HRESULT Write(const void *data, uint32_t size, uint32_t *processed) = 0;

protected:
  ~ISequentialOutStream() = default;
};

enum SeekOrigin : uint32_t { kSeekSet = 0, kSeekCur = 1, kSeekEnd = 2 };

struct IInStream : ISequentialInStream {
  static constexpr Guid kIid = MakeIid(0x03, 0x03);
  virtual HRESULT Seek(int64_t offset, uint32_t origin, uint64_t *newPosition) = 0;

protected:
  ~IInStream() = default;
};

struct IOutStream : ISequentialOutStream {
  static constexpr Guid kIid = MakeIid(0x03, 0x04);
  virtual HRESULT Seek(int64_t offset, uint32_t origin, uint64_t *newPosition) = 0;
  virtual HRESULT SetSize(uint64_t newSize) = 0;

protected:
  ~IOutStream() = default;
};

struct IStreamGetSize : IUnknown {
  static constexpr Guid kIid = MakeIid(0x03, 0x06);
  virtual HRESULT GetSize(uint64_t *size) = 0;

protected:
  ~IStreamGetSize() = default;
};

struct IOutStreamFinish : IUnknown {
  static constexpr Guid kIid = MakeIid(0x03, 0x07);
  virtual HRESULT OutStreamFinish() = 0;

protected:
  ~IOutStreamFinish() = default;
};

// Result of a negative resulting position on streams that compute their own
// position (system error 131 in result-code form).
constexpr HRESULT kNegativeSeek = static_cast<HRESULT>(0x80070083);

// Loops Read until `*size` bytes are in or a read returns 0 bytes; `*size`
// becomes the bytes actually read. A failing read ends the loop with its code.
HRESULT ReadFully(ISequentialInStream *stream, void *data, size_t *size);
// As ReadFully; S_FALSE when the stream ended before `size` bytes.
HRESULT ReadExactly(ISequentialInStream *stream, void *data, size_t size);
// Loops Write until all bytes are out; a write of 0 bytes gives E_FAIL.
HRESULT WriteFully(ISequentialOutStream *stream, const void *data, size_t size);

} // namespace selvane
