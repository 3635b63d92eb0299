// The process-wide console lock.
#include "console/ConsoleLock.h"

namespace selvane {

platform::Mutex &ConsoleLock() {
  static platform::Mutex lock;
  return lock;
}

} // namespace selvane
