// Deflate block decoding: block headers, the code tables, stored blocks, and
// the symbol loop in two forms: a fast one that runs while at least
// kFastInput packed bytes are buffered, and one for the last bytes of the
// input that reads byte by byte and pads with zeros.
#include "codecs/core/DeflateDecoder.h"

#include <algorithm>
#include <cstring>

#include "codecs/core/ByteOrder.h"
#include "codecs/core/HuffmanTable.h"

namespace selvane::core {

namespace {

using namespace huffman;

constexpr size_t kInBufSize = 0x10000;
constexpr size_t kFastInput = 32;      // two refills of at most 8 bytes each, with margin
constexpr size_t kChunk = 0x40000;     // output written per flush
constexpr size_t kCopyOvershoot = 16;  // wide match copies may run this far past the end
constexpr size_t kMaxMatch = 258;
constexpr size_t kMaxMatch64 = 0x10002;

constexpr unsigned kLitRootBits = 10;
constexpr unsigned kDistRootBits = 8;
constexpr unsigned kCodeLengthRootBits = 7;
// Root tables plus the worst case of their subtables, with room to spare;
// the table builder refuses anything larger as bad data.
constexpr size_t kLitCapacity = 2048;
constexpr size_t kDistCapacity = 1024;

constexpr unsigned kEndOfBlockSymbol = 256;
constexpr unsigned kMaxLitSymbols = 286;
constexpr unsigned kDeflateDistSymbols = 30;
constexpr unsigned kDeflate64DistSymbols = 32;
constexpr unsigned kCodeLengthSymbols = 19;

// The order in which a dynamic block stores the code-length code's lengths.
constexpr uint8_t kCodeLengthOrder[kCodeLengthSymbols] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                          11, 4,  12, 3, 13, 2, 14, 1, 15};

inline uint32_t LowBits(uint64_t bits, unsigned n) { return static_cast<uint32_t>(bits & ((uint64_t{1} << n) - 1)); }

// Looks up the code at the bottom of `bits`, following a subtable pointer,
// and drops the code's bits.
inline uint32_t DecodeEntry(const uint32_t *table, unsigned rootBits, uint64_t &bits, unsigned &count) {
  uint32_t entry = table[LowBits(bits, rootBits)];
  if (entry & kSubtable) {
    bits >>= rootBits;
    count -= rootBits;
    entry = table[EntryValue(entry) + LowBits(bits, EntryExtraBits(entry))];
  }
  bits >>= EntryBits(entry);
  count -= EntryBits(entry);
  return entry;
}

// Copies a match of `length` bytes from `distance` back; may write up to
// kCopyOvershoot bytes past its end.
inline uint8_t *CopyMatch(uint8_t *out, uint32_t distance, uint32_t length) {
  uint8_t *const end = out + length;
  const uint8_t *src = out - distance;
  if (distance >= 16) {
    do {
      std::memcpy(out, src, 16);
      out += 16;
      src += 16;
    } while (out < end);
  } else if (distance >= 8) {
    do {
      std::memcpy(out, src, 8);
      out += 8;
      src += 8;
    } while (out < end);
  } else if (distance == 1) {
    std::memset(out, *src, length);
  } else {
    do *out++ = *src++;
    while (out < end);
  }
  return end;
}

} // namespace

DeflateDecoder::DeflateDecoder(DeflateVariant variant)
    : deflate64_(variant == DeflateVariant::kDeflate64), window_(deflate64_ ? 0x10000 : 0x8000) {
  for (unsigned s = 0; s < 256; ++s) litSymbols_[s] = SymbolEntry(kLiteral, s);
  litSymbols_[kEndOfBlockSymbol] = SymbolEntry(kEndOfBlock, 0);
  // Length codes 257..284: four per extra-bit count from 1 up, after eight
  // without extra bits.
  for (unsigned k = 0; k < 28; ++k) {
    const unsigned extra = k < 8 ? 0 : k / 4 - 1;
    const unsigned base = k < 8 ? 3 + k : ((4 + (k & 3)) << extra) + 3;
    litSymbols_[257 + k] = SymbolEntry(kLength, base, extra);
  }
  litSymbols_[285] = deflate64_ ? SymbolEntry(kLength, 3, 16) : SymbolEntry(kLength, 258);
  litSymbols_[286] = litSymbols_[287] = 0;
  // Distance codes: two per extra-bit count after four without.
  for (unsigned c = 0; c < kDeflate64DistSymbols; ++c) {
    const unsigned extra = c < 4 ? 0 : c / 2 - 1;
    const unsigned base = c < 4 ? c + 1 : ((2 + (c & 1)) << extra) + 1;
    distSymbols_[c] = SymbolEntry(kDistance, base, extra);
  }
  if (!deflate64_) distSymbols_[30] = distSymbols_[31] = 0;
}

