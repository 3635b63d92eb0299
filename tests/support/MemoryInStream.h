// An IInStream over bytes held in memory, with an optional cap on how much
// one Read returns (to exercise short reads) and an optional bad spot: a read
// that reaches it stops short there, and a read starting on it fails, as a
// damaged sector of a disk would. Reads beyond the spot succeed again.
#pragma once
#include <atomic>
#include <string>

#include "archive/StreamInterfaces.h"

namespace selvane::test {

class MemoryInStream : public CMyUnknownImp<IInStream> {
public:
  explicit MemoryInStream(std::string bytes, uint32_t maxRead = UINT32_MAX)
      : bytes_(std::move(bytes)), maxRead_(maxRead) {}
  HRESULT Read(void *data, uint32_t size, uint32_t *processed) override;
  HRESULT Seek(int64_t offset, uint32_t origin, uint64_t *newPosition) override;

  void FailReadsAt(uint64_t offset, HRESULT error) {
    badSpot_ = offset;
    badSpotError_ = error;
  }
  // Reads that started on the bad spot, from every thread.
  uint32_t FailedReads() const { return failedReads_; }

private:
  std::string bytes_;
  uint32_t maxRead_;
  uint64_t position_ = 0;
  uint64_t badSpot_ = UINT64_MAX;
  HRESULT badSpotError_ = kOk;
  std::atomic<uint32_t> failedReads_{0};
};

} // namespace selvane::test
