// A worker thread that is started once and then runs Execute each time it is
// signalled, sleeping in between, so a mixer reuses its threads from folder
// to folder.
#pragma once
#include "base/ResultCodes.h"
#include "decode/SyncEvent.h"
#include "platform/Threads.h"

namespace selvane {

class CVirtThread {
public:
  virtual void Execute() = 0;
  // Ends the thread; a derived class whose Execute uses its own members must
  // call WaitThreadFinish in its own destructor, before those are gone.
  virtual ~CVirtThread() { WaitThreadFinish(); }

  // Starts the thread if it is not running yet; the thread then waits for
  // Start. A failure to start gives the system's error as a result code.
  HRESULT Create();
  // Lets the thread run Execute once.
  void Start();
  // Waits until the Execute that Start began has returned.
  void WaitExecuteFinish() { finishedEvent_.Wait(); }
  // Asks the sleeping thread to end and joins it.
  void WaitThreadFinish();

private:
  void Loop();

  SyncEvent startEvent_{false};
  SyncEvent finishedEvent_{false};
  platform::Thread thread_;
  bool exit_ = false;  // read by the thread only after the start event
};

} // namespace selvane