DeflateDecoder::~DeflateDecoder() {
  PageFree(in_, kInBufSize);
  PageFree(out_, outCapacity_);
  PlainFree(litTable_);
}

Status DeflateDecoder::Allocate(const DeflateLimits &limits) {
  if (!in_) in_ = static_cast<uint8_t *>(PageAlloc(kInBufSize));
  // Decoding stops at the output limit, which never lies beyond the flush
  // point nor beyond one byte past the output size; behind it goes the
  // longest match and a wide copy's overshoot.
  size_t reach = window_ + kChunk;
  if (limits.outSize && *limits.outSize < reach) reach = static_cast<size_t>(*limits.outSize) + 1;
  const size_t needed = reach + (deflate64_ ? kMaxMatch64 : kMaxMatch) + kCopyOvershoot;
  if (out_ && outCapacity_ < needed) {
    PageFree(out_, outCapacity_);
    out_ = nullptr;
  }
  if (!out_) {
    out_ = static_cast<uint8_t *>(PageAlloc(needed));
    outCapacity_ = out_ ? needed : 0;
  }
  if (!litTable_) litTable_ = static_cast<uint32_t *>(PlainAlloc((kLitCapacity + kDistCapacity) * sizeof(uint32_t)));
  if (!in_ || !out_ || !litTable_) return kStatusOutOfMemory;
  distTable_ = litTable_ + kLitCapacity;
  return kStatusOk;
}

void DeflateDecoder::Reset(const DeflateLimits &limits) {
  bitBuf_ = 0;
  bitCount_ = 0;
  overrun_ = 0;
  inNext_ = inEnd_ = in_;
  inputEnded_ = false;
  inRead_ = 0;
  readStatus_ = kStatusOk;
  outPos_ = outFlushed_ = 0;
  outBase_ = 0;
  outSizeDefined_ = limits.outSize != nullptr;
  outSize_ = outSizeDefined_ ? *limits.outSize : 0;
  finishExact_ = outSizeDefined_ && limits.finishExact;
  finalBlock_ = false;
  storedLeft_ = 0;
  SetOutputLimit();
}

uint64_t DeflateDecoder::InProcessed() const {
  const unsigned realBits = bitCount_ > 8 * overrun_ ? bitCount_ - 8 * overrun_ : 0;
  return inRead_ - static_cast<uint64_t>(inEnd_ - inNext_) - realBits / 8;
}

void DeflateDecoder::SetOutputLimit() {
  outLimit_ = window_ + kChunk;
  if (outSizeDefined_) {
    // In exact mode one byte beyond the size marks a stream that goes on.
    const uint64_t end = outSize_ - outBase_ + (finishExact_ ? 1 : 0);
    if (end < outLimit_) outLimit_ = static_cast<size_t>(end);
  }
}

void DeflateDecoder::FillInput() {
  const size_t kept = static_cast<size_t>(inEnd_ - inNext_);
  std::memmove(in_, inNext_, kept);
  inNext_ = in_;
  inEnd_ = in_ + kept;
  while (!inputEnded_ && static_cast<size_t>(inEnd_ - inNext_) < kFastInput) {
    size_t size = kInBufSize - static_cast<size_t>(inEnd_ - in_);
    const int status = source_->Read(in_ + (inEnd_ - in_), &size);
    inRead_ += size;
    inEnd_ += size;
    if (status != kStatusOk) {
      // What arrived is still decoded; the failure is reported if the
      // stream turns out to need more.
      readStatus_ = static_cast<Status>(status);
      inputEnded_ = true;
    } else if (size == 0) {
      inputEnded_ = true;
    }
  }
}

