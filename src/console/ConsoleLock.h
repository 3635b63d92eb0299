// The one lock shared by all console callback objects of the process: item
// and progress calls come from different decoding threads, and a dialogue
// keeps progress output waiting while the user types.
#pragma once
#include "platform/Threads.h"

namespace selvane {

platform::Mutex &ConsoleLock();

} // namespace selvane
