// Life of a reusable worker thread: start, run on each signal, end on request.
#include "decode/VirtThread.h"

namespace selvane {

HRESULT CVirtThread::Create() {
  if (thread_.Running()) return kOk;
  startEvent_.Reset();
  finishedEvent_.Reset();
  exit_ = false;
  const uint32_t error = thread_.Start([](void *self) { static_cast<CVirtThread *>(self)->Loop(); }, this);
  return error == 0 ? kOk : FromSystemError(error);
}

void CVirtThread::Start() {
  exit_ = false;
  startEvent_.Set();
}

void CVirtThread::WaitThreadFinish() {
  if (!thread_.Running()) return;
  exit_ = true;
  startEvent_.Set();
  thread_.Join();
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
