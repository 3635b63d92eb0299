// LZMA2 stream decoding. One thread: read, decode through the window in output
// steps, write. Several threads: the main thread reads ahead, walks the chunk
// headers (without decoding) to cut the stream where the dictionary is reset,
// hands each complete block to a worker that decodes it into memory, and
// writes finished blocks in order. A block closed by the end byte is a
// worker's too while others are in flight; the end byte itself, a block cut
// short by the end of the input, and any block that breaks a limit or does not
// parse go through the single-thread path from the bytes already read, so
// end-of-stream rules and error positions exist once.
#include "codecs/core/Lzma2MtDecoder.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <new>

#include "platform/Threads.h"

namespace selvane::core {
namespace {

// Serves bytes already read before handing on to the real source.
class PrefixedSource final : public ByteSource {
public:
  PrefixedSource(const uint8_t *data, size_t size, ByteSource *rest)
      : data_(data), size_(size), rest_(rest) {}
  Status Read(void *buf, size_t *size) override {
    if (size_ == 0) return rest_->Read(buf, size);
    const size_t n = std::min(*size, size_);
    std::memcpy(buf, data_, n);
    data_ += n;
    size_ -= n;
    *size = n;
    return kStatusOk;
  }

private:
  const uint8_t *data_;
  size_t size_;
  ByteSource *rest_;
};

// One dictionary-reset block: its whole input, decoded by a worker into one
// buffer. A block up to twice its dictionary is decoded straight into that
// buffer, which is the decoder's window too; a larger one through a ring
// window of the dictionary's size, which stays in the processor's caches
// better than the block would, and is copied out. Written blocks are used
// again for later ones, so that their buffers keep pages that are already
// mapped: fresh pages for every block cost more system time than the
// copying they hold.
struct Block {
  uint8_t prop = 0;
  std::vector<uint8_t> in;
  uint64_t outSize = 0;  // what the chunk headers claim
  uint8_t *out = nullptr;
  size_t outCapacity = 0;  // bytes in `out`, not counting the decoder's slack
  size_t produced = 0;     // bytes decoded into `out`
  size_t inDone = 0;       // input consumed, as far as decoding got
  Status status = kStatusOk;
  Lzma2Decoder dec;
  platform::Thread thread;

  explicit Block(uint8_t p) : prop(p) {}
  ~Block() {
    Wait();
    PageFree(out, outCapacity + kLzmaWindowSlack);
  }
  void Wait() {
    thread.Join();
  }
  void Reuse() {
    in.clear();
    outSize = 0;
    produced = 0;
    inDone = 0;
    status = kStatusOk;
  }

  void Decode() {
    // The headers' sizes are claims that a few bytes of hostile input can
    // make huge, so the buffer grows with what decoding really produces
    // (doubling, never past the claim). The first guess, eight times the
    // block's input, holds most real blocks at once.
    status = Reserve(std::min<uint64_t>(outSize, 8 * uint64_t(in.size())));
    if (status != kStatusOk) return;
    const bool ring = outSize > 2 * uint64_t(Lzma2DictSize(prop));
    status = ring ? dec.Allocate(prop, outSize) : dec.AllocateFlat(prop, out, outCapacity);
    if (status != kStatusOk) return;
    size_t inPos = 0;
    for (;;) {
      const size_t start = dec.WindowPos();
      const size_t limit = start + size_t(std::min<uint64_t>(dec.WindowSize() - start, outSize - produced));
      size_t n = in.size() - inPos;
      LzmaStatus st;
      const Status decoded = dec.DecodeToDic(limit, in.data() + inPos, &n, kLzmaFinishAny, &st);
      inPos += n;
      inDone = inPos;
      const size_t size = dec.WindowPos() - start;
      if (ring) {
        if (produced + size > outCapacity) {
          status = Grow(produced + size);
          if (status != kStatusOk) return;
        }
        std::memcpy(out + produced, dec.Window() + start, size);
        dec.WrapWindow();
      }
      produced += size;
      status = decoded;
      if (status != kStatusOk) return;
      if (produced == outSize) {
        // The headers promised exactly this much; the block must end here.
        if (inPos != in.size() || st != kLzmaStatusMaybeFinishedWithoutMark) status = kStatusDataError;
        return;
      }
      if (st == kLzmaStatusNeedsMoreInput || st == kLzmaStatusFinishedWithMark) {
        status = kStatusDataError;
        return;
      }
      if (!ring && produced == outCapacity) {
        status = Grow(produced + 1);
        if (status != kStatusOk) return;
        dec.UseFlatWindow(out, outCapacity);
      }
    }
  }

