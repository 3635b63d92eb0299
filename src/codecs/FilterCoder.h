// Runs an in-place filter (branch converters, delta, decryption) as a simple
// coder: owns the buffer, feeds the filter, carries the bytes it could not
// convert yet into the next pass, and enforces the output size.
#pragma once
#include "codecs/AlignedMidBuffer.h"
#include "codecs/CodecInterfaces.h"

namespace selvane {

class CFilterCoder
    : public CMyUnknownImp<ICompressCoder, ICompressSetOutStreamSize, ICompressInitEncoder, ICompressSetInStream,
                           ISequentialInStream, ICompressSetOutStream, ISequentialOutStream, IOutStreamFinish,
                           ICompressSetBufSize, ICryptoSetPassword, ICryptoProperties, ICompressSetDecoderProperties2>,
      private CAlignedMidBuffer {
  using Base = CMyUnknownImp<ICompressCoder, ICompressSetOutStreamSize, ICompressInitEncoder, ICompressSetInStream,
                             ISequentialInStream, ICompressSetOutStream, ISequentialOutStream, IOutStreamFinish,
                             ICompressSetBufSize, ICryptoSetPassword, ICryptoProperties, ICompressSetDecoderProperties2>;

public:
  static constexpr uint32_t kDefaultBufSize = 0x100000;

  explicit CFilterCoder(bool encodeMode) : encodeMode_(encodeMode) {}

  // Given once, right after creation. The filter's password, cipher and
  // property interfaces are looked up now and answered by this object only
  // when the filter has them.
  void SetFilter(ICompressFilter *filter);

  HRESULT QueryInterface(const Guid &iid, void **out) override;

  // ICompressCoder: the input size is not used; the output size, when given,
  // is written exactly (or less, if the input ends first).
  HRESULT Code(ISequentialInStream *inStream, ISequentialOutStream *outStream, const uint64_t *inSize,
               const uint64_t *outSize, ICompressProgressInfo *progress) override;

  HRESULT SetInBufSize(uint32_t streamIndex, uint32_t size) override;
  HRESULT SetOutBufSize(uint32_t streamIndex, uint32_t size) override;

  // Stream mode: the streams and the output size are kept and the filter is
  // readied, but reading and writing through the adapter itself is not
  // offered (the mixer only ever calls Code) and answers E_NOTIMPL.
  HRESULT SetOutStreamSize(const uint64_t *outSize) override;
  HRESULT InitEncoder() override;
  HRESULT SetInStream(ISequentialInStream *stream) override;
  HRESULT DetachInStream() override;
  HRESULT SetOutStream(ISequentialOutStream *stream) override;
  HRESULT DetachOutStream() override;
  HRESULT Read(void *data, uint32_t size, uint32_t *processed) override;
  HRESULT Write(const void *data, uint32_t size, uint32_t *processed) override;
  HRESULT OutStreamFinish() override;

  HRESULT CryptoSetPassword(const uint8_t *data, uint32_t size) override;
  HRESULT SetCipherKey(const uint8_t *data, uint32_t size) override;
  HRESULT SetCipherIv(const uint8_t *data, uint32_t size) override;
  HRESULT SetDecoderProperties2(const uint8_t *data, uint32_t size) override;

private:
  // Restarts the filter (fresh state for every stream) and sizes the buffer.
  HRESULT InitAndAlloc();

  const bool encodeMode_;
  uint32_t inBufSize_ = kDefaultBufSize;
  uint32_t outBufSize_ = kDefaultBufSize;
  CMyComPtr<ICompressFilter> filter_;

  CMyComPtr<ISequentialInStream> inStream_;
  CMyComPtr<ISequentialOutStream> outStream_;
  bool outSizeDefined_ = false;
  uint64_t outSize_ = 0;

  CMyComPtr<ICryptoSetPassword> setPassword_;
  CMyComPtr<ICryptoProperties> cryptoProperties_;
  CMyComPtr<ICompressSetDecoderProperties2> setDecoderProperties_;
  HRESULT setPasswordQuery_ = kNoInterface;
  HRESULT cryptoPropertiesQuery_ = kNoInterface;
  HRESULT setDecoderPropertiesQuery_ = kNoInterface;
};

} // namespace selvane
