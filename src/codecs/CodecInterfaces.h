// The codec interfaces: what coders, filters and password providers offer,
// and what the mixer and the folder decoder call. Operations are in the slot
// order the object model fixes for each interface.
#pragma once
#include <cstdint>

#include "archive/StreamInterfaces.h"

namespace selvane {

struct ICompressProgressInfo : IUnknown {
  // QueryInterface selects an interface by this value, so the pair of numbers must differ from
  // those of the other interfaces here.
  static constexpr Guid kIid = MakeIid(0x04, 0x04);
  // CCopyCoder passes the same running total for both sizes, and a result other than kOk ends its
  // copy and becomes the result of Code.
  virtual HRESULT ReportRatio(const uint64_t *inSize, const uint64_t *outSize) = 0;

protected:
  // Protected and not virtual: code outside cannot delete an object through this interface
  // pointer, so its lifetime is left to the reference count, and no destructor takes up a virtual
  // slot.
  ~ICompressProgressInfo() = default;
};

struct ICompressCoder : IUnknown {
  static constexpr Guid kIid = MakeIid(0x04, 0x05);
  // CCopyCoder takes a null outSize as no limit and a null progress as no reports, so callers of
  // it may leave out both.
  virtual HRESULT Code(ISequentialInStream *inStream, ISequentialOutStream *outStream, const uint64_t *inSize,
                       const uint64_t *outSize, ICompressProgressInfo *progress) = 0;

protected:
  ~ICompressCoder() = default;
};

// CodecTable asks for this interface when a non-filter record's numStreams is not 1, as in the
// BCJ2 row with 4.
struct ICompressCoder2 : IUnknown {
  static constexpr Guid kIid = MakeIid(0x04, 0x18);
  virtual HRESULT Code(ISequentialInStream *const *inStreams, const uint64_t *const *inSizes, uint32_t numInStreams,
                       ISequentialOutStream *const *outStreams, const uint64_t *const *outSizes,
                       uint32_t numOutStreams, ICompressProgressInfo *progress) = 0;

protected:
  ~ICompressCoder2() = default;
};

struct ICompressSetDecoderProperties2 : IUnknown {
  static constexpr Guid kIid = MakeIid(0x04, 0x22);
  // The layout depends on the method: the Delta decoder wants exactly one byte, where 3 means
  // distance 4, and answers another size with kInvalidArg.
  virtual HRESULT SetDecoderProperties2(const uint8_t *data, uint32_t size) = 0;

protected:
  ~ICompressSetDecoderProperties2() = default;
};

struct ICompressGetInStreamProcessedSize : IUnknown {
  static constexpr Guid kIid = MakeIid(0x04, 0x24);
  // CCopyCoder and the Deflate decoder restart this count when Code begins, so read it before the
  // next run.
  virtual HRESULT GetInStreamProcessedSize(uint64_t *value) = 0;

protected:
  ~ICompressGetInStreamProcessedSize() = default;
};

struct ICompressSetCoderMt : IUnknown {
  static constexpr Guid kIid = MakeIid(0x04, 0x25);
  virtual HRESULT SetCoderThreads(uint32_t numThreads) = 0;

protected:
  ~ICompressSetCoderMt() = default;
};

struct ICompressSetFinishMode : IUnknown {
  static constexpr Guid kIid = MakeIid(0x04, 0x26);
  // In the Deflate decoder a nonzero value stays in force for later Code calls until it is set
  // again; CCopyCoder accepts the call and changes nothing.
  virtual HRESULT SetFinishMode(uint32_t finishMode) = 0;

protected:
  ~ICompressSetFinishMode() = default;
};

struct ICompressGetInStreamProcessedSize2 : IUnknown {
  static constexpr Guid kIid = MakeIid(0x04, 0x27);
  virtual HRESULT GetInStreamProcessedSize2(uint32_t streamIndex, uint64_t *value) = 0;

protected:
  ~ICompressGetInStreamProcessedSize2() = default;
};

struct ICompressSetMemLimit : IUnknown {
  static constexpr Guid kIid = MakeIid(0x04, 0x28);
  virtual HRESULT SetMemLimit(uint64_t limit) = 0;

protected:
  ~ICompressSetMemLimit() = default;
};

struct ICompressSetInStream : IUnknown {
  static constexpr Guid kIid = MakeIid(0x04, 0x31);
  // CCopyCoder keeps the stream for its own Read, which gives kFail before this call and after
  // DetachInStream.
  virtual HRESULT SetInStream(ISequentialInStream *stream) = 0;
  virtual HRESULT DetachInStream() = 0;

protected:
  ~ICompressSetInStream() = default;
};

struct ICompressSetOutStream : IUnknown {
  static constexpr Guid kIid = MakeIid(0x04, 0x32);
  virtual HRESULT SetOutStream(ISequentialOutStream *stream) = 0;
  virtual HRESULT DetachOutStream() = 0;

protected:
  ~ICompressSetOutStream() = default;
};

struct ICompressSetOutStreamSize : IUnknown {
  static constexpr Guid kIid = MakeIid(0x04, 0x34);
  virtual HRESULT SetOutStreamSize(const uint64_t *outSize) = 0;

protected:
  ~ICompressSetOutStreamSize() = default;
};

struct ICompressSetBufSize : IUnknown {
  static constexpr Guid kIid = MakeIid(0x04, 0x35);
  virtual HRESULT SetInBufSize(uint32_t streamIndex, uint32_t size) = 0;
  virtual HRESULT SetOutBufSize(uint32_t streamIndex, uint32_t size) = 0;

protected:
  ~ICompressSetBufSize() = default;
};

struct ICompressInitEncoder : IUnknown {
  static constexpr Guid kIid = MakeIid(0x04, 0x36);
  virtual HRESULT InitEncoder() = 0;

protected:
  ~ICompressInitEncoder() = default;
};

struct ICompressSetInStream2 : IUnknown {
  static constexpr Guid kIid = MakeIid(0x04, 0x37);
  virtual HRESULT SetInStream2(uint32_t streamIndex, ISequentialInStream *stream) = 0;
  virtual HRESULT DetachInStream2(uint32_t streamIndex) = 0;

protected:
  ~ICompressSetInStream2() = default;
};

// Converts a prefix of the buffer in place and returns how many bytes are
// final: 0 when not even one unit fits, more than `size` when the filter
// needs at least that many bytes before it can convert the tail.
struct ICompressFilter : IUnknown {
  static constexpr Guid kIid = MakeIid(0x04, 0x40);
  // Must come before the first Filter of a new stream: the Delta decoder clears its history here,
  // and otherwise the end of the last stream would alter the start of the next.
  virtual HRESULT Init() = 0;
  // With size 10, a result of 8 leaves 2 bytes to be offered again with more data behind them,
  // while 16 asks for at least 16 bytes.
  virtual uint32_t Filter(uint8_t *data, uint32_t size) = 0;

protected:
  ~ICompressFilter() = default;
};

struct ICryptoProperties : IUnknown {
  static constexpr Guid kIid = MakeIid(0x04, 0x80);
  virtual HRESULT SetCipherKey(const uint8_t *data, uint32_t size) = 0;
  virtual HRESULT SetCipherIv(const uint8_t *data, uint32_t size) = 0;

protected:
  ~ICryptoProperties() = default;
};

struct ICryptoSetPassword : IUnknown {
  static constexpr Guid kIid = MakeIid(0x04, 0x90);
  // The password is counted bytes, not a terminated string, so the length must be passed exactly.
  virtual HRESULT CryptoSetPassword(const uint8_t *data, uint32_t size) = 0;

protected:
  ~ICryptoSetPassword() = default;
};

// Password provider. `attempt` counts the attempts left; the password comes
// back as a new wide string owned by the caller.
struct ICryptoGetTextPassword : IUnknown {
  static constexpr Guid kIid = MakeIid(0x05, 0x10);
  virtual HRESULT CryptoGetTextPassword(int32_t attempt, UString *password) = 0;
  virtual HRESULT NotifyPasswordRetry() = 0;
  virtual bool IsPasswordDefined() = 0;
  virtual bool GetPasswordFlag() = 0;

protected:
  ~ICryptoGetTextPassword() = default;
};

} // namespace selvane
