// Frames, blocks and the output buffer. A block decodes only when the buffer
// has room for the most it may produce; when it has not, the bytes beyond
// the window are dropped and the window moves to the buffer's front.
#include "codecs/core/ZstdDecoder.h"

#include <algorithm>
#include <cstring>

#include "codecs/core/ByteOrder.h"
#include "codecs/core/ZstdLiterals.h"

namespace selvane::core {

namespace {

constexpr size_t kBlockMax = size_t{1} << 17;
constexpr size_t kScratch = 32;  // wide copies write up to this past a block's limit
// Room for new blocks beyond the window, at least: a smaller one would move
// the window more often than it decodes.
constexpr uint64_t kMinRoom = uint64_t{8} << 20;
constexpr size_t kFlushStep = size_t{1} << 20;

enum BlockType { kRawBlock = 0, kRleBlock = 1, kCompressedBlock = 2 };

} // namespace

ZstdDecoder::~ZstdDecoder() {
  if (buf_) PageFree(buf_, bufCapacity_ + kScratch);
  PlainFree(literals_);
}

Status ZstdDecoder::Decode(ByteSource *in, ByteSink *out, uint64_t outLimit, ProgressSink *progress) {
  Status st = input_.Allocate();
  if (st != kStatusOk) return st;
  if (!literals_) {
    literals_ = static_cast<uint8_t *>(PlainAlloc(kBlockMax + kScratch));
    if (!literals_) return kStatusOutOfMemory;
  }
  input_.Start(in);
  sink_ = out;
  progress_ = progress;
  outLimit_ = outLimit;
  produced_ = 0;
  for (;;) {
    st = input_.Fill(4);
    if (st != kStatusOk) return st;
    if (input_.Available() == 0) return kStatusOk;
    if (input_.Available() < 4) return kStatusInputEof;
    const uint32_t magic = LoadLe32(input_.Data());
    if ((magic & kZstdSkippableMask) == kZstdSkippableMagic) {
      st = input_.Fill(8);
      if (st != kStatusOk) return st;
      if (input_.Available() < 8) return kStatusInputEof;
      const uint32_t size = LoadLe32(input_.Data() + 4);
      input_.Consume(8);
      st = input_.Skip(size);
      if (st != kStatusOk) return st;
      continue;
    }
    if (magic != kZstdFrameMagic) return kStatusDataError;
    st = input_.Fill(5);
    if (st != kStatusOk) return st;
    if (input_.Available() < 5) return kStatusInputEof;
    const size_t headerSize = ZstdFrameHeaderSize(input_.Data()[4]);
    st = input_.Fill(4 + headerSize);
    if (st != kStatusOk) return st;
    if (input_.Available() < 4 + headerSize) return kStatusInputEof;
    ZstdFrameHeader header;
    st = ParseZstdFrameHeader(input_.Data() + 4, &header);
    if (st != kStatusOk) return st;
    // Frames that need a dictionary are refused, not decoded without one.
    if (header.dictionaryId != 0) return kStatusUnsupported;
    input_.Consume(4 + headerSize);
    st = DecodeFrame(header);
    if (st != kStatusOk) return st;
  }
}

Status ZstdDecoder::PrepareBuffer(uint64_t history, uint64_t frameCap) {
  const uint64_t wanted = std::min(history + std::max(history, kMinRoom), frameCap);
  if (!buf_ || bufCapacity_ < wanted) {
    if (buf_) PageFree(buf_, bufCapacity_ + kScratch);
    bufCapacity_ = 0;
    buf_ = static_cast<uint8_t *>(PageAlloc(size_t(wanted) + kScratch));
    if (!buf_) return kStatusOutOfMemory;
    bufCapacity_ = size_t(wanted);
  }
  pos_ = flushed_ = historyStart_ = 0;
  return kStatusOk;
}

Status ZstdDecoder::DecodeFrame(const ZstdFrameHeader &header) {
  const uint64_t outLeft = outLimit_ - produced_;
  if (header.hasContentSize && header.contentSize > outLeft) return kStatusDataError;
  const uint64_t frameCap = header.hasContentSize ? header.contentSize : outLeft;
  // A match never reaches further back than the frame's own output.
  const uint64_t history = std::min(header.windowSize, frameCap);
  if (history > kMaxWindow) return kStatusUnsupported;
  Status st = PrepareBuffer(history, frameCap);
  if (st != kStatusOk) return st;
  const size_t blockMax = size_t(std::min<uint64_t>(header.windowSize, kBlockMax));
  checksum_.Reset();
  huffman_.maxBits = 0;
  sequences_.ResetFrame();

  uint64_t frameProduced = 0;
  for (bool last = false; !last;) {
    st = input_.Fill(3);
    if (st != kStatusOk) return st;
    if (input_.Available() < 3) return kStatusInputEof;
    const uint8_t *p = input_.Data();
    const uint32_t blockHeader = p[0] | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16;
    last = blockHeader & 1;
    const unsigned type = (blockHeader >> 1) & 3;
    const size_t blockSize = blockHeader >> 3;
    // The window bounds what a block produces (checked as it decodes); the
    // packed size of a compressed block only by the absolute block limit,
    // since tiny frames may pack a few bytes in more than they unpack to.
    if (type == 3 || blockSize > kBlockMax) return kStatusDataError;
    const size_t contentSize = type == kRleBlock ? 1 : blockSize;
    st = input_.Fill(3 + contentSize);
    if (st != kStatusOk) return st;
    if (input_.Available() < 3 + contentSize) return kStatusInputEof;
    input_.Consume(3);

    const size_t room = size_t(std::min<uint64_t>(blockMax, frameCap - frameProduced));
    if (bufCapacity_ - pos_ < room && pos_ > 0) {
      st = Flush(pos_ - 1, header.hasChecksum);
      if (st != kStatusOk) return st;
      Compact(header.windowSize);
    }
    const size_t before = pos_;
    st = DecodeBlock(type, blockSize, room, header.windowSize);
    if (st != kStatusOk) return st;
    input_.Consume(contentSize);
    frameProduced += pos_ - before;
    // The last byte stays back until the frame has proved whole, so a
    // damaged frame never completes the output it belongs to.
    if (pos_ - flushed_ > kFlushStep) {
      st = Flush(pos_ - 1, header.hasChecksum);
      if (st != kStatusOk) return st;
    }
  }
  if (header.hasContentSize && frameProduced != header.contentSize) return kStatusDataError;
  if (header.hasChecksum) {
    checksum_.Update(buf_ + flushed_, pos_ - flushed_);
    st = input_.Fill(4);
    if (st != kStatusOk) return st;
    if (input_.Available() < 4) return kStatusInputEof;
    const bool match = LoadLe32(input_.Data()) == uint32_t(checksum_.Digest());
    input_.Consume(4);
    if (!match) return kStatusChecksumError;
  }
  return Flush(pos_, false);
}

Status ZstdDecoder::DecodeBlock(unsigned type, size_t blockSize, size_t room, uint64_t window) {
  const uint8_t *src = input_.Data();
  uint8_t *dst = buf_ + pos_;
  if (type != kCompressedBlock) {
    if (blockSize > room) return kStatusDataError;
    if (type == kRawBlock)
      std::memcpy(dst, src, blockSize);
    else
      std::memset(dst, src[0], blockSize);
    pos_ += blockSize;
    return kStatusOk;
  }
  ZstdLiterals literals;
  size_t used = 0;
  Status st = ReadLiteralsSection(src, blockSize, room, &huffman_, literals_, &literals, &used);
  if (st != kStatusOk) return st;
  ZstdBlockOutput out{dst, dst + room, buf_ + historyStart_, window};
  st = sequences_.Decode(src + used, blockSize - used, literals, &out);
  if (st != kStatusOk) return st;
  pos_ = size_t(out.pos - buf_);
  return kStatusOk;
}

void ZstdDecoder::Compact(uint64_t window) {
  // The bytes not yet written stay, even beyond the window.
  const size_t keep = size_t(std::max<uint64_t>(std::min<uint64_t>(window, pos_ - historyStart_), pos_ - flushed_));
  const size_t shift = pos_ - keep;
  std::memmove(buf_, buf_ + shift, keep);
  pos_ = keep;
  flushed_ -= shift;
  historyStart_ = historyStart_ > shift ? historyStart_ - shift : 0;
}

Status ZstdDecoder::Flush(size_t end, bool hash) {
  if (end <= flushed_) return kStatusOk;
  const size_t size = end - flushed_;
  const uint8_t *data = buf_ + flushed_;
  if (hash) checksum_.Update(data, size);
  if (sink_->Write(data, size) != size) return kStatusWriteError;
  flushed_ = end;
  produced_ += size;
  if (progress_) {
    const int st = progress_->Progress(input_.Processed(), produced_);
    if (st != kStatusOk) return Status(st);
  }
  return kStatusOk;
}

} // namespace selvane::core
