// A user interface for extraction tests that records what it is told and
// answers the overwrite question from a script.
#pragma once
#include <deque>
#include <string>
#include <vector>

#include "extract/ExtractCallbackUI.h"

namespace selvane::test {

// Fill answers and supplied before the run; the other fields collect calls in the order they
// arrive.
class RecordingUi : public CMyUnknownImp<IFolderArchiveExtractCallback> {
public:
  HRESULT ReportTotal(uint64_t) override { return kOk; }
  HRESULT ReportProgress(const uint64_t *) override { return kOk; }
  HRESULT ConfirmOverwrite(const UString &existingName, const uint64_t *, const uint64_t *, const UString &newName,
                           const uint64_t *, const uint64_t *, int32_t *answer, UString *suppliedName) override {
    // Recorded before the answer is looked up, so even a question without a scripted answer shows
    // up here.
    questions.push_back(existingName + u" <- " + newName);
    // An unscripted question fails the call instead of falling back to a default answer.
    if (answers.empty()) return kFail;
    *answer = answers.front();
    answers.pop_front();
    if (*answer == kAnswerUseSuppliedName) *suppliedName = supplied;
    return kOk;
  }
  HRESULT AnnounceItem(const UString &name, bool, int32_t askMode, const uint64_t *, uint64_t) override {
    // Mode 0 and the name a.txt give "0:a.txt". Each UTF-16 unit is narrowed to one char, so only
    // ASCII names are kept faithfully.
    announced.push_back(std::to_string(askMode) + ":" + std::string(name.begin(), name.end()));
    return kOk;
  }
  HRESULT ReportPathError(const UString &message, const UString &) override {
    pathErrors.push_back(message);
    return kOk;
  }
  HRESULT ReportError(const UString &message) override {
    errors.push_back(message);
    return kOk;
  }
  HRESULT ReportItemResult(int32_t operationResult, bool) override {
    results.push_back(operationResult);
    return kOk;
  }

  // Each question uses up one answer from the front.
  std::deque<int32_t> answers;
  // Handed out unchanged each time the answer is kAnswerUseSuppliedName.
  UString supplied;
  std::vector<UString> questions, pathErrors, errors;
  std::vector<std::string> announced;
  std::vector<int32_t> results;
};

} // namespace selvane::test