void DeflateDecoder::NeedBits(unsigned n) {
  while (bitCount_ < n) {
    if (inNext_ == inEnd_ && !inputEnded_) FillInput();
    if (inNext_ != inEnd_) {
      bitBuf_ |= uint64_t{*inNext_++} << bitCount_;
    } else {
      ++overrun_;
    }
    bitCount_ += 8;
  }
}

uint32_t DeflateDecoder::TakeBits(unsigned n) {
  const uint32_t value = LowBits(bitBuf_, n);
  bitBuf_ >>= n;
  bitCount_ -= n;
  return value;
}

Status DeflateDecoder::ReadBlockHeader() {
  NeedBits(3);
  finalBlock_ = TakeBits(1) != 0;
  const uint32_t type = TakeBits(2);
  if (8 * overrun_ > bitCount_) return kStatusInputEof;
  storedLeft_ = 0;
  switch (type) {
    case 0: {
      TakeBits(bitCount_ & 7);
      NeedBits(32);
      const uint32_t length = TakeBits(16);
      const uint32_t check = TakeBits(16);
      if (8 * overrun_ > bitCount_) return kStatusInputEof;
      if ((length ^ check) != 0xFFFF) return kStatusDataError;
      storedLeft_ = length;
      storedBlock_ = true;
      return kStatusOk;
    }
    case 1: storedBlock_ = false; return UseFixedTables();
    case 2: storedBlock_ = false; return ReadDynamicTables();
    default: return kStatusDataError;
  }
}

Status DeflateDecoder::UseFixedTables() {
  if (fixedTablesLoaded_) return kStatusOk;
  uint8_t lengths[288 + 32];
  std::fill(lengths, lengths + 144, uint8_t{8});
  std::fill(lengths + 144, lengths + 256, uint8_t{9});
  std::fill(lengths + 256, lengths + 280, uint8_t{7});
  std::fill(lengths + 280, lengths + 288, uint8_t{8});
  std::fill(lengths + 288, lengths + 320, uint8_t{5});
  Status status = BuildTable(lengths, 288, litSymbols_, kLitRootBits, litTable_, kLitCapacity);
  if (status == kStatusOk) status = BuildTable(lengths + 288, 32, distSymbols_, kDistRootBits, distTable_, kDistCapacity);
  fixedTablesLoaded_ = status == kStatusOk;
  return status;
}

Status DeflateDecoder::ReadDynamicTables() {
  fixedTablesLoaded_ = false;
  NeedBits(14);
  const unsigned litCount = TakeBits(5) + 257;
  const unsigned distCount = TakeBits(5) + 1;
  const unsigned codeLengthCount = TakeBits(4) + 4;
  if (litCount > kMaxLitSymbols || distCount > (deflate64_ ? kDeflate64DistSymbols : kDeflateDistSymbols))
    return kStatusDataError;

  uint8_t codeLengthLengths[kCodeLengthSymbols] = {};
  for (unsigned i = 0; i < codeLengthCount; ++i) {
    NeedBits(3);
    codeLengthLengths[kCodeLengthOrder[i]] = static_cast<uint8_t>(TakeBits(3));
  }
  uint32_t codeLengthSymbols[kCodeLengthSymbols];
  for (unsigned s = 0; s < kCodeLengthSymbols; ++s) codeLengthSymbols[s] = SymbolEntry(kLiteral, s);
  uint32_t codeLengthTable[1u << kCodeLengthRootBits];
  Status status = BuildTable(codeLengthLengths, kCodeLengthSymbols, codeLengthSymbols, kCodeLengthRootBits,
                             codeLengthTable, 1u << kCodeLengthRootBits);
  if (status != kStatusOk) return status;

  uint8_t lengths[kMaxLitSymbols + kDeflate64DistSymbols];
  const unsigned total = litCount + distCount;
  for (unsigned n = 0; n < total;) {
    NeedBits(kCodeLengthRootBits + 7);
    const uint32_t entry = DecodeEntry(codeLengthTable, kCodeLengthRootBits, bitBuf_, bitCount_);
    if (!(entry & kLiteral)) return kStatusDataError;
    const uint32_t symbol = EntryValue(entry);
    if (symbol < 16) {
      lengths[n++] = static_cast<uint8_t>(symbol);
      continue;
    }
    uint8_t value = 0;
    unsigned repeat;
    if (symbol == 16) {
      if (n == 0) return kStatusDataError;
      value = lengths[n - 1];
      repeat = 3 + TakeBits(2);
    } else if (symbol == 17) {
      repeat = 3 + TakeBits(3);
    } else {
      repeat = 11 + TakeBits(7);
    }
    if (repeat > total - n) return kStatusDataError;
    std::fill(lengths + n, lengths + n + repeat, value);
    n += repeat;
  }
  if (8 * overrun_ > bitCount_) return kStatusInputEof;
  // A block that cannot end is damaged.
  if (lengths[kEndOfBlockSymbol] == 0) return kStatusDataError;
  status = BuildTable(lengths, litCount, litSymbols_, kLitRootBits, litTable_, kLitCapacity);
  if (status != kStatusOk) return status;
  return BuildTable(lengths + litCount, distCount, distSymbols_, kDistRootBits, distTable_, kDistCapacity);
}

