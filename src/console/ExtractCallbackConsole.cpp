// The console callback.
#include "console/ExtractCallbackConsole.h"

#include <string>

#include "archive/OpenedArchiveChain.h"
#include "archive/PropertyIds.h"
#include "codecs/Codecs.h"
#include "console/BreakHandler.h"
#include "console/ConsoleLock.h"
#include "console/ConsoleTexts.h"
#include "console/UserPrompts.h"
#include "platform/FileSystem.h"

namespace selvane {

namespace {

using Lock = platform::LockGuard;

// Callbacks return this after doing their work, so a break stops the caller through the return
// value while the counters and the printed text stay consistent.
HRESULT BreakResult() { return NConsoleClose::TestBreakSignal() ? kAbort : kOk; }

// Names are shown on one line: a line feed inside one becomes "_".
UString OneLine(UString name) {
  // The parameter is a copy, so a caller such as AnnounceItem can keep the unchanged name in
  // currentName_ and clean it only for display.
  for (char16_t &c : name)
    if (c == u'\n') c = u'_';
  return name;
}

// The index is the bit number: entry 5 belongs to flag 0x20. Moving or inserting an entry relabels
// the bits after it; a new text belongs at the end. Bits 11 and up have no text, and
// ArchiveFlagsText prints them in hexadecimal.
constexpr const char *kFlagTexts[] = {
    "Is not archive",
    "Headers Error",
    "Headers Error in encrypted archive. Wrong password?",
    "Unavailable start of archive",
    "Unconfirmed start of archive",
    "Unexpected end of archive",
    "There are data after the end of archive",
    "Unsupported method",
    "Unsupported feature",
    "Data Error",
    "CRC Error",
};

// A property value as console text; empty when it has none worth showing.
UString ValueText(const PropVariant &prop) {
  // An empty result makes PrintPropertyPair drop the whole line, which is how values of other
  // types stay hidden. A false boolean still shows, as "-".
  switch (prop.Type()) {
  case kVtBstr: return prop.Text();
  case kVtUi4:
  case kVtUi8: {
    const std::string digits = std::to_string(prop.UInt64());
    return UString(digits.begin(), digits.end());
  }
  case kVtBool: return prop.AsBool() ? u"+" : u"-";
  default: return UString();
  }
}

// "name = value" with a multi-line value in braces.
void PrintPropertyPair(CStdOutStream &out, const UString &name, const UString &value) {
  if (value.empty()) return;
  out << name << " = ";
  if (value.find(u'\n') == UString::npos) {
    out << value << "\n";
    return;
  }
  UString text;
  // Only a carriage return directly before a line feed is dropped, so "a\r\nb" prints as "a" and
  // "b" on two lines, while a lone one is kept.
  for (size_t i = 0; i < value.size(); ++i)
    if (!(value[i] == u'\r' && i + 1 < value.size() && value[i + 1] == u'\n')) text.push_back(value[i]);
  out << "\n{\n" << text << "\n}\n";
}

// Wide, as a handler's own name may be anything.
UString PropertyName(uint32_t propId, const UString &handlerName) {
  const PropIdInfo info = GetPropIdInfo(propId);
  // The built-in name wins, then the handler's own, then the decimal id, so a property always has
  // a label. The info is used only for ids below kNumPropIds.
  if (propId < kNumPropIds && info.displayName) return AsciiToUString(info.displayName);
  if (!handlerName.empty()) return handlerName;
  return AsciiToUString(std::to_string(propId).c_str());
}

} // namespace

AString OperationResultText(int32_t operationResult, bool encrypted) {
  switch (operationResult) {
  case kOpUnsupportedMethod: return "Unsupported Method";
  // With a wrong password decryption yields garbage, which first shows up as damaged data or a bad
  // checksum. For encrypted items the text therefore suggests the password as a possible cause.
  case kOpDataError: return encrypted ? "Data Error in encrypted file. Wrong password?" : "Data Error";
  case kOpCrcError: return encrypted ? "CRC Failed in encrypted file. Wrong password?" : "CRC Failed";
  case kOpUnavailable: return "Unavailable data";
  case kOpUnexpectedEnd: return "Unexpected end of data";
  case kOpDataAfterEnd: return "There are some data after the end of the payload data";
  case kOpIsNotArc: return "Is not archive";
  case kOpHeadersError: return "Headers Error";
  case kOpWrongPassword: return "Wrong password";
  default: return "Error #" + std::to_string(operationResult);
  }
}

AString ArchiveFlagsText(uint32_t flags) {
  AString text;
  // Known bits are cleared as they are printed, so what remains has no text. For example, 0x21
  // gives "Is not archive" and "Unexpected end of archive"; 0x801 gives the first of these and
  // then the remaining 0x800 in hexadecimal. The separator goes before each text but the first, so
  // callers add the final line feed.
  for (size_t bit = 0; bit < sizeof kFlagTexts / sizeof kFlagTexts[0]; ++bit) {
    if (!(flags & (1u << bit))) continue;
    if (!text.empty()) text += "\n";
    text += kFlagTexts[bit];
    flags &= ~(1u << bit);
  }
  if (flags) {
    if (!text.empty()) text += "\n";
    text += "0x" + HexDigits(flags);
  }
  return text;
}

void CExtractCallbackConsole::ClosePercents() {
  // This is the entry for callers that do not hold the console lock; the locked methods below call
  // ClosePercentLine directly.
  Lock lock(ConsoleLock());
  ClosePercentLine();
}

HRESULT CExtractCallbackConsole::ReportTotal(uint64_t total) {
  Lock lock(ConsoleLock());
  percent_.total = total;
  percent_.Draw();
  return BreakResult();
}

HRESULT CExtractCallbackConsole::ReportProgress(const uint64_t *completed) {
  Lock lock(ConsoleLock());
  // A null pointer keeps the last known value; the line is still drawn and a break still noticed.
  if (completed) percent_.completed = *completed;
  percent_.Draw();
  return BreakResult();
}

HRESULT CExtractCallbackConsole::ConfirmOverwrite(const UString &existingName, const uint64_t *, const uint64_t *,
                                                  const UString &newName, const uint64_t *, const uint64_t *,
                                                  int32_t *answer, UString *) {
  Lock lock(ConsoleLock());
  // Checked before the question, so a user who has already pressed break is not asked anything.
  if (NConsoleClose::TestBreakSignal()) return kAbort;
  ClosePercentLine();
  *out_ << "\n" << text::kFile << "\"" << existingName << "\"" << text::kAlreadyExists << "\n"
        << text::kWithNewFile << "\"" << newName << "\"" << text::kOverwrite << "\n";
  // The lock stays held while the answer is read. Times, sizes and the supplied name are not used
  // here: auto-rename only sets the answer code, and choosing the new name is left to the caller.
  switch (ScanOverwriteAnswer(out_, input_)) {
  case AnswerCode::kYes: *answer = kAnswerYes; break;
  case AnswerCode::kNo: *answer = kAnswerNo; break;
  case AnswerCode::kAll: *answer = kAnswerYesToAll; break;
  case AnswerCode::kSkipAll: *answer = kAnswerNoToAll; break;
  case AnswerCode::kAutoRenameAll: *answer = kAnswerAutoRename; break;
  case AnswerCode::kQuit: *answer = kAnswerCancel; return kAbort;
  // Here and on kError *answer is left untouched, so the caller must check the result before
  // reading it.
  case AnswerCode::kEnd: return kAbort;
  case AnswerCode::kError: return kFail;
  }
  *out_ << "\n";
  // A break during the question overrides the answer just given.
  return BreakResult();
}

HRESULT CExtractCallbackConsole::AnnounceItem(const UString &name, bool, int32_t askMode, const uint64_t *,
                                              uint64_t) {
  Lock lock(ConsoleLock());
  // Kept for ReportItemResult, which receives no name and prints this one when the item fails.
  currentName_ = name;
  AString mark = askMode == kAskExtract ? "-" : askMode == kAskTest ? "T" : askMode == kAskSkip ? "." : "???";
  if (!name.empty()) mark += " ";
  ClosePercentLine();
  *out_ << text::kExtracting << mark << OneLine(name) << "\n";
  return BreakResult();
}

// An item whose output file cannot be made is skipped and the run goes on,
// but it is an error like any other: left silent, a run that wrote nothing
// at all would end with the success line.
HRESULT CExtractCallbackConsole::ReportPathError(const UString &message, const UString &) {
  return ReportError(message);
}

HRESULT CExtractCallbackConsole::ReportError(const UString &message) {
  Lock lock(ConsoleLock());
  // After a break the error is neither counted nor printed, since the run is ending anyway.
  if (NConsoleClose::TestBreakSignal()) return kAbort;
  // The per-archive count decides the verdict in FinishArchive and is reset by BeginArchive; the
  // other runs on across archives for NumItemErrors.
  ++numFileErrorsInCurrent_;
  ++numFileErrors_;
  ClosePercentLine();
  *err_ << "ERROR: " << message << "\n";
  return BreakResult();
}

HRESULT CExtractCallbackConsole::ReportItemResult(int32_t operationResult, bool encrypted) {
  Lock lock(ConsoleLock());
  if (operationResult == kOpOk) {
    percent_.command.clear();
    percent_.fileName.clear();
    // Only items that succeed advance the file count of the percent line; a failed one goes to the
    // error counters instead.
    ++percent_.files;
    return BreakResult();
  }
  ++numFileErrorsInCurrent_;
  ++numFileErrors_;
  ClosePercentLine();
  *err_ << "ERROR: " << OperationResultText(operationResult, encrypted);
  if (!currentName_.empty()) *err_ << " : " << OneLine(currentName_);
  *err_ << "\n";
  return BreakResult();
}

HRESULT CExtractCallbackConsole::ReportUnextractedItem(int32_t operationResult, bool encrypted,
                                                       const UString &name) {
  // Returns before currentName_ is replaced, so a successful result leaves the announced item's
  // name in place.
  if (operationResult == kOpOk) return BreakResult();
  Lock lock(ConsoleLock());
  currentName_ = name;
  // ReportItemResult takes the console lock again on the same thread, so this nesting relies on a
  // mutex that its owner can lock twice.
  return ReportItemResult(operationResult, encrypted);
}

HRESULT CExtractCallbackConsole::BeginArchive(const UString &name, bool testMode) {
  if (NConsoleClose::TestBreakSignal()) return kAbort;
  ++numTryArcs_;
  // The flags and the count describe one archive. Without this reset, FinishArchive would blame a
  // clean archive for the errors of the one before it.
  errorInCurrent_ = warningInCurrent_ = false;
  numFileErrorsInCurrent_ = 0;
  ClosePercentLine();
  *out_ << "\n" << (testMode ? text::kTestArchive : text::kExtractArchive) << OneLine(name) << "\n";
  // Shown on the percent line until ReportOpenResult clears it.
  percent_.command = "Open";
  return kOk;
}

// The stream is a parameter because an opened archive reports to the normal output and a failed
// open to the error output.
void CExtractCallbackConsole::PrintErrorInfo(CStdOutStream &stream, const ArchiveErrorInfo &info) {
  if (info.errorFlags) stream << "ERRORS:\n" << ArchiveFlagsText(info.errorFlags) << "\n";
  PrintPropertyPair(stream, u"ERROR", info.errorMessage);
  if (info.warningFlags) stream << "WARNINGS:\n" << ArchiveFlagsText(info.warningFlags) << "\n";
  PrintPropertyPair(stream, u"WARNING", info.warningMessage);
}

void CExtractCallbackConsole::PrintArchiveProperties(const CCodecs &codecs, const OpenedArchiveChain &link) {
  const std::vector<OpenedArchive> &arcs = link.Archives();
  // Each level is an archive found inside the one before it. A level prints its own properties
  // first, then those of the item that holds the next level.
  for (size_t level = 0; level < arcs.size(); ++level) {
    const OpenedArchive &arc = arcs[level];
    IInArchive *handler = arc.handler.get();
    const UString &formatName = codecs.formats[static_cast<size_t>(arc.formatIndex)].name;
    *out_ << "\n" << text::kPathLabel << " = " << OneLine(arc.path) << "\n";
    if (arc.errorInfo.errorFormatIndex >= 0) {
      // The same format index means the expected format did open, only not at the start of the
      // file; a different one means another format had to be used.
      if (arc.errorInfo.errorFormatIndex == arc.formatIndex)
        *out_ << "Warning: The archive is open with offset\n";
      else
        *out_ << "Open WARNING: Can not open the file as ["
              << codecs.formats[static_cast<size_t>(arc.errorInfo.errorFormatIndex)].name << "] archive\n";
    }
    *out_ << text::kTypeLabel << " = " << formatName << "\n";
    PrintErrorInfo(*out_, arc.errorInfo);
    if (arc.offset != 0) *out_ << "Offset = " << std::to_string(arc.offset) << "\n";
    PropVariant prop;
    if (handler->GetArchiveProp(kpidPhySize, &prop) == kOk) PrintPropertyPair(*out_, u"Physical Size", ValueText(prop));
    if (arc.errorInfo.tailSize != 0) *out_ << "Tail Size = " << arc.errorInfo.tailSize << "\n";
    uint32_t count = 0;
    if (handler->ArchivePropCount(&count) == kOk) {
      for (uint32_t i = 0; i < count; ++i) {
        UString name;
        uint32_t propId = 0;
        uint16_t varType = 0;
        // A property that cannot be described or read is skipped, so one failure does not hide the
        // rest.
        if (handler->ArchivePropInfoAt(i, &name, &propId, &varType) != kOk) continue;
        if (handler->GetArchiveProp(propId, &prop) != kOk) continue;
        PrintPropertyPair(*out_, PropertyName(propId, name), ValueText(prop));
      }
    }
    // The innermost archive has no next level, so there is no containing item to describe.
    if (level + 1 == arcs.size()) continue;
    *out_ << "----\n";
    // The index stored with the next level refers to an item of this level's handler, hence the
    // query on the current handler.
    const uint32_t subfile = arcs[level + 1].subfileIndex;
    if (handler->ItemPropCount(&count) != kOk) continue;
    for (uint32_t i = 0; i < count; ++i) {
      UString name;
      uint32_t propId = 0;
      uint16_t varType = 0;
      if (handler->ItemPropInfoAt(i, &name, &propId, &varType) != kOk) continue;
      if (handler->GetItemProp(subfile, propId, &prop) != kOk) continue;
      PrintPropertyPair(*out_, PropertyName(propId, name), ValueText(prop));
    }
  }
}

HRESULT CExtractCallbackConsole::ReportOpenResult(const CCodecs &codecs, const OpenedArchiveChain &link,
                                                  const UString &name, HRESULT result) {
  ClosePercentLine();
  percent_.files = 0;
  percent_.command.clear();
  percent_.fileName.clear();

  for (size_t level = 0; level < link.Archives().size(); ++level) {
    const OpenedArchive &arc = link.Archives()[level];
    const ArchiveErrorInfo &info = arc.errorInfo;
    // An unexpected end is recorded separately from the flags, so it is merged in here to be
    // printed and counted as an error.
    const uint32_t errorFlags = info.errorFlags | (info.unexpectedEnd ? uint32_t{kArcFlagUnexpectedEnd} : 0u);
    uint32_t warningFlags = info.warningFlags;
    // Trailing data is only a warning, and is left out when the error flags already report it, so
    // the same fact is not printed twice.
    if (info.thereIsTail && !(errorFlags & kArcFlagDataAfterEnd)) warningFlags |= kArcFlagDataAfterEnd;
    if (errorFlags || !info.errorMessage.empty()) {
      *err_ << "\n";
      if (level > 0) *err_ << OneLine(arc.path) << "\n";
      if (errorFlags) *err_ << "ERRORS:\n" << ArchiveFlagsText(errorFlags) << "\n";
      if (!info.errorMessage.empty()) *err_ << "ERRORS:\n" << info.errorMessage << "\n";
      // Counted once per level: a chain with errors at two levels adds 2, while errorInCurrent_
      // makes FinishArchive count the archive once.
      ++numOpenArcErrors_;
      errorInCurrent_ = true;
      *err_ << "\n";
    }
    if (warningFlags || !info.warningMessage.empty()) {
      *out_ << "\n";
      if (level > 0) *out_ << OneLine(arc.path) << "\n";
      if (warningFlags) *out_ << "WARNINGS:\n" << ArchiveFlagsText(warningFlags) << "\n";
      if (!info.warningMessage.empty()) *out_ << "WARNINGS:\n" << info.warningMessage << "\n";
      ++numOpenArcWarnings_;
      warningInCurrent_ = true;
      *out_ << "\n";
    }
  }

  if (result != kOk) {
    ++numCantOpenArcs_;
    *err_ << "ERROR: " << OneLine(name) << "\n";
    const ArchiveErrorInfo &failed = link.FailedOpenErrorInfo();
    // Checked first: once a password was asked for, a wrong one is the likelier cause than an
    // unknown format. A negative format index means that no particular format can be named.
    if (link.PasswordWasAsked()) {
      *err_ << "Can not open encrypted archive. Wrong password?";
    } else if (failed.errorFormatIndex < 0) {
      *err_ << "Can not open the file as archive";
    } else {
      *err_ << OneLine(link.FailedOpenPath()) << "\n"
            << "Open ERROR: Can not open the file as ["
            << codecs.formats[static_cast<size_t>(failed.errorFormatIndex)].name << "] archive\n";
    }
    *err_ << "\n\n";
    PrintErrorInfo(*err_, failed);
    // kFalse says only that the file did not open as an archive, which the text above covers;
    // other codes get their own explanation.
    if (result != kFalse) {
      if (result == kOutOfMemory)
        *err_ << "Can't allocate required memory";
      else
        *err_ << platform::GetSystemErrorText(static_cast<uint32_t>(result));
      *err_ << "\n";
    }
    // Without a break this returns success although the open failed, so the caller may go on. The
    // failure lives on in numCantOpenArcs_.
    return BreakResult();
  }
  PrintArchiveProperties(codecs, link);
  *out_ << "\n";
  return BreakResult();
}

HRESULT CExtractCallbackConsole::ReportNoFiles() {
  ClosePercentLine();
  *out_ << "\nNo files to process\n";
  return BreakResult();
}

HRESULT CExtractCallbackConsole::FinishArchive(HRESULT result) {
  Lock lock(ConsoleLock());
  ClosePercentLine();
  percent_.command.clear();
  percent_.fileName.clear();
  if (result == kOk) {
    // An archive with open errors counts as failed even if its items were all extracted; a warning
    // matters only when there are no errors.
    if (numFileErrorsInCurrent_ != 0 || errorInCurrent_) {
      ++numArcsWithError_;
      *out_ << "\n";
      if (numFileErrorsInCurrent_ != 0) *out_ << "Sub items Errors: " << numFileErrorsInCurrent_ << "\n";
    } else {
      if (warningInCurrent_)
        ++numArcsWithWarnings_;
      else
        ++numOkArcs_;
      *out_ << text::kAllExtracted << "\n";
    }
    return BreakResult();
  }
  ++numArcsWithError_;
  // A cancelled archive is counted as failed, but no message is printed because the user asked for
  // the stop.
  if (result == kAbort) return result;
  // A full disk ends the run with its own code, but the user still has to
  // learn why it stopped: otherwise only "Archive Errors" would show. Its
  // text is looked up by the plain system code, which every system names.
  const bool diskFull = result == static_cast<HRESULT>(platform::kErrorDiskFull) ||
                        result == FromSystemError(platform::kErrorDiskFull);
  *err_ << "\nERROR: ";
  if (result == kOutOfMemory)
    *err_ << "Can't allocate required memory!";
  else
    *err_ << platform::GetSystemErrorText(diskFull ? platform::kErrorDiskFull : static_cast<uint32_t>(result));
  *err_ << "\n";
  // Other failures are already printed and counted, so unless a break came the result is success
  // and the run can continue.
  return diskFull ? result : BreakResult();
}

HRESULT CExtractCallbackConsole::StorePassword(const UString &password) {
  SetPassword(true, password);
  return kOk;
}

HRESULT CExtractCallbackConsole::CryptoGetTextPassword(int32_t, UString *password) {
  Lock lock(ConsoleLock());
  // The lock covers the whole call, so a password prompt is not mixed with output from other
  // threads. The attempt number is ignored.
  return GetOpenPassword(password);
}

} // namespace selvane
