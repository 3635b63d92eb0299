// Deflate and Deflate64 decoding. Deflate64 is Deflate with a 64 KiB window,
// length code 285 taking 16 extra bits (lengths 3 to 65538) and distance
// codes 30 and 31 (up to 65536 back).
//
// The decoder pulls packed bytes from a ByteSource and pushes output to a
// ByteSink in blocks. Output is decoded into one flat buffer that keeps the
// window in front of the bytes not yet written, with room behind for the
// longest match, so the symbol loop needs no wrap-around and copies matches
// in wide words; input is decoded through a 64-bit bit buffer refilled eight
// bytes at a time.
#pragma once
#include <cstddef>
#include <cstdint>

#include "codecs/core/CoreTypes.h"

namespace selvane::core {

enum class DeflateVariant { kDeflate, kDeflate64 };

struct DeflateLimits {
  const uint64_t *outSize = nullptr;  // null: decode to the end of the final block
  // With an output size: the stream must end exactly there (its final block
  // ends without producing more); otherwise decoding simply stops there.
  bool finishExact = false;
};

class DeflateDecoder {
public:
  explicit DeflateDecoder(DeflateVariant variant);
  ~DeflateDecoder();
  DeflateDecoder(const DeflateDecoder &) = delete;
  DeflateDecoder &operator=(const DeflateDecoder &) = delete;

  // Decodes one stream. kStatusDataError for a damaged stream (also one that
  // ends before its output size), kStatusInputEof when the input ends inside
  // the stream, kStatusWriteError when the sink takes less than offered, a
  // progress or read failure's status as given. The buffers are allocated on
  // the first call (the output buffer no larger than the output size needs)
  // and kept for later streams.
  Status Decode(ByteSource *source, ByteSink *sink, const DeflateLimits &limits, ProgressSink *progress);

  // Packed bytes that the stream took, up to the byte that holds its last bit.
  uint64_t InProcessed() const;
  uint64_t OutProcessed() const { return outBase_ + outPos_; }

private:
  // Why the symbol loop returned.
  enum class Stop { kBlockEnd, kOutputFull, kNeedInput, kInputEnded, kError };

  Status Allocate(const DeflateLimits &limits);
  void Reset(const DeflateLimits &limits);
  Status Run(ProgressSink *progress);
  // Reads until kFastInput bytes are buffered or the input has ended.
  void FillInput();
  // At least `n` bits (n <= 32) in the bit buffer, zero-padded past the end
  // of the input; whether padding was taken is checked after use.
  void NeedBits(unsigned n);
  uint32_t TakeBits(unsigned n);
  Status ReadBlockHeader();
  Status ReadDynamicTables();
  Status UseFixedTables();
  // Both run until the block ends (*done) or the output limit is reached.
  Status CopyStored(bool *done);
  Status RunHuffmanBlock(bool *done);
  template <bool kNearEnd>
  Stop DecodeSymbols();
  // Writes the decoded bytes (never beyond the output size), slides the
  // window once the buffer is full, and reports progress.
  Status Flush(ProgressSink *progress);
  void SetOutputLimit();

  const bool deflate64_;
  const size_t window_;
  uint32_t litSymbols_[288];
  uint32_t distSymbols_[32];

  ByteSource *source_ = nullptr;
  ByteSink *sink_ = nullptr;
  uint8_t *in_ = nullptr;    // input buffer
  uint8_t *out_ = nullptr;   // window, then output, then match slack
  size_t outCapacity_ = 0;
  uint32_t *litTable_ = nullptr;
  uint32_t *distTable_ = nullptr;

  // Bit input. Bits of bitBuf_ above bitCount_ are zero or the bytes at
  // inNext_ onwards, so reloading them is harmless. At the end of the input
  // the reader appends zero bytes (counted in overrun_) so a code can be
  // looked up; taking any of those bits is an early end.
  uint64_t bitBuf_ = 0;
  unsigned bitCount_ = 0;
  unsigned overrun_ = 0;
  const uint8_t *inNext_ = nullptr;
  const uint8_t *inEnd_ = nullptr;
  bool inputEnded_ = false;
  uint64_t inRead_ = 0;
  Status readStatus_ = kStatusOk;

  // Output: out_[0, outPos_) is decoded, out_[0, outFlushed_) written or
  // window only; outBase_ bytes came before out_[0].
  size_t outPos_ = 0;
  size_t outFlushed_ = 0;
  size_t outLimit_ = 0;
  uint64_t outBase_ = 0;
  bool outSizeDefined_ = false;
  uint64_t outSize_ = 0;
  bool finishExact_ = false;

  bool finalBlock_ = false;
  bool storedBlock_ = false;
  bool fixedTablesLoaded_ = false;
  uint32_t storedLeft_ = 0;
};

} // namespace selvane::core