Status DeflateDecoder::CopyStored(bool *done) {
  *done = false;
  while (storedLeft_ > 0) {
    if (outPos_ >= outLimit_) return kStatusOk;
    if (bitCount_ >= 8) {
      // Whole bytes the bit reader already holds come first.
      if (8 * overrun_ >= bitCount_) return kStatusInputEof;
      out_[outPos_++] = static_cast<uint8_t>(TakeBits(8));
      --storedLeft_;
      continue;
    }
    bitBuf_ = 0;
    if (inNext_ == inEnd_) {
      if (inputEnded_) return kStatusInputEof;
      FillInput();
      continue;
    }
    const size_t n = std::min({size_t{storedLeft_}, static_cast<size_t>(inEnd_ - inNext_), outLimit_ - outPos_});
    std::memcpy(out_ + outPos_, inNext_, n);
    inNext_ += n;
    outPos_ += n;
    storedLeft_ -= static_cast<uint32_t>(n);
  }
  *done = true;
  return kStatusOk;
}

template <bool kNearEnd>
DeflateDecoder::Stop DeflateDecoder::DecodeSymbols() {
  uint64_t bits = bitBuf_;
  unsigned count = bitCount_;
  unsigned overrun = overrun_;
  const uint8_t *in = inNext_;
  const uint8_t *const inEnd = inEnd_;
  uint8_t *const base = out_;
  uint8_t *out = out_ + outPos_;
  uint8_t *const limit = out_ + outLimit_;
  const uint32_t *const litTable = litTable_;
  const uint32_t *const distTable = distTable_;

  // At least 56 bits afterwards: a length code with its extra bits, or a
  // distance code with its extra bits, always fits.
  auto refill = [&] {
    if (!kNearEnd) {
      bits |= LoadLe64(in) << count;
      in += (63 - count) >> 3;
      count |= 56;
    } else {
      for (; count <= 56; count += 8) {
        if (in != inEnd) {
          bits |= uint64_t{*in++} << count;
        } else {
          ++overrun;
        }
      }
    }
  };

  Stop stop = Stop::kOutputFull;
  while (out < limit) {
    if (kNearEnd) {
      if (8 * overrun > count) {
        stop = Stop::kInputEnded;
        break;
      }
    } else if (static_cast<size_t>(inEnd - in) < kFastInput) {
      stop = Stop::kNeedInput;
      break;
    }
    refill();
    uint32_t entry = DecodeEntry(litTable, kLitRootBits, bits, count);
    if (entry & kLiteral) {
      *out++ = static_cast<uint8_t>(EntryValue(entry));
      continue;
    }
    if (!(entry & kLength)) {
      stop = (entry & kEndOfBlock) ? Stop::kBlockEnd : Stop::kError;
      break;
    }
    unsigned extra = EntryExtraBits(entry);
    const uint32_t length = EntryValue(entry) + LowBits(bits, extra);
    bits >>= extra;
    count -= extra;
    // Only Deflate64's 16 extra length bits can leave too few for a distance.
    if (count < kMaxCodeLength + 14) refill();
    entry = DecodeEntry(distTable, kDistRootBits, bits, count);
    if (!(entry & kDistance)) {
      stop = Stop::kError;
      break;
    }
    extra = EntryExtraBits(entry);
    const uint32_t distance = EntryValue(entry) + LowBits(bits, extra);
    bits >>= extra;
    count -= extra;
    if (distance > static_cast<size_t>(out - base)) {
      stop = Stop::kError;
      break;
    }
    out = CopyMatch(out, distance, length);
  }
  if (kNearEnd && 8 * overrun > count) stop = Stop::kInputEnded;

  bitBuf_ = bits;
  bitCount_ = count;
  overrun_ = overrun;
  inNext_ = in;
  outPos_ = static_cast<size_t>(out - base);
  return stop;
}