  // Makes `out` hold at least `needed` bytes: at least doubled, so that a
  // block grows in few steps, and never past the headers' claim.
  Status Grow(uint64_t needed) {
    return Reserve(std::min<uint64_t>(outSize, std::max<uint64_t>(needed, 2 * uint64_t(outCapacity))));
  }

  // Makes `out` hold at least `size` bytes, keeping what was decoded.
  Status Reserve(uint64_t size) {
    size = std::max<uint64_t>(size, 1);
    if (size <= outCapacity) return kStatusOk;
    if (size > SIZE_MAX - kLzmaWindowSlack) return kStatusOutOfMemory;
    uint8_t *larger = static_cast<uint8_t *>(PageAlloc(size_t(size) + kLzmaWindowSlack));
    if (!larger) return kStatusOutOfMemory;
    if (produced != 0) std::memcpy(larger, out, produced);
    PageFree(out, outCapacity + kLzmaWindowSlack);
    out = larger;
    outCapacity = size_t(size);
    return kStatusOk;
  }
};

// Chunk header walker: finds chunk starts and sizes without decoding.
class ChunkScanner {
public:
  enum class Event { kNone, kChunkStart, kHeaderDone };

  bool InData() const { return skip_ != 0; }
  size_t Skip(size_t avail) {
    const size_t n = size_t(std::min<uint64_t>(skip_, avail));
    skip_ -= n;
    return n;
  }
  bool AtControl() const { return pos_ == 0 && skip_ == 0; }
  // Feeds one header byte; at a control byte the caller inspects it first.
  Event Feed(uint8_t b) {
    hdr_[pos_++] = b;
    if (pos_ == 1) {
      len_ = b >= 0x80 ? (b >= 0xC0 ? 6 : 5) : 3;
      return Event::kChunkStart;
    }
    if (pos_ < len_) return Event::kNone;
    pos_ = 0;
    unpack_ = (uint32_t(hdr_[0] >= 0x80 ? hdr_[0] & 0x1F : 0) << 16 | uint32_t(hdr_[1]) << 8 | hdr_[2]) + 1;
    skip_ = hdr_[0] >= 0x80 ? (uint32_t(hdr_[3]) << 8 | hdr_[4]) + 1 : unpack_;
    return Event::kHeaderDone;
  }
  uint32_t UnpackSize() const { return unpack_; }
  uint32_t PackedData() const { return skip_; }

private:
  uint8_t hdr_[6] = {};
  unsigned pos_ = 0, len_ = 0;
  uint32_t unpack_ = 0;
  uint64_t skip_ = 0;
};

} // namespace

struct Lzma2MtDecoder::Run {
  uint8_t prop;
  const Lzma2DecoderProps &props;
  ByteSink *out;
  const uint64_t *outSize;
  bool finishMode;
  ProgressSink *progress;
  uint64_t inBase = 0;   // input consumed before the current path
  uint64_t outBase = 0;  // output written before the current path

