// One packed stream of a folder that has several: reads from its own
// position through the folder's shared, locked archive stream.
#pragma once
#include <cstdint>

#include "decode/LockedInStream.h"

namespace selvane::NArchive::N7z {

class CLockedSequentialInStreamMT : public CMyUnknownImp<ISequentialInStream> {
public:
  // `start` is the absolute position of the packed stream in the archive.
  void Init(CLockedInStream *shared, uint64_t start) {
    shared_ = shared;
    position_ = start;
  }
  HRESULT Read(void *data, uint32_t size, uint32_t *processed) override {
    return shared_->ReadAt(position_, data, size, processed);
  }

private:
  CMyComPtr<CLockedInStream> shared_;
  uint64_t position_ = 0;
};

} // namespace selvane::NArchive::N7z
