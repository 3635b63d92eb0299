// An extraction callback for tests: records every call as a line of text,
// collects each item's bytes, answers passwords from a list and can be told
// to fail. Calls may come from two coder threads at once, so it locks.
#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "archive/ArchiveInterfaces.h"
#include "codecs/CodecInterfaces.h"

namespace selvane::test {

class RecordingExtractCallback
    : public CMyUnknownImp<IArchiveExtractCallback, ICryptoGetTextPassword, IArchiveExtractCallbackMessage> {
public:
  // Settings, fixed before extraction.
  bool giveStreams = true;             // OpenItemOutput hands out a stream
  bool answerPasswords = false;        // answers ICryptoGetTextPassword
  std::vector<UString> passwords;      // one per request; the last one repeats
  bool passwordDefined = false;
  bool currentItemEncrypted = false;
  HRESULT openResult = kOk;            // result of OpenItemOutput
  HRESULT writeResult = kOk;           // result of every item stream write
  bool throwOnWrite = false;           // every item stream write throws std::bad_alloc

  HRESULT QueryInterface(const Guid &iid, void **out) override;

  HRESULT ReportTotal(uint64_t total) override;
  HRESULT ReportProgress(const uint64_t *completed) override;
  HRESULT OpenItemOutput(uint32_t index, ISequentialOutStream **stream, int32_t askMode) override;
  HRESULT BeginItemOperation(int32_t askMode, uint64_t itemSize) override;
  HRESULT EndItemOperation(int32_t operationResult) override;
  bool IsCurrentItemEncrypted() override { return currentItemEncrypted; }
  HRESULT NotifyPasswordRetry() override;

  HRESULT CryptoGetTextPassword(int32_t attempt, UString *password) override;
  bool IsPasswordDefined() override { return passwordDefined; }
  bool GetPasswordFlag() override { return false; }

  HRESULT ReportItemEvent(uint32_t indexKind, uint32_t index, int32_t operationResult) override;

  // Item calls and events, in order: "open I M", "begin M S", "end R",
  // "event K I R", "retry", "password A".
  std::vector<std::string> Calls();
  // Only the item calls.
  std::vector<std::string> ItemCalls();
  std::map<uint32_t, std::string> Data();
  std::vector<uint64_t> totals;
  std::vector<uint64_t> progress;

private:
  void Record(std::string line);
  void Append(uint32_t index, const void *data, uint32_t size);

  class ItemStream;
  std::mutex lock_;
  std::vector<std::string> calls_;
  std::map<uint32_t, std::string> data_;
  size_t passwordRequests_ = 0;
};

} // namespace selvane::test
