// The Split format handler.
#include "archive/split/SplitHandler.h"

#include <vector>

#include "archive/PropertyIds.h"
#include "archive/split/MultiStream.h"
#include "archive/split/VolumeNameSequence.h"

namespace selvane::NArchive::NSplit {

// Collects the volumes of a set, starting from the first one's name, and serves them as a single
// item. Open passes the first stream to OpenVolumes, which asks the callback for one name after
// another, while AddVolume measures each stream and keeps streams_, sizes_ and totalSize_ in step.
// GetStream lays the same streams end to end for random access, whereas Extract copies them in
// order. Both move the positions of these shared streams, so neither may assume where a volume
// stands.
HRESULT CHandler::AddVolume(IInStream *stream, IArchiveOpenCallback *openCallback) {
  uint64_t size = 0;
  RINOK(stream->Seek(0, kSeekEnd, &size));
  RINOK(stream->Seek(0, kSeekSet, nullptr));
  streams_.emplace_back(stream);
  sizes_.push_back(size);
  totalSize_ += size;
  const uint64_t numVolumes = streams_.size();
  return openCallback->ReportProgress(&numVolumes, nullptr);
}

HRESULT CHandler::OpenVolumes(IInStream *stream, IArchiveOpenCallback *openCallback) {
  if (!openCallback) return kFalse;
  CMyComPtr<IArchiveOpenVolumeCallback> volumeCallback;
  // The further volumes can be reached only through this interface, so a callback without it means
  // the set cannot be opened here.
  if (openCallback->QueryInterface(IArchiveOpenVolumeCallback::kIid,
                                   reinterpret_cast<void **>(volumeCallback.ReceiveOut())) != kOk ||
      !volumeCallback)
    return kFalse;
  PropVariant prop;
  RINOK(volumeCallback->GetVolumeProp(kpidName, &prop));
  if (prop.Type() != kVtBstr) return kFalse;
  VolumeNameSequence sequence;
  if (!sequence.Init(prop.Text())) return kFalse;
  itemName_ = sequence.ItemName();
  RINOK(AddVolume(stream, openCallback));
  UString name;
  while (sequence.Next(name)) {
    CMyComPtr<IInStream> next;
    const HRESULT result = volumeCallback->OpenVolume(name, next.ReceiveOut());
    // The first volume that is not there ends the set: with .001, .002 and .004 present, only the
    // first two are joined.
    if (result == kFalse || !next) break;
    RINOK(result);
    RINOK(AddVolume(next.get(), openCallback));
  }
  // A lone file ending in "aa" is too weak a sign of a set, while a lone .001 is accepted.
  if (streams_.size() == 1 && sequence.IsLetterStyle()) return kFalse;
  return kOk;
}

HRESULT CHandler::Open(int32_t, IInStream *stream, const uint64_t *, IArchiveOpenCallback *openCallback) {
  const HRESULT result = GuardedCall([&] {
    // Volumes from an earlier open must go first, or the new ones would be appended to them.
    Close();
    return OpenVolumes(stream, openCallback);
  });
  // A failure halfway drops the volumes already gathered, so ItemCount gives 0 again.
  if (result != kOk) Close();
  return result;
}

HRESULT CHandler::Close() {
  totalSize_ = 0;
  itemName_.clear();
  streams_.clear();
  sizes_.clear();
  return kOk;
}

HRESULT CHandler::ItemCount(uint32_t *count) {
  *count = streams_.empty() ? 0 : 1;
  return kOk;
}

HRESULT CHandler::GetItemProp(uint32_t, uint32_t propId, PropVariant *value) {
  return GuardedCall([&] {
    value->Clear();
    if (propId == kpidPath) value->SetText(itemName_);
    // Volumes hold the data unchanged, so packed and unpacked size are the same sum.
    if (propId == kpidSize || propId == kpidPackSize) value->SetUInt64(totalSize_);
    return kOk;
  });
}

HRESULT CHandler::GetArchiveProp(uint32_t propId, PropVariant *value) {
  value->Clear();
  switch (propId) {
  // Naming item 0 as the main subfile is what lets the archive chain go on into the joined data
  // through GetStream.
  case kpidMainSubfile: value->SetUInt32(0); break;
  case kpidNumVolumes: value->SetUInt32(static_cast<uint32_t>(streams_.size())); break;
  case kpidPhySize:
    // This is the first volume alone: sizes 100, 100 and 50 give 100 here and 250 for
    // kpidTotalPhySize.
    if (!sizes_.empty()) value->SetUInt64(sizes_[0]);
    break;
  case kpidTotalPhySize: value->SetUInt64(totalSize_); break;
  default: break;
  }
  return kOk;
}

static HRESULT PropInfo(uint32_t index, uint32_t first, uint32_t second, UString *name, uint32_t *propId,
                        uint16_t *varType) {
  // Both property lists have exactly two entries, matching the counts returned by the methods that
  // use this.
  if (index > 1) return kInvalidArg;
  name->clear();
  *propId = index == 0 ? first : second;
  *varType = GetPropIdInfo(*propId).type;
  return kOk;
}

HRESULT CHandler::ItemPropCount(uint32_t *count) {
  *count = 2;
  return kOk;
}

HRESULT CHandler::ItemPropInfoAt(uint32_t index, UString *name, uint32_t *propId, uint16_t *varType) {
  return PropInfo(index, kpidPath, kpidSize, name, propId, varType);
}

HRESULT CHandler::ArchivePropCount(uint32_t *count) {
  *count = 2;
  return kOk;
}

HRESULT CHandler::ArchivePropInfoAt(uint32_t index, UString *name, uint32_t *propId, uint16_t *varType) {
  return PropInfo(index, kpidNumVolumes, kpidTotalPhySize, name, propId, varType);
}

HRESULT CHandler::GetStream(uint32_t index, ISequentialInStream **stream) {
  return GuardedCall([&]() -> HRESULT {
    *stream = nullptr;
    if (index != 0) return kInvalidArg;
    CMyComPtr<CMultiStream> joined = MakeObject<CMultiStream>();
    for (size_t i = 0; i < streams_.size(); ++i) joined->AddVolume(streams_[i].get(), sizes_[i]);
    RINOK(joined->Init());
    *stream = static_cast<IInStream *>(joined.Detach());
    return kOk;
  });
}

HRESULT CHandler::Extract(const uint32_t *indices, uint32_t count, int32_t testMode,
                          IArchiveExtractCallback *callback) {
  return GuardedCall([&]() -> HRESULT {
    if (count == 0) return kOk;
    // 0xFFFFFFFF asks for all items, and `indices` is not read then; otherwise only the single
    // index 0 is valid.
    if (count != 0xFFFFFFFF && (count != 1 || indices[0] != 0)) return kInvalidArg;
    RINOK(callback->ReportTotal(totalSize_));
    CMyComPtr<ISequentialOutStream> out;
    const int32_t askMode = testMode ? kAskTest : kAskExtract;
    RINOK(callback->OpenItemOutput(0, out.ReceiveOut(), askMode));
    // When extracting, no output stream means the item is skipped, without a begin or end call. A
    // test goes on without one and just reads the data.
    if (!testMode && !out) return kOk;
    RINOK(callback->BeginItemOperation(askMode, totalSize_));
    std::vector<uint8_t> buffer(1 << 16);
    uint64_t copied = 0;
    for (const CMyComPtr<IInStream> &volume : streams_) {
      RINOK(callback->ReportProgress(&copied));
      // Opening, an earlier extraction or a joined stream may have left the volume anywhere, so
      // each is rewound.
      RINOK(volume->Seek(0, kSeekSet, nullptr));
      for (;;) {
        size_t got = buffer.size();
        RINOK(ReadFully(volume.get(), buffer.data(), &got));
        // ReadFully gives a short count only at the end of the volume, so the next round reads 0
        // bytes and moves on.
        if (got == 0) break;
        if (out) RINOK(WriteFully(out.get(), buffer.data(), got));
        copied += got;
      }
    }
    // The output is let go before the result is reported, so this method no longer holds it when
    // EndItemOperation runs.
    out.Release();
    return callback->EndItemOperation(kOpOk);
  });
}

} // namespace selvane::NArchive::NSplit