  Status Write(const uint8_t *data, size_t size) {
    if (size != 0 && out->Write(data, size) != size) return kStatusWriteError;
    return kStatusOk;
  }
  Status Progress(uint64_t in, uint64_t outDone) {
    return progress ? progress->Progress(in, outDone) : kStatusOk;
  }
};

Lzma2DecodeResult Lzma2MtDecoder::Decode(uint8_t prop, const Lzma2DecoderProps &props, ByteSink *out,
                                         const uint64_t *outSize, bool finishMode, ByteSource *in,
                                         ProgressSink *progress) {
  Run run{prop, props, out, outSize, finishMode, progress};
  if (prop > kLzma2MaxProp) return {kStatusUnsupported};
  try {
    return props.numThreads > 1 ? DecodeMulti(run, in) : DecodeSingle(run, in);
  } catch (const std::bad_alloc &) {
    return {kStatusOutOfMemory, run.inBase, run.outBase};
  }
}

Lzma2DecodeResult Lzma2MtDecoder::DecodeSingle(Run &run, ByteSource *in) {
  Lzma2DecodeResult r{kStatusOk, run.inBase, run.outBase, false};
  const uint64_t outLimit = run.outSize ? *run.outSize - std::min(*run.outSize, run.outBase) : kLzmaNoOutputCap;
  r.status = single_.Allocate(run.prop, outLimit);
  if (r.status != kStatusOk) return r;
  const size_t bufSize = std::max<size_t>(run.props.inBufSize_ST, 1);
  if (inBuf_.size() != bufSize) inBuf_.assign(bufSize, 0);
  const size_t outStep = std::max<size_t>(run.props.outStep_ST, 1);
  size_t inPos = 0, inLim = 0;
  bool eof = false;
  uint64_t produced = 0;
  size_t writePos = single_.WindowPos();
  for (;;) {
    if (inPos == inLim && !eof) {
      size_t size = inBuf_.size();
      const Status res = in->Read(inBuf_.data(), &size);
      if (res != kStatusOk) {
        r.status = res;
        return r;
      }
      eof = size == 0;
      inPos = 0;
      inLim = size;
    }
    const size_t start = single_.WindowPos();
    size_t limit = std::min(single_.WindowSize(), writePos + outStep);
    LzmaFinishMode mode = kLzmaFinishAny;
    if (run.outSize && limit - start >= outLimit - produced) {
      limit = start + size_t(outLimit - produced);
      if (run.finishMode) mode = kLzmaFinishEnd;
    }
    size_t n = inLim - inPos;
    LzmaStatus st;
    const Status res = single_.DecodeToDic(limit, inBuf_.data() + inPos, &n, mode, &st);
    inPos += n;
    r.inProcessed += n;
    produced += single_.WindowPos() - start;
    const bool outFinished = run.outSize && produced == outLimit;
    const bool stop = res != kStatusOk || st == kLzmaStatusFinishedWithMark ||
                      (outFinished && st != kLzmaStatusNeedsMoreInput) ||
                      (st == kLzmaStatusNeedsMoreInput && eof) ||
                      (n == 0 && single_.WindowPos() == start && st != kLzmaStatusNeedsMoreInput);
    if (stop || single_.WindowPos() == single_.WindowSize() || single_.WindowPos() - writePos >= outStep) {
      const Status w = run.Write(single_.Window() + writePos, single_.WindowPos() - writePos);
      r.outProcessed = run.outBase + produced;
      if (w != kStatusOk) {
        r.status = w;
        return r;
      }
      single_.WrapWindow();
      writePos = single_.WindowPos();
      const Status p = run.Progress(r.inProcessed, r.outProcessed);
      if (p != kStatusOk) {
        r.status = p;
        return r;
      }
    }
    if (!stop) continue;
    if (res != kStatusOk) {
      r.status = res;
    } else if (st == kLzmaStatusFinishedWithMark) {
      if (run.finishMode && run.outSize && produced != outLimit) r.status = kStatusDataError;
    } else if (st == kLzmaStatusNeedsMoreInput) {
      r.status = kStatusInputEof;
    } else if (outFinished) {
      r.status = kStatusOk;
    } else {
      r.status = kStatusDataError;
    }
    return r;
  }
}

Lzma2DecodeResult Lzma2MtDecoder::DecodeMulti(Run &run, ByteSource *in) {
  const Lzma2DecoderProps &props = run.props;
  std::deque<std::unique_ptr<Block>> inFlight;
  std::vector<std::unique_ptr<Block>> spare;  // written, ready for another block
  uint64_t dispatchedOut = 0;
  bool usedThreads = false;

  // Writes the oldest block; a failed block ends the stream with its status
  // after the output it produced before the failure.
  auto retire = [&]() -> Status {
    Block &b = *inFlight.front();
    b.Wait();
    Status res = run.Write(b.out, b.produced);
    run.inBase += b.inDone;
    run.outBase += b.produced;
    if (res == kStatusOk) res = b.status;
    if (res == kStatusOk) res = run.Progress(run.inBase, run.outBase);
    spare.push_back(std::move(inFlight.front()));
    inFlight.pop_front();
    return res;
  };
  auto nextBlock = [&]() {
    if (spare.empty()) return std::make_unique<Block>(run.prop);
    std::unique_ptr<Block> b = std::move(spare.back());
    spare.pop_back();
    b->Reuse();
    return b;
  };
  auto finishWith = [&](Status status) {
    inFlight.clear();  // blocks join their workers as they go
    return Lzma2DecodeResult{status, run.inBase, run.outBase, usedThreads};
  };

  // The next block as far as its chunks were seen: its input and the output
  // its headers claim. A worker's block takes them over when it is complete.
  std::vector<uint8_t> curIn;
  uint64_t curOutSize = 0;
  std::vector<uint8_t> buf(std::max<size_t>(props.inBufSize_MT, 16));
  ChunkScanner scan;
  bool firstChunk = true;
  for (;;) {
    size_t size = buf.size();
    const Status readRes = in->Read(buf.data(), &size);
    bool final = readRes != kStatusOk || size == 0;
    size_t i = 0, segStart = 0;
    while (!final && i < size) {
      if (scan.InData()) {
        i += scan.Skip(size - i);
        continue;
      }
      const uint8_t b = buf[i];
      if (scan.AtControl()) {
        const bool endByte = b == 0;
        if ((b > 2 && b < 0x80) || (firstChunk && !Lzma2IsDictionaryReset(b))) {
          final = true;
          break;
        }
        if ((endByte || Lzma2IsDictionaryReset(b)) && !firstChunk) {
          // The current block is complete: all of its chunks were seen. A block that
          // reaches the output size must be followed by the end byte to be
          // a worker's; the single-thread path applies the other limit rules.
          // A last block with no other in flight gains nothing from a worker
          // and streams through the window instead of being held whole.
          const uint64_t reached = dispatchedOut + curOutSize;
          if ((endByte && inFlight.empty()) ||
              (run.outSize && (endByte ? reached > *run.outSize : reached >= *run.outSize))) {
            final = true;
            break;
          }
          curIn.insert(curIn.end(), buf.begin() + segStart, buf.begin() + i);
          segStart = i;
          if (inFlight.size() >= props.numThreads) {
            const Status res = retire();
            if (res != kStatusOk) return finishWith(res);
          }
          dispatchedOut += curOutSize;
          std::unique_ptr<Block> job = nextBlock();
          job->in.swap(curIn);
          job->outSize = curOutSize;
          curOutSize = 0;
          if (job->thread.Start([](void *block) { static_cast<Block *>(block)->Decode(); }, job.get()) == 0)
            usedThreads = true;
          else
            job->Decode();
          inFlight.push_back(std::move(job));
          if (endByte) {
            final = true;
            break;
          }
        }
        firstChunk = false;
      }
      i++;
      if (scan.Feed(b) == ChunkScanner::Event::kHeaderDone) {
        curOutSize += scan.UnpackSize();
        const uint64_t inSoFar = curIn.size() + (i - segStart) + scan.PackedData();
        if (curOutSize > props.outBlockMax || inSoFar > props.inBlockMax) final = true;
      }
    }
    if (!final) {
      curIn.insert(curIn.end(), buf.begin() + segStart, buf.begin() + size);
      continue;
    }
    // Everything from the start of the current block goes through the
    // single-thread path.
    while (!inFlight.empty()) {
      const Status res = retire();
      if (res != kStatusOk) return finishWith(res);
    }
    // After a read error the source is asked again once the bytes read are
    // used up, and reports its failure to the single-thread path.
    std::vector<uint8_t> prefix = std::move(curIn);
    if (readRes == kStatusOk) prefix.insert(prefix.end(), buf.begin() + segStart, buf.begin() + size);
    PrefixedSource rest(prefix.data(), prefix.size(), in);
    Lzma2DecodeResult r = DecodeSingle(run, &rest);
    r.isMt = usedThreads;
    return r;
  }
}

} // namespace selvane::core