Status DeflateDecoder::RunHuffmanBlock(bool *done) {
  *done = false;
  for (;;) {
    if (!inputEnded_ && static_cast<size_t>(inEnd_ - inNext_) < kFastInput) FillInput();
    const bool nearEnd = static_cast<size_t>(inEnd_ - inNext_) < kFastInput;
    switch (nearEnd ? DecodeSymbols<true>() : DecodeSymbols<false>()) {
      case Stop::kBlockEnd: *done = true; return kStatusOk;
      case Stop::kOutputFull: return kStatusOk;
      case Stop::kNeedInput: continue;
      case Stop::kInputEnded: return kStatusInputEof;
      case Stop::kError: return kStatusDataError;
    }
  }
}

Status DeflateDecoder::Flush(ProgressSink *progress) {
  if (8 * overrun_ > bitCount_) return kStatusInputEof;
  size_t end = outPos_;
  if (outSizeDefined_) end = static_cast<size_t>(std::min<uint64_t>(end, outSize_ - outBase_));
  if (end > outFlushed_) {
    const size_t n = end - outFlushed_;
    if (sink_->Write(out_ + outFlushed_, n) != n) return kStatusWriteError;
    outFlushed_ = end;
  }
  if (outPos_ >= window_ + kChunk) {
    // Keep one window of history in front and decode on behind it.
    const size_t shift = outPos_ - window_;
    std::memmove(out_, out_ + shift, window_);
    outBase_ += shift;
    outPos_ -= shift;
    outFlushed_ -= std::min(outFlushed_, shift);
  }
  SetOutputLimit();
  if (progress) {
    const int status = progress->Progress(InProcessed(), OutProcessed());
    if (status != kStatusOk) return static_cast<Status>(status);
  }
  return kStatusOk;
}

Status DeflateDecoder::Decode(ByteSource *source, ByteSink *sink, const DeflateLimits &limits,
                              ProgressSink *progress) {
  Status status = Allocate(limits);
  if (status != kStatusOk) return status;
  source_ = source;
  sink_ = sink;
  Reset(limits);
  status = Run(progress);
  // Input that ran out because a read failed is reported as that failure.
  if (readStatus_ != kStatusOk && (status == kStatusOk || status == kStatusInputEof)) return readStatus_;
  return status;
}

Status DeflateDecoder::Run(ProgressSink *progress) {
  bool inBlock = false;
  for (;;) {
    if (outPos_ >= outLimit_) {
      if (outSizeDefined_) {
        // Exact mode sets the limit one byte beyond the size: more output
        // than declared is damage there, and simply cut off otherwise.
        if (finishExact_ && OutProcessed() > outSize_) return kStatusDataError;
        if (!finishExact_ && OutProcessed() >= outSize_) return Flush(progress);
      }
      const Status status = Flush(progress);
      if (status != kStatusOk) return status;
      continue;
    }
    if (!inBlock) {
      if (finalBlock_) break;
      const Status status = ReadBlockHeader();
      if (status != kStatusOk) return status;
      inBlock = true;
    }
    bool done = false;
    const Status status = storedBlock_ ? CopyStored(&done) : RunHuffmanBlock(&done);
    if (status != kStatusOk) return status;
    inBlock = !done;
  }
  const Status status = Flush(progress);
  if (status != kStatusOk) return status;
  // A stream that ends short of its declared size is damaged.
  if (outSizeDefined_ && OutProcessed() < outSize_) return kStatusDataError;
  return kStatusOk;
}

} // namespace selvane::core
