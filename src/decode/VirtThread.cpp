// Life of a reusable worker thread: start, run on each signal, end on request.
#include "decode/VirtThread.h"

#include <system_error>

namespace selvane {

HRESULT CVirtThread::Create() {
  if (thread_.joinable()) return kOk;
  startEvent_.Reset();
  finishedEvent_.Reset();
  exit_ = false;
  try {
    thread_ = std::thread(&CVirtThread::Loop, this);
  } catch (const std::system_error &e) {
    const int code = e.code().value();
    return FromSystemError(code != 0 ? static_cast<uint32_t>(code) : 1);
  }
  return kOk;
}

void CVirtThread::Start() {
  exit_ = false;
  startEvent_.Set();
}

void CVirtThread::WaitThreadFinish() {
  if (!thread_.joinable()) return;
  exit_ = true;
  startEvent_.Set();
  thread_.join();
}

void CVirtThread::Loop() {
  for (;;) {
    startEvent_.Wait();
    if (exit_) return;
    Execute();
    finishedEvent_.Set();
  }
}

} // namespace selvane
