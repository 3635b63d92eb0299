// Opening one archive level: format order, password retries, the basic
// properties after each open, the adjacent-archive fallback, and the item readers.
#include "archive/OpenedArchive.h"

#include <algorithm>

#include "archive/FileStreams.h"
#include "archive/PathParts.h"
#include "archive/PropertyIds.h"
#include "archive/PropertyRead.h"
#include "base/WindowsPath.h"
#include "codecs/core/ByteOrder.h"
#include "codecs/Codecs.h"
#include "platform/CharCase.h"

namespace selvane {

namespace {

// Thrown when a handler serves its error flags with a type no handler may use.
constexpr int kBadFlagsType = 151199;

char16_t AsciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

// Folds only A to Z, so other letters must match exactly.
bool EqualAsciiNoCase(const UString &a, const UString &b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

bool EndsWithAsciiNoCase(const UString &text, const UString &ending) {
  return text.size() >= ending.size() && EqualAsciiNoCase(text.substr(text.size() - ending.size()), ending);
}

// An index into the format's extension list that matches, or -1.
int MatchingExtension(const FormatEntry &format, const UString &extension) {
  // Expects the extension without its dot; the first match in list order wins.
  for (size_t i = 0; i < format.extensions.size(); ++i)
    if (platform::EqualNoCase(format.extensions[i].ext, extension)) return static_cast<int>(i);
  return -1;
}

// An archive property read as a boolean; no value is false.
HRESULT ReadArchiveBool(IInArchive *handler, uint32_t propId, bool &result) {
  PropVariant prop;
  RINOK(ReadArchiveProp(handler, propId, PropType::kBool, prop));
  result = !prop.IsEmpty() && prop.AsBool();
  return kOk;
}

// Error and warning flags: defined only for unsigned 32- or 64-bit values.
HRESULT ReadFlags(IInArchive *handler, uint32_t propId, bool &defined, uint32_t &flags) {
  PropVariant prop;
  RINOK(handler->GetArchiveProp(propId, &prop));
  if (!HasPropType(prop, PropType::kNumber)) throw kBadFlagsType;
  // With an empty property, flags keeps the caller's value, which ReadBasicProps has just reset to
  // zero.
  defined = !prop.IsEmpty();
  if (!defined) return kOk;
  flags = static_cast<uint32_t>(prop.UInt64());
  return kOk;
}

// Text is taken as it is, a non-empty value of another type becomes the `unknown` text, and an
// empty value leaves the message unchanged.
HRESULT ReadMessage(IInArchive *handler, uint32_t propId, const char16_t *unknown, UString &message) {
  PropVariant prop;
  RINOK(handler->GetArchiveProp(propId, &prop));
  if (prop.Type() == kVtBstr)
    message = prop.Text();
  else if (!prop.IsEmpty())
    message = unknown;
  return kOk;
}

HRESULT ReadArchiveNumber(IInArchive *handler, uint32_t propId, bool &defined, uint64_t &value) {
  PropVariant prop;
  RINOK(ReadArchiveProp(handler, propId, PropType::kNumber, prop));
  defined = !prop.IsEmpty();
  if (defined) value = prop.UInt64();
  return kOk;
}

} // namespace

bool IsSplitFormat(const FormatEntry &format) { return EqualAsciiNoCase(format.name, u"Split"); }

// `extension` comes without a dot, while `addExtension` must bring its own because it is appended
// directly. "a.tgz" with "tgz" and ".tar" gives "a.tar"; "data.bin" with "7z" and nothing to add
// gives "data"; "data" gives "data~", so the fallback name differs from the file's.
UString MakeDefaultItemName(const UString &fileName, const UString &extension, const UString &addExtension) {
  UString name;
  const UString dotted = u"." + extension;
  // The strict size comparison keeps a file named just ".7z" from being reduced to an empty name.
  if (fileName.size() > dotted.size() && EndsWithAsciiNoCase(fileName, dotted) && !extension.empty()) {
    name = fileName.substr(0, fileName.size() - dotted.size()) + addExtension;
  } else {
    const size_t dot = fileName.rfind(u'.');
    if (dot != UString::npos && dot > 0)
      name = fileName.substr(0, dot) + addExtension;
    else
      name = fileName + (addExtension.empty() ? UString(u"~") : addExtension);
  }
  while (!name.empty() && name.back() == u' ') name.pop_back();
  return name;
}

// Needs formatIndex to be valid and path to be set already. The extension that matches the file
// name supplies the replacement; without a match the format's first one does.
void OpenedArchive::SetDefaultItemName(const CCodecs &codecs) {
  const FormatEntry &format = codecs.formats[static_cast<size_t>(formatIndex)];
  const UString fileName = SplitFolderAndName(path).name;
  UString ext, addExt;
  if (!format.extensions.empty()) {
    const size_t dot = fileName.rfind(u'.');
    const int match = dot == UString::npos ? -1 : MatchingExtension(format, fileName.substr(dot + 1));
    const FormatEntry::Extension &chosen = format.extensions[match < 0 ? 0 : static_cast<size_t>(match)];
    ext = chosen.ext;
    addExt = chosen.addExt;
  }
  defaultItemName = MakeDefaultItemName(fileName, ext, addExt);
}

// Runs after each handler open, failed ones included, because the error flags decide whether the
// format recognised the stream. Needs fileSize to be set. The sizes start from defaults covering
// the whole stream, so an unrecognised one leaves no values from an earlier handler.
HRESULT OpenedArchive::ReadBasicProps(HRESULT openResult) {
  availablePhySize = fileSize;
  offset = 0;
  phySize = 0;
  phySizeDefined = false;
  errorInfo.ClearErrors();
  IInArchive *h = handler.get();
  bool warningDefined = false;
  RINOK(ReadFlags(h, kpidErrorFlags, errorInfo.errorFlagsDefined, errorInfo.errorFlags));
  RINOK(ReadFlags(h, kpidWarningFlags, warningDefined, errorInfo.warningFlags));
  RINOK(ReadMessage(h, kpidError, u"Unknown error", errorInfo.errorMessage));
  RINOK(ReadMessage(h, kpidWarning, u"Unknown warning", errorInfo.warningMessage));
  if (openResult != kOk && !errorInfo.IsRecognisedArchive()) return kOk;
  bool offsetDefined = false;
  uint64_t start = 0;
  RINOK(ReadArchiveNumber(h, kpidPhySize, phySizeDefined, phySize));
  RINOK(ReadArchiveNumber(h, kpidOffset, offsetDefined, start));
  offset = static_cast<int64_t>(start);
  availablePhySize = fileSize >= start ? fileSize - start : 0;
  if (phySizeDefined) {
    // With a file of 1000 bytes, start 100 and physical size 700, the archive ends at 800: 700
    // bytes are available and the tail is 200. With size 950 the end would be 1050, so
    // unexpectedEnd is set and the available size stays 900.
    if (start + phySize < fileSize) {
      availablePhySize = phySize;
      errorInfo.thereIsTail = true;
      errorInfo.tailSize = fileSize - (start + phySize);
    } else if (start + phySize > fileSize) {
      errorInfo.unexpectedEnd = true;
    }
  }
  return kOk;
}

// Tries the candidate formats in turn until one opens the stream. On success handler and
// formatIndex describe the winner; when no format fits, the result is kFalse and formatIndex is
// -1.
HRESULT OpenedArchive::OpenFormats(OpenRequest &request, bool useExtension) {
  handler.Release();
  rawProps.Release();
  errorInfo.ClearAll();
  const CCodecs &codecs = *request.codecs;
  const UString fileName = SplitFolderAndName(request.filePath).name;
  UString extension;
  if (useExtension) {
    const size_t dot = fileName.rfind(u'.');
    if (dot != UString::npos) extension = fileName.substr(dot + 1);
  }
  const uint64_t searchLimit = request.choice.searchLimitDefined ? request.choice.searchLimit : kDefaultSearchLimit;

  std::vector<size_t> order;
  size_t numMainTypes = 0;
  if (request.choice.formatIndex >= 0) {
    order.push_back(static_cast<size_t>(request.choice.formatIndex));
    numMainTypes = 1;
  } else {
    for (size_t i = 0; i < codecs.formats.size(); ++i) {
      const FormatEntry &format = codecs.formats[i];
      // The split format is left out while OpenStreamOrFile works on a file it opened itself.
      if (IsSplitFormat(format) && (ignoreSplit || !request.choice.canReturnArchive)) continue;
      if (!extension.empty() && MatchingExtension(format, extension) >= 0)
        order.insert(order.begin() + static_cast<std::ptrdiff_t>(numMainTypes++), i);
      else
        order.push_back(i);
    }
    // Without a match every format counts as a main type, so a count of 1 means there is a single
    // prime candidate.
    if (numMainTypes == 0) numMainTypes = order.size();
  }

  IInStream *stream = request.stream.get();
  RINOK(stream->Seek(0, kSeekEnd, &fileSize));
  RINOK(stream->Seek(0, kSeekSet, nullptr));
  if (!request.choice.canReturnArchive) return kFalse;

  IOpenCallbackUI *ui = request.callback ? request.callback->UiCallback() : nullptr;
  IArchiveOpenCallback *openCallback = request.callback;
  for (size_t i = 0; i < order.size(); ++i) {
    formatIndex = static_cast<int32_t>(order[i]);
    if (openCallback) RINOK(openCallback->ReportTotal(nullptr, &fileSize));
    // The previous handler may have left the stream anywhere, so each format starts from the
    // beginning.
    RINOK(stream->Seek(0, kSeekSet, nullptr));
    IInArchive *created = codecs.formats[order[i]].createHandler();
    if (!created) return kFail;
    handler = created;

    // Only a sole main candidate may be retried with another password; otherwise a kFalse moves on
    // to the next format.
    const bool mayRetry = i == 0 && numMainTypes == 1 && !request.choice.canReturnParser;
    int32_t attempt = 3;
    HRESULT result;
    for (;;) {
      // Each attempt gets a fresh copy, because the handler receives its address.
      uint64_t limit = searchLimit;
      result = handler->Open(attempt, stream, &limit, openCallback);
      if (result == kOk || attempt == 1) break;
      // Must come before the recognition test below, which reads the flags refreshed here.
      RINOK(ReadBasicProps(result));
      if (result != kFalse) break;
      if (ui && !ui->PasswordWasRequested()) break;
      if (!mayRetry || !errorInfo.IsRecognisedArchive()) break;
      RINOK(stream->Seek(0, kSeekSet, nullptr));
      // Makes the next attempt ask the user again instead of reusing the rejected password.
      // Attempts count 3, 2, 1, so the handler is opened at most three times.
      if (ui) ui->ClearPasswordRequested();
      --attempt;
    }
    RINOK(ReadBasicProps(result));
    if (result == kOk) return kOk;
    // A result other than kFalse is a real failure, not a mismatch, and ends the search without
    // trying further formats.
    if (result != kFalse) {
      handler.Release();
      return result;
    }
    if (i == 0 && numMainTypes == 1 && errorInfo.IsRecognisedArchive()) {
      errorInfo.errorFormatIndex = formatIndex;
      // The copy outlives errorInfo, which the next format and the next pass overwrite;
      // OpenStreamOrFile uses it to decide on the fallback.
      failedOpenErrorInfo = errorInfo;
      if (!request.choice.canReturnParser) {
        handler.Release();
        return kFalse;
      }
    }
    handler.Release();
  }
  formatIndex = -1;
  return kFalse;
}

HRESULT OpenedArchive::OpenStream(OpenRequest &request) {
  HRESULT result = OpenFormats(request, true);
  // The second pass ignores the extension, so a misnamed file still gets every candidate in
  // registration order. An abort by the user must not start it.
  if (result != kOk && result != kAbort) result = OpenFormats(request, false);
  if (result != kOk) return result;
  // Raw properties are optional, so the result is not checked; ReadItemPath tests the pointer
  // instead.
  handler.QueryInterface(rawProps);
  bool value = false;
  // Only the tree flag is kept, but a failed read of any of these properties fails the open.
  for (uint32_t id : {kpidIsTree, kpidIsDeleted, kpidIsAltStream, kpidIsAux, kpidINode, kpidReadOnly}) {
    RINOK(ReadArchiveBool(handler.get(), id, value));
    if (id == kpidIsTree) isTree = value;
  }
  SetDefaultItemName(*request.codecs);
  return kOk;
}

// Opens the request's stream, or the file when there is none. Only a file opened here can lead to
// the fallback, and only if it ends in .exe, no format recognised it and a callback exists.
HRESULT OpenedArchive::OpenStreamOrFile(OpenRequest &request) {
  bool openedHere = false;
  if (!request.stream) {
    CMyComPtr<CInFileStream> file = MakeObject<CInFileStream>();
    if (!file->Open(request.filePath)) return static_cast<HRESULT>(platform::LastError());
    request.stream = file.get();
    openedHere = true;
    ignoreSplit = true;
  }
  HRESULT result = OpenStream(request);
  // Cleared before the fallback, since a sibling ending in .001 may need the split format.
  ignoreSplit = false;

  const UString &filePath = request.filePath;
  const bool recognised = failedOpenErrorInfo.IsRecognisedArchive();
  if (result != kFalse || !openedHere || !request.callback || recognised || filePath.size() <= 4 ||
      !EndsWithAsciiNoCase(filePath, u".exe"))
    return result;

  // The archive may sit beside the executable: name.7z.001 or name.7z.
  const UString base = filePath.substr(0, filePath.size() - 4);
  // For "setup.exe" and a format whose first extension is "7z", this looks for "setup.7z.001" and
  // then "setup.7z". The first sibling that can be opened as a file settles the result, even if no
  // format accepts it.
  for (const FormatEntry &format : request.codecs->formats) {
    if (IsSplitFormat(format) || format.extensions.empty()) continue;
    const UString candidate = base + u"." + format.extensions[0].ext;
    UString found = candidate + u".001";
    if (!request.callback->AdoptSiblingFile(found)) {
      found = candidate;
      if (!request.callback->AdoptSiblingFile(found)) continue;
    }
    CMyComPtr<CInFileStream> file = MakeObject<CInFileStream>();
    if (!file->Open(found)) continue;
    request.stream = file.get();
    request.filePath = found;
    // The default item name is derived from path, so it has to follow the new file before
    // OpenStream runs.
    path = found;
    failedOpenErrorInfo.ClearAll();
    return OpenStream(request);
  }
  return result;
}

// A folder without a path keeps an empty one. A file gets the archive's default name plus its own
// extension, if it has one: "data" and "txt" give "data.txt".
HRESULT OpenedArchive::DefaultItemPath(uint32_t index, UString &result) const {
  result.clear();
  bool isDir = false;
  RINOK(ReadItemIsDir(index, isDir));
  if (isDir) return kOk;
  result = defaultItemName;
  PropVariant prop;
  RINOK(ReadItemProp(handler.get(), index, kpidExtension, PropType::kText, prop));
  if (!prop.IsEmpty()) result += u"." + prop.Text();
  return kOk;
}

HRESULT OpenedArchive::ReadItemPath(uint32_t index, UString &result) const {
  result.clear();
  if (rawProps && !isTree) {
    const void *data = nullptr;
    uint32_t size = 0, type = 0;
    if (rawProps->GetItemRawProp(index, kpidPath, &data, &size, &type) == kOk && type == kRawPropUtf16z &&
        data && size >= 2) {
      const uint8_t *bytes = static_cast<const uint8_t *>(data);
      // Reads little-endian 16-bit units up to a zero or the end, ignoring an odd last byte. The
      // bytes 61 00 2F 00 62 00 00 00 give "a\b".
      for (uint32_t i = 0; i + 1 < size; i += 2) {
        const char16_t c = static_cast<char16_t>(core::LoadLe16(bytes + i));
        if (c == 0) break;
        result.push_back(c == u'/' ? u'\\' : c);
      }
      // An empty raw path falls through to the ordinary property and then to the default name.
      if (!result.empty()) return kOk;
    }
  }
  PropVariant prop;
  RINOK(ReadItemProp(handler.get(), index, kpidPath, PropType::kText, prop));
  if (!prop.IsEmpty()) result = prop.Text();
  if (result.empty()) return DefaultItemPath(index, result);
  return kOk;
}

HRESULT OpenedArchive::ReadItemIsDir(uint32_t index, bool &isDir) const {
  return ReadItemBool(handler.get(), index, kpidIsDir, isDir);
}

HRESULT OpenedArchive::ReadItemRecord(uint32_t index, ItemRecord &record) const {
  RINOK(ReadItemPath(index, record.path));
  record.parts = SplitPathParts(record.path);
  return ReadItemIsDir(index, record.isDir);
}

HRESULT OpenedArchive::ReadItemSize(uint32_t index, uint64_t &size, bool &defined) const {
  PropVariant prop;
  RINOK(ReadItemProp(handler.get(), index, kpidSize, PropType::kNumber, prop));
  defined = !prop.IsEmpty();
  // An unknown size reads as 0, so callers must check `defined` to tell it from an empty item.
  size = defined ? prop.UInt64() : 0;
  return kOk;
}

HRESULT OpenedArchive::ReadItemMTime(uint32_t index, uint64_t &time, bool &defined) const {
  PropVariant prop;
  RINOK(ReadItemProp(handler.get(), index, kpidMTime, PropType::kFileTime, prop));
  if (!prop.IsEmpty()) {
    time = prop.FileTime();
    defined = true;
    return kOk;
  }
  // An item without its own time takes the one stored for the archive, if that is defined;
  // otherwise the time is 0 and undefined.
  defined = mTimeDefined;
  time = mTimeDefined ? mTime : 0;
  return kOk;
}

} // namespace selvane
