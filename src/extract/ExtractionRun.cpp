// The extraction run.
#include "extract/ExtractionRun.h"

#include <algorithm>

#include "archive/OpenedArchiveChain.h"
#include "archive/PropertyIds.h"
#include "base/WindowsPath.h"
#include "extract/ArchiveExtractCallback.h"
#include "extract/ExtractionTexts.h"
#include "extract/ItemPathCorrection.h"
#include "platform/CharCase.h"
#include "platform/FileSystem.h"

namespace selvane {

namespace {

// An archive that keeps unpacking into another lone .tar stops here.
constexpr unsigned kMaxNestedTars = 32;

// Only the text from the last dot on counts, so "a.tar.gz" does not match and neither does a name
// without a dot. The case folding covers A to Z alone.
bool HasTarExtension(const UString &name, bool ignoreCase) {
  const size_t dot = name.rfind(u'.');
  if (dot == UString::npos) return false;
  const UString ext = name.substr(dot);
  if (!ignoreCase) return ext == u".tar";
  if (ext.size() != 4) return false;
  UString lower = ext;
  for (char16_t &c : lower)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  return lower == u".tar";
}

// The output folder's last component, or empty.
UString LastComponent(const UString &folder) {
  // Trailing separators are skipped first, so "C:\out\app\" gives "app" and not an empty
  // component.
  size_t end = folder.size();
  while (end > 0 && IsPathSeparator(folder[end - 1])) --end;
  size_t start = end;
  while (start > 0 && !IsPathSeparator(folder[start - 1])) --start;
  return folder.substr(start, end - start);
}

// Drops the output folder's last component when it repeats the archive's
// name and every item already starts with that name (app\ + app\x -> app\x).
HRESULT ApplyDuplicateRootRule(const OpenedArchive &arc, uint32_t numItems, const UString &archivePath,
                               UString &outputFolder) {
  size_t slash = archivePath.size();
  while (slash > 0 && !IsPathSeparator(archivePath[slash - 1])) --slash;
  // The same answer as comparing both upper-cased, without upper-casing
  // (which loads user32 at its first use) when the two are equal or differ
  // in length, as they do in most runs.
  if (platform::EqualNoCase(archivePath.substr(0, slash), outputFolder)) return kOk;
  const UString &name = arc.defaultItemName;
  if (numItems == 0 || !platform::EqualNoCase(LastComponent(outputFolder), name)) return kOk;
  for (uint32_t i = 0; i < numItems; ++i) {
    ItemRecord record;
    RINOK(arc.ReadItemRecord(i, record));
    // One item outside that root, or one without parts, keeps the folder as it is: shortening it
    // would put that item a level too high.
    if (record.parts.empty() || !platform::EqualNoCase(record.parts[0], name)) return kOk;
  }
  size_t end = outputFolder.size();
  while (end > 0 && IsPathSeparator(outputFolder[end - 1])) --end;
  // The names matched apart from case, so the length of `name` cuts exactly the last component:
  // "C:\out\app\" with "app" leaves "C:\out\". A bare "app\" leaves an empty folder, which
  // ExtractOneArchive replaces with ".\".
  outputFolder.resize(end - name.size());
  return kOk;
}

HRESULT ExtractOneArchive(const OpenedArchive &arc, const UString &archivePath, const FilterNode &filterRoot,
                          const ExtractionOptions &options, IExtractCallbackUI *ui,
                          CArchiveExtractCallback &callback, UString &errorMessage) {
  UString outputFolder = options.outputFolder;
  // The name is corrected before it stands in for "*" in the output folder, so it adds no
  // separator or further "*" to that path.
  UString folderName = CorrectPathPart(arc.defaultItemName);
  if (folderName.empty()) folderName = u"_";
  for (size_t star = outputFolder.find(u'*'); star != UString::npos; star = outputFolder.find(u'*', star))
    outputFolder.replace(star, 1, folderName), star += folderName.size();

  const bool isTar = HasTarExtension(arc.defaultItemName, true);
  bool allowsAll = AllowsEverything(filterRoot);
  uint32_t numItems = 0;
  RINOK(arc.handler->ItemCount(&numItems));
  if (options.pathMode == 0) RINOK(ApplyDuplicateRootRule(arc, numItems, archivePath, outputFolder));
  // The filter is not asked about a lone item whose default name ends in .tar: a filter for the
  // files inside would otherwise drop the .tar that RunExtraction may unpack next.
  if (isTar && numItems == 1) allowsAll = true;

  std::vector<uint32_t> selected;
  for (uint32_t i = 0; i < numItems; ++i) {
    if (!allowsAll) {
      ItemRecord record;
      RINOK(arc.ReadItemRecord(i, record));
      const FilterResult check = CheckItem(filterRoot, record.parts, !record.isDir);
      if (!check.found || !check.include) continue;
    }
    selected.push_back(i);
  }
  // An empty selection still finishes the archive for the user interface, but creates no output
  // folder and never calls the handler.
  if (selected.empty()) {
    RINOK(ui->ReportNoFiles());
    return ui->FinishArchive(kOk);
  }

  if (outputFolder.empty()) {
    outputFolder = u".\\";
  } else if (!platform::CreateFolderTree(outputFolder)) {
    errorMessage = u"Can not create output directory: " + outputFolder;
    return platform::LastErrorResult();
  }

  callback.BeginExtraction(options, arc, ui, options.testMode, outputFolder);
  // `selected` holds ascending item indexes. EndExtraction runs whatever the handler returns, and
  // before the user interface is told of the result.
  const HRESULT result = arc.handler->Extract(selected.data(), static_cast<uint32_t>(selected.size()),
                                        options.testMode ? 1 : 0, &callback);
  callback.EndExtraction();
  // The caller sees FinishArchive's answer, not the handler's result, so the user interface
  // decides whether a failed extraction ends the run.
  return ui->FinishArchive(result);
}

} // namespace

HRESULT RunExtraction(const CCodecs &codecs, const std::vector<UString> &archivePaths, const FilterNode &filterRoot,
                      const ExtractionOptions &options, IOpenCallbackUI *openCallback,
                      IExtractCallbackUI *extractCallback, UString &errorMessage, ExtractionStats &stats) {
  stats = ExtractionStats();
  std::vector<uint64_t> fileSizes;
  uint64_t totalPackSize = 0;
  // Every path is checked before the first archive is opened, so a missing file or a folder in the
  // list throws before anything is extracted.
  for (const UString &path : archivePaths) {
    platform::PathInfo info;
    if (!platform::FindFileInfo(path, info)) throw text::kArchiveMissing;
    if (info.IsDirectory()) throw text::kArchiveIsFolder;
    fileSizes.push_back(info.size);
    totalPackSize += info.size;
  }

  // One callback serves all archives, so its counters add up over the run. SetPolicies clears them
  // and therefore stays outside the loop.
  CMyComPtr<CArchiveExtractCallback> callback = MakeObject<CArchiveExtractCallback>();
  callback->SetWriteTimes(options.writeCreationTime, options.writeAccessTime, options.writeModificationTime);
  callback->SetPolicies(options.overwriteMode, options.updateMode);

  // Marks listed paths that turned out to be volumes of an earlier archive, so that they are not
  // opened again on their own.
  std::vector<bool> consumed(archivePaths.size(), false);
  bool anOpenFailed = false;
  uint64_t packProcessed = 0;
  for (size_t i = 0; i < archivePaths.size(); ++i) {
    if (consumed[i]) continue;
    UString path = archivePaths[i];
    bool pathIsIntermediate = false;
    // Goes up only when another .tar is about to follow. It reaches 32 in the 32nd round, which is
    // then the last one for this path.
    unsigned depth = 0;
    for (;;) {
      platform::PathInfo info;
      // Looked up again because the file may have gone since the first check, and because a nested
      // .tar was not in that check.
      if (!platform::FindFileInfo(path, info) || info.IsDirectory()) throw text::kNoSuchArchive;
      RINOK(extractCallback->BeginArchive(path, options.testMode));
      OpenedArchiveChain link;
      HRESULT result = link.OpenWithCallback(codecs, path, openCallback);
      // An open that returns kOk but recorded an error format is handled as a failed open.
      if (result == kOk && link.FailedOpenErrorInfo().errorFormatIndex >= 0) result = kFalse;
      if (result == kAbort) return result;
      RINOK(extractCallback->ReportOpenResult(codecs, link, path, result));
      // A failed open ends only this path. Its size still counts as processed, and the loop goes
      // on with the next archive.
      if (result != kOk) {
        anOpenFailed = true;
        packProcessed += info.size;
        break;
      }
      const uint64_t volumesSize = link.VolumesSize();
      if (!link.VolumePaths().empty()) {
        for (const UString &volume : link.VolumePaths()) {
          // Only later entries are searched, since earlier ones are already done. The subtraction
          // is capped at the total to keep the unsigned value from wrapping.
          for (size_t k = i + 1; k < archivePaths.size(); ++k) {
            if (consumed[k] || !platform::EqualNoCase(archivePaths[k], volume)) continue;
            consumed[k] = true;
            totalPackSize -= std::min(totalPackSize, fileSizes[k]);
          }
        }
        // Listed volumes were taken out above, so none counts twice. With a first file of 100, two
        // listed volumes of 60 and a volumesSize of 120, the total goes 220, 100, 220.
        totalPackSize += volumesSize;
        RINOK(extractCallback->ReportTotal(totalPackSize));
      }
      callback->SetArchiveFileTime(true, info.modificationTime);
      RINOK(ExtractOneArchive(link.Last(), path, filterRoot, options, extractCallback, *callback, errorMessage));
      // Stops the run if the output folder could not be created but LastErrorResult still gave
      // kOk, which RINOK lets through.
      if (!errorMessage.empty()) return kFail;

      // The item count has to be read while the archive is still open; the decision about a nested
      // .tar below depends on it.
      uint32_t numItems = 0;
      RINOK(link.Last().handler->ItemCount(&numItems));
      const UString extracted = callback->LastDiskFilePath();
      link.Close();
      // Only a .tar that this loop extracted itself is deleted, never a path from the caller. The
      // archive is closed first, as an open file can block its deletion.
      if (pathIsIntermediate) platform::DeleteFileForced(path);
      packProcessed += info.size + volumesSize;
      // A lone .tar inside the archive is unpacked in turn into the same folder.
      if (numItems != 1 || options.testMode || !HasTarExtension(extracted, false) || ++depth >= kMaxNestedTars)
        break;
      path = extracted;
      pathIsIntermediate = true;
    }
  }
  if (archivePaths.size() > 1 || anOpenFailed) {
    RINOK(extractCallback->ReportTotal(totalPackSize));
    RINOK(extractCallback->ReportProgress(&packProcessed));
  }
  // Counts the paths given, including volumes and archives that failed to open.
  stats.numArchives = archivePaths.size();
  stats.unpackSize = callback->UnpackSize();
  stats.packSize = callback->PackSizeRead();
  stats.numFolders = callback->NumFolders();
  stats.numFiles = callback->NumFiles();
  return kOk;
}

} // namespace selvane
