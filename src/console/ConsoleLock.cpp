// The process-wide console lock.
#include "console/ConsoleLock.h"

namespace selvane {

std::recursive_mutex &ConsoleLock() {
  static std::recursive_mutex lock;
  return lock;
}

} // namespace selvane
