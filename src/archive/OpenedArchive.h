// One opened level of an archive chain: the handler that recognised the
// stream, where it came from, the error information of the open, and the
// item readers (path, folder flag, size, modification time) that extraction uses.
#pragma once
#include <cstdint>
#include <vector>

#include "archive/ArchiveInterfaces.h"
#include "archive/OpenCallbackImp.h"
#include "archive/PropertyIds.h"

namespace selvane {

class CCodecs;
struct FormatEntry;

// How far into a stream a handler may look for its signature unless told otherwise.
constexpr uint64_t kDefaultSearchLimit = 0x800000;

struct ArchiveErrorInfo {
  bool thereIsTail = false;
  bool unexpectedEnd = false;
  bool errorFlagsDefined = false;
  uint32_t errorFlags = 0;
  uint32_t warningFlags = 0;
  int32_t errorFormatIndex = -1;  // a format that recognised the file but could not open it
  uint64_t tailSize = 0;
  UString errorMessage;
  UString warningMessage;

  // Everything but the error format index.
  void ClearErrors() {
    const int32_t keep = errorFormatIndex;
    *this = ArchiveErrorInfo();
    errorFormatIndex = keep;
  }
  void ClearAll() { *this = ArchiveErrorInfo(); }
  // The handler saw its own format, although it may not have opened it.
  bool IsRecognisedArchive() const { return errorFlagsDefined && (errorFlags & kArcFlagIsNotArc) == 0; }
};

// The kind of open wanted; the extraction run uses the defaults.
struct FormatChoice {
  int32_t formatIndex = -1;  // -1: try the formats
  bool canReturnArchive = true;
  bool canReturnParser = false;
  bool zerosTailAllowed = false;
  bool searchLimitDefined = false;
  uint64_t searchLimit = 0;
};

struct OpenRequest {
  const CCodecs *codecs = nullptr;
  FormatChoice choice;
  CMyComPtr<IInStream> stream;  // null: open the file at filePath
  COpenCallbackImp *callback = nullptr;
  UString filePath;
};

struct ItemRecord {
  UString path;
  std::vector<UString> parts;
  bool isDir = false;
};

class OpenedArchive {
public:
  CMyComPtr<IInArchive> handler;
  CMyComPtr<IArchiveGetRawProps> rawProps;
  UString path;
  UString defaultItemName;
  int32_t formatIndex = -1;
  uint32_t subfileIndex = 0xFFFFFFFF;
  ArchiveErrorInfo errorInfo;
  ArchiveErrorInfo failedOpenErrorInfo;
  bool mTimeDefined = false;
  uint64_t mTime = 0;
  int64_t offset = 0;
  bool phySizeDefined = false;
  uint64_t phySize = 0;
  uint64_t fileSize = 0;
  uint64_t availablePhySize = 0;
  bool isTree = false;
  bool ignoreSplit = false;

  // Outermost level: opens the file at the request's path (or its stream),
  // falling back to an archive file beside an executable.
  HRESULT OpenStreamOrFile(OpenRequest &request);
  // Tries the formats on the request's stream, by extension first.
  HRESULT OpenStream(OpenRequest &request);

  HRESULT ReadItemPath(uint32_t index, UString &result) const;
  HRESULT ReadItemRecord(uint32_t index, ItemRecord &record) const;
  HRESULT ReadItemIsDir(uint32_t index, bool &isDir) const;
  HRESULT ReadItemSize(uint32_t index, uint64_t &size, bool &defined) const;
  HRESULT ReadItemMTime(uint32_t index, uint64_t &time, bool &defined) const;

private:
  HRESULT OpenFormats(OpenRequest &request, bool useExtension);
  HRESULT ReadBasicProps(HRESULT openResult);
  HRESULT DefaultItemPath(uint32_t index, UString &result) const;
  void SetDefaultItemName(const CCodecs &codecs);
};

// The archive's default name: the file name without the format's extension.
UString MakeDefaultItemName(const UString &fileName, const UString &extension, const UString &addExtension);

// The split-volume format, which the program file itself is never opened as.
bool IsSplitFormat(const FormatEntry &format);

} // namespace selvane
