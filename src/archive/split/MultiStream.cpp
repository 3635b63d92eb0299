// The joined volume stream.
#include "archive/split/MultiStream.h"

#include <cstdint>

namespace selvane {

// Joins volumes by giving each a global offset and sending every read to the volume that holds the
// current position. Add all volumes first, then call Init, since Read relies on the offsets and
// total length it computes. Seek only moves position_; the volume's own stream is moved by the
// next Read.
void CMultiStream::AddVolume(IInStream *stream, uint64_t size) {
  Volume volume;
  volume.stream = stream;
  volume.size = size;
  volumes_.push_back(std::move(volume));
}

HRESULT CMultiStream::Init() {
  uint64_t offset = 0;
  HRESULT result = kOk;
  for (Volume &volume : volumes_) {
    volume.globalOffset = offset;
    offset += volume.size;
    const HRESULT asked = volume.stream->Seek(0, kSeekCur, &volume.localPosition);
    if (result == kOk) result = asked;
  }
  totalLength_ = offset;
  position_ = 0;
  currentVolume_ = 0;
  return result;
}

HRESULT CMultiStream::Read(void *data, uint32_t size, uint32_t *processed) {
  if (processed) *processed = 0;
  if (size == 0 || position_ >= totalLength_) return kOk;
  // A binary search that tries the last used volume first. With sizes 100, 100 and 50, position
  // 210 starting at volume 0 sets left to 1, then tries volume 2, which covers 200 to 249.
  size_t left = 0, right = volumes_.size(), mid = currentVolume_;
  for (;;) {
    const Volume &v = volumes_[mid];
    if (position_ < v.globalOffset)
      right = mid;
    else if (position_ >= v.globalOffset + v.size)
      left = mid + 1;
    else
      break;
    mid = (left + right) / 2;
  }
  currentVolume_ = mid;
  Volume &volume = volumes_[mid];
  const uint64_t local = position_ - volume.globalOffset;
  // Sequential reads skip this seek because localPosition follows the volume's stream.
  if (volume.localPosition != local) RINOK(volume.stream->Seek(static_cast<int64_t>(local), kSeekSet, &volume.localPosition));
  const uint64_t rest = volume.size - local;
  const uint32_t chunk = rest < size ? static_cast<uint32_t>(rest) : size;
  uint32_t got = 0;
  const HRESULT result = volume.stream->Read(data, chunk, &got);
  position_ += got;
  volume.localPosition += got;
  if (processed) *processed = got;
  return result;
}

HRESULT CMultiStream::Seek(int64_t offset, uint32_t origin, uint64_t *newPosition) {
  int64_t base;
  switch (origin) {
  case kSeekSet: base = 0; break;
  case kSeekCur: base = static_cast<int64_t>(position_); break;
  case kSeekEnd: base = static_cast<int64_t>(totalLength_); break;
  default: return kInvalidFunction;
  }
  if (offset < 0 && -offset > base) return kNegativeSeek;
  // Tested before the addition so the sum cannot overflow. A position past the end is allowed, and
  // Read then returns 0 bytes.
  if (offset > 0 && offset > INT64_MAX - base) return kInvalidArg;
  position_ = static_cast<uint64_t>(base + offset);
  if (newPosition) *newPosition = position_;
  return kOk;
}

} // namespace selvane
