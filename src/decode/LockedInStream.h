// The archive stream as the packed streams of one folder share it: one lock
// and one remembered position, so that coders on several threads can each
// read their own packed stream without their seeks and reads interleaving.
#pragma once
#include <cstdint>

#include "archive/StreamInterfaces.h"
#include "platform/Threads.h"

namespace selvane::NArchive::N7z {

class CLockedInStream : public CMyUnknownImp<IUnknown> {
public:
  // `position` is where `stream` stands now.
  void Init(IInStream *stream, uint64_t position) {
    stream_ = stream;
    position_ = position;
  }

  // One read of at most `size` bytes at `*ownPosition`, which advances by the
  // bytes read. The archive stream is sought only when another reader moved it.
  HRESULT ReadAt(uint64_t &ownPosition, void *data, uint32_t size, uint32_t *processed);

private:
  platform::Mutex lock_;
  CMyComPtr<IInStream> stream_;
  uint64_t position_ = 0;
};

} // namespace selvane::NArchive::N7z
