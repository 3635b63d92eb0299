// The interfaces between archive handlers and their callers: opening,
// item and archive properties, raw properties, and the callbacks that
// opening and extraction report to. Operations are in slot order.
#pragma once
#include <cstdint>

#include "archive/PropVariant.h"
#include "archive/StreamInterfaces.h"

namespace selvane {

struct IProgress : IUnknown {
  static constexpr Guid kIid = MakeIid(0x00, 0x05);
  virtual HRESULT ReportTotal(uint64_t total) = 0;
  virtual HRESULT ReportProgress(const uint64_t *completed) = 0;

protected:
  ~IProgress() = default;
};

struct IArchiveOpenCallback : IUnknown {
  static constexpr Guid kIid = MakeIid(0x06, 0x10);
  virtual HRESULT ReportTotal(const uint64_t *files, const uint64_t *bytes) = 0;
  virtual HRESULT ReportProgress(const uint64_t *files, const uint64_t *bytes) = 0;

protected:
  ~IArchiveOpenCallback() = default;
};

// Ask modes handed to OpenItemOutput and BeginItemOperation.
enum AskMode : int32_t { kAskExtract = 0, kAskTest = 1, kAskSkip = 2 };

// Operation results of one item.
enum OperationResult : int32_t {
  kOpOk = 0,
  kOpUnsupportedMethod = 1,
  kOpDataError = 2,
  kOpCrcError = 3,
  kOpUnavailable = 4,
  kOpUnexpectedEnd = 5,
  kOpDataAfterEnd = 6,
  kOpIsNotArc = 7,
  kOpHeadersError = 8,
  kOpWrongPassword = 9,
};

struct IArchiveExtractCallback : IProgress {
  static constexpr Guid kIid = MakeIid(0x06, 0x20);
  // Gives the stream the item is written to, or none.
  virtual HRESULT OpenItemOutput(uint32_t index, ISequentialOutStream **stream, int32_t askMode) = 0;
  virtual HRESULT BeginItemOperation(int32_t askMode, uint64_t itemSize) = 0;
  virtual HRESULT EndItemOperation(int32_t operationResult) = 0;
  virtual bool IsCurrentItemEncrypted() = 0;
  virtual HRESULT NotifyPasswordRetry() = 0;

protected:
  ~IArchiveExtractCallback() = default;
};

// Index kinds of ReportItemEvent.
enum EventIndexKind : uint32_t { kEventIndexItem = 1, kEventIndexFolder = 2 };

struct IArchiveExtractCallbackMessage : IProgress {
  static constexpr Guid kIid = MakeIid(0x06, 0x21);
  virtual HRESULT ReportItemEvent(uint32_t indexKind, uint32_t index, int32_t operationResult) = 0;

protected:
  ~IArchiveExtractCallbackMessage() = default;
};

struct IInArchive : IUnknown {
  static constexpr Guid kIid = MakeIid(0x06, 0x60);
  // `searchLimit` bounds how far past the stream's position a signature may start.
  virtual HRESULT Open(int32_t attempt, IInStream *stream, const uint64_t *searchLimit,
                       IArchiveOpenCallback *openCallback) = 0;
  virtual HRESULT Close() = 0;
  virtual HRESULT ItemCount(uint32_t *count) = 0;
  virtual HRESULT GetItemProp(uint32_t index, uint32_t propId, PropVariant *value) = 0;
  // `count` 0xFFFFFFFF means every item; then `indices` is ignored.
  virtual HRESULT Extract(const uint32_t *indices, uint32_t count, int32_t testMode,
                          IArchiveExtractCallback *callback) = 0;
  virtual HRESULT GetArchiveProp(uint32_t propId, PropVariant *value) = 0;
  virtual HRESULT ItemPropCount(uint32_t *count) = 0;
  virtual HRESULT ItemPropInfoAt(uint32_t index, UString *name, uint32_t *propId, uint16_t *varType) = 0;
  virtual HRESULT ArchivePropCount(uint32_t *count) = 0;
  virtual HRESULT ArchivePropInfoAt(uint32_t index, UString *name, uint32_t *propId, uint16_t *varType) = 0;

protected:
  ~IInArchive() = default;
};

// Raw property types.
enum RawPropType : uint32_t { kRawPropNone = 0, kRawPropUtf16z = 0x51 };

struct IArchiveGetRawProps : IUnknown {
  static constexpr Guid kIid = MakeIid(0x06, 0x70);
  virtual HRESULT GetItemParent(uint32_t index, uint32_t *parent, uint32_t *parentType) = 0;
  // The data pointer stays valid until the handler is closed.
  virtual HRESULT GetItemRawProp(uint32_t index, uint32_t propId, const void **data, uint32_t *size,
                                 uint32_t *type) = 0;
  virtual HRESULT RawPropCount(uint32_t *count) = 0;
  virtual HRESULT RawPropInfoAt(uint32_t index, UString *name, uint32_t *propId) = 0;

protected:
  ~IArchiveGetRawProps() = default;
};

struct IInArchiveGetStream : IUnknown {
  static constexpr Guid kIid = MakeIid(0x06, 0x40);
  virtual HRESULT GetStream(uint32_t index, ISequentialInStream **stream) = 0;

protected:
  ~IInArchiveGetStream() = default;
};

// Supplies the properties of the file being opened and opens further volumes
// beside it.
struct IArchiveOpenVolumeCallback : IUnknown {
  static constexpr Guid kIid = MakeIid(0x06, 0x30);
  virtual HRESULT GetVolumeProp(uint32_t propId, PropVariant *value) = 0;
  // S_FALSE (and no stream) when the volume does not exist.
  virtual HRESULT OpenVolume(const UString &name, IInStream **stream) = 0;

protected:
  ~IArchiveOpenVolumeCallback() = default;
};

// Tells the open callback that an archive inside another is being opened.
struct IArchiveOpenSetSubArchiveName : IUnknown {
  static constexpr Guid kIid = MakeIid(0x06, 0x50);
  virtual HRESULT SetSubArchiveName(const UString &name) = 0;

protected:
  ~IArchiveOpenSetSubArchiveName() = default;
};

} // namespace selvane
