// Streams, blocks and threads of the BZip2 decoder. Each block is handed to
// a job as soon as its entropy stage is done; jobs finish on workers (or
// inline with one thread) and are retired oldest first: output written, then
// the job kept for a later block. An error anywhere still writes the blocks
// before it, so what is written is always a checked prefix of the output.
#include "codecs/core/BZip2Decoder.h"

#include <algorithm>
#include <new>

#include "codecs/core/BZip2Block.h"
#include "codecs/core/BZip2BlockReader.h"
#include "codecs/core/BZip2Crc.h"
#include "codecs/core/BZip2Rle1.h"
#include "platform/Threads.h"

namespace selvane::core {
namespace {

constexpr uint32_t kStreamMagic = 0x425A68;  // "BZh", then the level '1'..'9'
constexpr uint64_t kBlockMagic = 0x314159265359;
constexpr uint64_t kEndMagic = 0x177245385090;
constexpr uint32_t kLevelUnit = 100000;
constexpr size_t kOutBufSize = size_t(1) << 20;

} // namespace

struct BZip2Decoder::Job {
  BZip2Block block;
  Status status = kStatusOk;
  platform::Thread thread;  // declared last: joined before the block goes

  void Finish() { status = block.Finish(); }
};

struct BZip2Decoder::Run {
  BZip2Decoder &self;
  ByteSink *out;
  ProgressSink *progress;
  const BZip2DecodeOptions &options;
  std::vector<std::unique_ptr<Job>> inFlight;  // oldest first; a handful at most
  uint32_t workers = 1;  // jobs finishing at once; 1 finishes each inline
  uint64_t written = 0;
  bool outputDone = false;  // the output size was reached; nothing more is wanted
  bool usedThreads = false;

  std::unique_ptr<Job> NextJob(uint32_t capacity) {
    std::unique_ptr<Job> job;
    if (self.spare_.empty()) {
      job = std::make_unique<Job>();
    } else {
      job = std::move(self.spare_.back());
      self.spare_.pop_back();
    }
    if (job->block.Reserve(capacity) != kStatusOk) throw std::bad_alloc();
    job->block.size = 0;
    return job;
  }

  Status Dispatch(std::unique_ptr<Job> job) {
    if (workers > 1 && inFlight.size() >= workers) {
      const Status s = Retire();
      if (s != kStatusOk || outputDone) {
        self.spare_.push_back(std::move(job));
        return s;
      }
    }
    Job *const j = job.get();
    inFlight.push_back(std::move(job));
    if (workers > 1 && j->thread.Start([](void *p) { static_cast<Job *>(p)->Finish(); }, j) == 0)
      usedThreads = true;
    else
      j->Finish();
    return workers > 1 ? kStatusOk : Retire();
  }

  // Writes the oldest job's output (within the output size) and reports
  // progress.
  Status Retire() {
    std::unique_ptr<Job> job = std::move(inFlight.front());
    inFlight.erase(inFlight.begin());
    job->thread.Join();
    const Status s = outputDone ? kStatusOk : job->status == kStatusOk ? Write(job->block) : job->status;
    self.spare_.push_back(std::move(job));
    return s;
  }

  Status Write(const BZip2Block &block) {
    BZip2Rle1 rle(block.bytes.get(), block.size);
    uint8_t *const buf = self.outBuf_.get();
    for (size_t n; (n = rle.Fill(buf, kOutBufSize)) != 0;) {
      bool beyond = false;
      if (options.outSize && n > *options.outSize - written) {
        n = size_t(*options.outSize - written);
        beyond = true;
      }
      if (n != 0 && out->Write(buf, n) != n) return kStatusWriteError;
      written += n;
      if (beyond) {
        if (options.finishMode) return kStatusDataError;
        outputDone = true;
        break;
      }
    }
    if (options.outSize && written == *options.outSize && !options.finishMode) outputDone = true;
    return progress ? static_cast<Status>(progress->Progress(self.reader_.BytesConsumed(), written)) : kStatusOk;
  }

  // Retires every job in order; the first failure wins and the rest are
  // only waited for.
  Status Drain() {
    Status first = kStatusOk;
    while (!inFlight.empty()) {
      const Status s = Retire();
      if (first == kStatusOk && s != kStatusOk) {
        first = s;
        outputDone = true;
      }
    }
    return first;
  }
};

BZip2Decoder::BZip2Decoder() = default;
BZip2Decoder::~BZip2Decoder() = default;

BZip2DecodeResult BZip2Decoder::Decode(ByteSource *in, ByteSink *out, ProgressSink *progress,
                                       const BZip2DecodeOptions &options) {
  Run run{*this, out, progress, options, {}};
  Status s = reader_.Init(in, options.inBufSize);
  try {
    if (!blockReader_) blockReader_ = std::make_unique<BZip2BlockReader>();
    if (!outBuf_) outBuf_.reset(new uint8_t[kOutBufSize]);
    if (s == kStatusOk) s = DecodeStreams(run);
  } catch (const std::bad_alloc &) {
    s = kStatusOutOfMemory;
  }
  // Blocks before the point of failure are still written, and come first.
  const Status drained = run.Drain();
  if (drained != kStatusOk) s = drained;
  return {s, reader_.BytesConsumed(), run.written, run.usedThreads};
}

Status BZip2Decoder::DecodeStreams(Run &run) {
  const BZip2DecodeOptions &o = run.options;
  for (bool first = true;; first = false) {
    if (!first && reader_.AtEnd()) return reader_.ReadStatus();
    const uint32_t magic = reader_.Read(24);
    const uint32_t level = reader_.Read(8) - '0';
    if (magic != kStreamMagic || level < 1 || level > 9 || reader_.Overrun()) {
      // After a complete stream, bytes that start no other are no stream data.
      if (first) return reader_.Overrun() ? reader_.EndStatus() : kStatusDataError;
      return o.finishMode ? kStatusDataError : kStatusOk;
    }
    const uint32_t capacity = level * kLevelUnit;
    const uint64_t perJob = uint64_t{capacity} * 5 + sizeof(Job);
    const uint64_t jobs = std::max<uint64_t>(o.memLimit / perJob, 2);
    run.workers = uint32_t(std::max<uint64_t>(std::min<uint64_t>(o.numThreads, jobs - 1), 1));

    uint32_t streamCrc = 0;
    for (;;) {
      const uint64_t hi = reader_.Read(24);
      const uint64_t mark = hi << 24 | reader_.Read(24);
      if (reader_.Overrun()) return reader_.EndStatus();
      if (mark == kEndMagic) {
        const uint32_t stored = reader_.Read(32);
        if (reader_.Overrun()) return reader_.EndStatus();
        if (stored != streamCrc) return kStatusChecksumError;
        reader_.AlignToByte();
        break;
      }
      if (mark != kBlockMagic) return kStatusDataError;
      std::unique_ptr<Job> job = run.NextJob(capacity);
      const Status s = blockReader_->Read(reader_, job->block);
      if (s != kStatusOk) {
        spare_.push_back(std::move(job));
        return s;
      }
      streamCrc = BZip2CombineCrc(streamCrc, job->block.storedCrc);
      const Status d = run.Dispatch(std::move(job));
      if (d != kStatusOk || run.outputDone) return d;
    }
  }
}

} // namespace selvane::core
