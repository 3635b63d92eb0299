// Streams over files: reading the archive and writing extracted items.
#pragma once
#include "archive/StreamInterfaces.h"
#include "platform/FileSystem.h"

namespace selvane {

struct IStreamGetProps : IUnknown {
  static constexpr Guid kIid = MakeIid(0x03, 0x08);
  virtual HRESULT GetProps(uint64_t *size, uint64_t *creationTime, uint64_t *accessTime, uint64_t *writeTime,
                           uint32_t *attributes) = 0;

protected:
  ~IStreamGetProps() = default;
};

// Reads an existing file; one system read of at most 4 MiB per Read.
class CInFileStream : public CMyUnknownImp<IInStream, IStreamGetSize, IStreamGetProps> {
public:
  bool Open(const UString &path) { return file_.Open(path); }
  HRESULT Read(void *data, uint32_t size, uint32_t *processed) override;
  HRESULT Seek(int64_t offset, uint32_t origin, uint64_t *newPosition) override;
  HRESULT GetSize(uint64_t *size) override;
  HRESULT GetProps(uint64_t *size, uint64_t *creationTime, uint64_t *accessTime, uint64_t *writeTime,
                   uint32_t *attributes) override;

private:
  platform::InputFile file_;
};

// Writes a file, looping over system writes so a Write moves everything it can.
class COutFileStream : public CMyUnknownImp<IOutStream> {
public:
  bool Create(const UString &path, uint32_t disposition) { return file_.Open(path, disposition); }
  HRESULT Write(const void *data, uint32_t size, uint32_t *processed) override;
  HRESULT Seek(int64_t offset, uint32_t origin, uint64_t *newPosition) override;
  HRESULT SetSize(uint64_t newSize) override;
  bool SetTimes(const platform::FileTime *c, const platform::FileTime *a, const platform::FileTime *m) {
    return file_.SetTimes(c, a, m);
  }
  bool Close() { return file_.Close(); }
  uint64_t ProcessedSize() const { return processedSize_; }

private:
  platform::OutputFile file_;
  uint64_t processedSize_ = 0;
};

// Standard input; a closed pipe reads as the end of the stream.
class CStdInFileStream : public CMyUnknownImp<ISequentialInStream> {
public:
  HRESULT Read(void *data, uint32_t size, uint32_t *processed) override;

protected:
  bool AnswersByIdentity() const override { return false; }
};

// Standard output; at most 32 KiB per system write.
class CStdOutFileStream : public CMyUnknownImp<ISequentialOutStream> {
public:
  HRESULT Write(const void *data, uint32_t size, uint32_t *processed) override;
  uint64_t ProcessedSize() const { return processedSize_; }

protected:
  bool AnswersByIdentity() const override { return false; }

private:
  uint64_t processedSize_ = 0;
};

} // namespace selvane
