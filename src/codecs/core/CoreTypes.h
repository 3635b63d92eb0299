// What the codec core shares: its status codes, the abstract byte channels it
// reads and writes through, and its allocators. The core knows nothing of the
// object model; the coders around it translate (see the status conversion of
// the method registry).
#pragma once
#include <cstddef>
#include <cstdint>

namespace selvane::core {

enum Status : int {
  kStatusOk = 0,
  kStatusDataError = 1,
  kStatusOutOfMemory = 2,
  kStatusChecksumError = 3,
  kStatusUnsupported = 4,
  kStatusBadParameter = 5,
  kStatusInputEof = 6,    // input ended before the stream did
  kStatusOutputEof = 7,
  kStatusReadError = 8,
  kStatusWriteError = 9,
  kStatusProgressError = 10,  // progress asked to stop (user break)
  kStatusFail = 11,
  kStatusThreadError = 12,
};

// Pull source of bytes. `size` is the room on entry and the bytes delivered on
// return; 0 delivered with kStatusOk means the end of the input.
class ByteSource {
public:
  virtual Status Read(void *buf, size_t *size) = 0;

protected:
  ~ByteSource() = default;
};

// Push sink of bytes. Returns how many bytes were taken; fewer than `size`
// means the sink failed and decoding must stop.
class ByteSink {
public:
  virtual size_t Write(const void *data, size_t size) = 0;

protected:
  ~ByteSink() = default;
};

// Progress in bytes consumed and produced; a non-zero status stops decoding.
// A count of all ones means "unknown".
class ProgressSink {
public:
  virtual Status Progress(uint64_t inSize, uint64_t outSize) = 0;

protected:
  ~ProgressSink() = default;
};

// Byte-at-a-time input for range decoders that cannot work from a block.
class ByteInput {
public:
  virtual uint8_t ReadByte() = 0;

protected:
  ~ByteInput() = default;
};

// Plain heap allocation for small objects; null on failure, never throws.
void *PlainAlloc(size_t size);
void PlainFree(void *p);
// Page-granular allocation for large buffers (dictionaries, models).
void *PageAlloc(size_t size);
void PageFree(void *p, size_t size);
// 128-byte aligned allocation, for probability tables that the hot loop walks.
void *AlignedAlloc(size_t size);
void AlignedFree(void *p);

} // namespace selvane::core
