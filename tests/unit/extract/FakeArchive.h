// A stand-in archive handler for extraction tests: it reports the items it
// is given and drives the extraction callback the way a real handler does
// (open the item output, announce it, write its bytes, end it with a result).
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "archive/ArchiveInterfaces.h"
#include "archive/PropertyIds.h"

namespace selvane::test {

// What one item reports as properties and how its extraction plays out. An unset mTime or attrib
// is reported as an empty value, not as zero.
struct FakeItem {
  UString path;
  std::string data;
  bool isDir = false;
  bool isAnti = false;
  bool encrypted = false;
  std::optional<uint64_t> mTime;
  std::optional<uint32_t> attrib;
  int32_t result = kOpOk;
  // Bytes actually written before the item ends (a decoder that stops early).
  std::optional<size_t> written;
};

class FakeArchive : public CMyUnknownImp<IInArchive> {
public:
  static constexpr char kMagic[] = "FAKEARC!";

  explicit FakeArchive(std::vector<FakeItem> items) : items_(std::move(items)) {}

  // Accepts a stream only if its first eight bytes equal kMagic. The verdict stays in isArc_,
  // where GetArchiveProp picks it up later.
  HRESULT Open(int32_t, IInStream *stream, const uint64_t *, IArchiveOpenCallback *) override {
    char head[8] = {};
    size_t size = sizeof head;
    RINOK(ReadFully(stream, head, &size));
    // A stream shorter than eight bytes leaves size below eight and is refused before its content
    // counts.
    isArc_ = size == sizeof head && std::string(head, 8) == kMagic;
    return isArc_ ? kOk : kFalse;
  }
  HRESULT Close() override { return kOk; }
  HRESULT ItemCount(uint32_t *count) override {
    *count = static_cast<uint32_t>(items_.size());
    return kOk;
  }
  // The index is not checked, so it must be below the count from ItemCount. An unknown property
  // gives an empty value and still succeeds.
  HRESULT GetItemProp(uint32_t index, uint32_t propId, PropVariant *value) override {
    value->Clear();
    const FakeItem &item = items_[index];
    switch (propId) {
    case kpidPath: value->SetText(item.path); break;
    case kpidIsDir: value->SetBool(item.isDir); break;
    case kpidSize: value->SetUInt64(item.data.size()); break;
    case kpidEncrypted: value->SetBool(item.encrypted); break;
    case kpidIsAnti: value->SetBool(item.isAnti); break;
    case kpidMTime: if (item.mTime) value->SetFileTime(*item.mTime); break;
    case kpidAttrib: if (item.attrib) value->SetUInt32(*item.attrib); break;
    default: break;
    }
    return kOk;
  }
  HRESULT Extract(const uint32_t *indices, uint32_t count, int32_t testMode,
                  IArchiveExtractCallback *callback) override {
    // This count selects every item, and indices is then not read, so it may be null.
    const bool all = count == 0xFFFFFFFF;
    const size_t n = all ? items_.size() : count;
    for (size_t k = 0; k < n; ++k) {
      const uint32_t index = all ? static_cast<uint32_t>(k) : indices[k];
      const FakeItem &item = items_[index];
      const int32_t askMode = testMode ? kAskTest : kAskExtract;
      CMyComPtr<ISequentialOutStream> out;
      // A failure from any call in this loop ends the whole run at once: the item gets no
      // EndItemOperation and later items are not opened.
      RINOK(callback->OpenItemOutput(index, out.ReceiveOut(), askMode));
      RINOK(callback->BeginItemOperation(askMode, item.data.size()));
      // Without an output stream nothing is written, yet the item is still begun and ended. With
      // ten bytes of data and written set to 4, the callback is told 10 but receives 4; written
      // must not exceed the data's size.
      if (out) RINOK(WriteFully(out.get(), item.data.data(), item.written.value_or(item.data.size())));
      // Gives up this reference first, so the handler no longer holds the stream when the callback
      // ends the item.
      out.Release();
      RINOK(callback->EndItemOperation(item.result));
    }
    return kOk;
  }
  HRESULT GetArchiveProp(uint32_t propId, PropVariant *value) override {
    value->Clear();
    if (propId == kpidErrorFlags) value->SetUInt32(isArc_ ? 0u : uint32_t{kArcFlagIsNotArc});
    return kOk;
  }
  HRESULT ItemPropCount(uint32_t *count) override {
    *count = 0;
    return kOk;
  }
  HRESULT ItemPropInfoAt(uint32_t, UString *, uint32_t *, uint16_t *) override { return kNotImpl; }
  HRESULT ArchivePropCount(uint32_t *count) override {
    *count = 0;
    return kOk;
  }
  HRESULT ArchivePropInfoAt(uint32_t, UString *, uint32_t *, uint16_t *) override { return kNotImpl; }

private:
  std::vector<FakeItem> items_;
  // Starts true, so no error flag is reported before Open has run.
  bool isArc_ = true;
};

} // namespace selvane::test
