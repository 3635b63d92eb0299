// A volume file handed out by the open callback: reads like any input file
// and, when it goes away, tells the callback that its volume is no longer used.
#pragma once
#include "archive/FileStreams.h"
#include "archive/OpenCallbackImp.h"

namespace selvane {

class CInFileStreamVol : public CInFileStream {
public:
  CInFileStreamVol(COpenCallbackImp *owner, size_t volumeIndex) : owner_(owner), volumeIndex_(volumeIndex) {}
  ~CInFileStreamVol() override {
    if (owner_) owner_->VolumeReleased(volumeIndex_);
  }

private:
  CMyComPtr<COpenCallbackImp> owner_;
  size_t volumeIndex_;
};

} // namespace selvane
