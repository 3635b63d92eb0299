// The callbacks the archive fuzz targets hand to the 7z handler: a fixed
// password ("12345678", as the encrypted fixture archives use) for opening and
// for extraction, and an extraction callback that sends every item to a
// bounded sink and ignores every report.
#pragma once
#include <cstdint>

#include "BoundedSink.h"
#include "archive/ArchiveInterfaces.h"
#include "codecs/CodecInterfaces.h"

namespace selvane::fuzz {

inline const UString kFixedPassword = u"12345678";

class OpenCallback : public CMyUnknownImp<IArchiveOpenCallback, ICryptoGetTextPassword> {
public:
  HRESULT ReportTotal(const uint64_t *, const uint64_t *) override { return kOk; }
  HRESULT ReportProgress(const uint64_t *, const uint64_t *) override { return kOk; }
  HRESULT CryptoGetTextPassword(int32_t, UString *password) override {
    *password = kFixedPassword;
    return kOk;
  }
  HRESULT NotifyPasswordRetry() override { return kOk; }
  bool IsPasswordDefined() override { return true; }
  bool GetPasswordFlag() override { return true; }
};

class ExtractCallback : public CMyUnknownImp<IArchiveExtractCallback, ICryptoGetTextPassword> {
public:
  HRESULT ReportTotal(uint64_t) override { return kOk; }
  HRESULT ReportProgress(const uint64_t *) override { return kOk; }
  HRESULT OpenItemOutput(uint32_t, ISequentialOutStream **stream, int32_t askMode) override {
    *stream = nullptr;
    if (askMode != kAskExtract) return kOk;
    // One sink for the whole extraction, so its cap bounds the total.
    sink_->AddRef();
    *stream = sink_.get();
    return kOk;
  }
  HRESULT BeginItemOperation(int32_t, uint64_t) override { return kOk; }
  HRESULT EndItemOperation(int32_t) override { return kOk; }
  bool IsCurrentItemEncrypted() override { return false; }
  HRESULT CryptoGetTextPassword(int32_t, UString *password) override {
    *password = kFixedPassword;
    return kOk;
  }
  HRESULT NotifyPasswordRetry() override { return kOk; }
  bool IsPasswordDefined() override { return true; }
  bool GetPasswordFlag() override { return true; }

private:
  CMyComPtr<BoundedSink> sink_ = MakeObject<BoundedSink>();
};

} // namespace selvane::fuzz
