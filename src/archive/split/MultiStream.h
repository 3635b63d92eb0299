// One seekable stream over several streams laid end to end (the volumes of a
// split set). A read never spans two volumes.
#pragma once
#include <vector>

#include "archive/StreamInterfaces.h"

namespace selvane {

class CMultiStream : public CMyUnknownImp<IInStream> {
public:
  struct Volume {
    CMyComPtr<IInStream> stream;
    uint64_t size = 0;
    uint64_t globalOffset = 0;  // sum of the sizes before this volume
    uint64_t localPosition = 0; // where the volume's own stream stands
  };

  void AddVolume(IInStream *stream, uint64_t size);
  // Lays out the offsets and asks every volume where it stands.
  HRESULT Init();

  HRESULT Read(void *data, uint32_t size, uint32_t *processed) override;
  HRESULT Seek(int64_t offset, uint32_t origin, uint64_t *newPosition) override;

private:
  std::vector<Volume> volumes_;
  uint64_t position_ = 0;
  uint64_t totalLength_ = 0;
  size_t currentVolume_ = 0;
};

} // namespace selvane
