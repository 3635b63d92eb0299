// Encodes independent blocks on several threads and hands the results on in
// submission order. At most threads + 1 blocks are held at once, so memory
// stays bounded however large the input; the caller fills the next block
// while the workers encode.
#pragma once
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Threads.h"

namespace selvane::build {

class ParallelBlockEncoder {
public:
  // Runs on a worker thread; may throw (the exception reaches the caller of
  // Submit or Finish).
  using EncodeFunction = std::function<std::string(const std::string &block, uint64_t position)>;
  // Runs on the submitting thread, in block order.
  using EmitFunction = std::function<void(const std::string &encoded)>;

  ParallelBlockEncoder(unsigned threads, EncodeFunction encode, EmitFunction emit);
  ~ParallelBlockEncoder();
  ParallelBlockEncoder(const ParallelBlockEncoder &) = delete;
  ParallelBlockEncoder &operator=(const ParallelBlockEncoder &) = delete;

  // `position` is the block's offset in the whole stream.
  void Submit(std::string block, uint64_t position);
  // Waits for every block and emits the rest.
  void Finish();

private:
  struct Job {
    std::string input;
    uint64_t position = 0;
    std::string output;
    std::exception_ptr error;
    bool done = false;
  };
  static void WorkerEntry(void *self);
  void Work();
  // Emits finished blocks from the front; with `waitFor`, first waits until
  // fewer than that many blocks are held.
  void EmitFinished(size_t waitFor);

  EncodeFunction encode_;
  EmitFunction emit_;
  size_t maxHeld_;
  platform::Mutex mutex_;
  platform::ConditionVariable changed_;
  std::deque<std::unique_ptr<Job>> jobs_;  // submission order; the front is the next to emit
  size_t claimed_ = 0;                     // jobs at the front that a worker has taken
  bool stopping_ = false;
  std::vector<std::unique_ptr<platform::Thread>> workers_;
};

} // namespace selvane::build
