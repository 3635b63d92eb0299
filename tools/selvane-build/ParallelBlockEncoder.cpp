// The ordered block pool (see the header).
#include "ParallelBlockEncoder.h"

#include <stdexcept>

namespace selvane::build {

// Passes blocks from the submitting thread to workers through a deque whose front part, counted by
// claimed_, is already taken. Submit emits finished blocks to make room and then queues the new
// one; Work claims a job, encodes it unlocked and marks it done; Finish drains the rest. One mutex
// guards the deque, the count and the flags, and one condition variable announces new jobs,
// finished jobs and the stop.
ParallelBlockEncoder::ParallelBlockEncoder(unsigned threads, EncodeFunction encode, EmitFunction emit)
    : encode_(std::move(encode)), emit_(std::move(emit)), maxHeld_(threads + 1) {
  for (unsigned i = 0; i < threads; ++i) {
    workers_.push_back(std::make_unique<platform::Thread>());
    if (workers_.back()->Start(&ParallelBlockEncoder::WorkerEntry, this) != 0) {
      workers_.pop_back();
      if (workers_.empty()) throw std::runtime_error("cannot start an encoder thread");
      break;
    }
  }
}

ParallelBlockEncoder::~ParallelBlockEncoder() {
  {
    platform::LockGuard lock(mutex_);
    stopping_ = true;
    changed_.NotifyAll();
  }
  workers_.clear();  // joins
}

void ParallelBlockEncoder::WorkerEntry(void *self) { static_cast<ParallelBlockEncoder *>(self)->Work(); }

void ParallelBlockEncoder::Work() {
  mutex_.Lock();
  for (;;) {
    while (!stopping_ && claimed_ == jobs_.size()) changed_.Wait(mutex_);
    if (stopping_) break;
    // The pointer stays valid while unlocked: a job is popped only once done is set, and growth of
    // the deque moves the owning pointers, not the jobs.
    Job *job = jobs_[claimed_++].get();
    mutex_.Unlock();
    try {
      job->output = encode_(job->input, job->position);
    } catch (...) {
      job->error = std::current_exception();
    }
    std::string().swap(job->input);
    mutex_.Lock();
    job->done = true;
    changed_.NotifyAll();
  }
  mutex_.Unlock();
}

void ParallelBlockEncoder::EmitFinished(size_t waitFor) {
  for (;;) {
    std::unique_ptr<Job> job;
    {
      platform::LockGuard lock(mutex_);
      while (!jobs_.empty() && !jobs_.front()->done && jobs_.size() >= waitFor) changed_.Wait(mutex_);
      if (jobs_.empty() || !jobs_.front()->done) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
      // A finished job was a claimed one, so the count falls with it and still indexes the first
      // unclaimed job.
      --claimed_;
    }
    if (job->error) std::rethrow_exception(job->error);
    emit_(job->output);
  }
}

void ParallelBlockEncoder::Submit(std::string block, uint64_t position) {
  EmitFinished(maxHeld_);
  auto job = std::make_unique<Job>();
  job->input = std::move(block);
  job->position = position;
  platform::LockGuard lock(mutex_);
  jobs_.push_back(std::move(job));
  changed_.NotifyAll();
}

void ParallelBlockEncoder::Finish() { EmitFinished(1); }

} // namespace selvane::build
