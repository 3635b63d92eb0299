// The item extraction callback.
#include "extract/ArchiveExtractCallback.h"

#include <algorithm>

#include "archive/PathParts.h"
#include "archive/PropertyIds.h"
#include "archive/PropertyRead.h"
#include "base/WindowsPath.h"
#include "extract/ItemPathCorrection.h"
#include "extract/UniqueFileName.h"

namespace selvane {

namespace {

// Items at most this large are not pre-allocated.
constexpr uint64_t kPreallocateThreshold = 4096;

// "Cannot delete the read-only file"; a wide text, converted when shown.
constexpr char16_t kCannotDeleteReadOnly[] = u"\u65E0\u6CD5\u5220\u9664\u53EA\u8BFB\u6587\u4EF6";

// A missing property succeeds with defined false and leaves value untouched. Only a failed read is
// returned as an error, and then defined keeps what it held before.
HRESULT ReadTime(IInArchive *handler, uint32_t index, uint32_t propId, bool &defined, uint64_t &value) {
  PropVariant prop;
  RINOK(ReadItemProp(handler, index, propId, PropType::kFileTime, prop));
  defined = false;
  if (prop.IsEmpty()) return kOk;
  value = prop.FileTime();
  // A stored time of 0 counts as no time, so a modification time of 0 falls back to the archive's
  // own time just as a missing one does.
  defined = value != 0;
  return kOk;
}

// Joins the first count parts without a leading or trailing separator, so the result can be
// appended directly to outputFolder_. Parts a, b, c with count 2 give a\b, and count 0 gives an
// empty text.
UString JoinParts(const std::vector<UString> &parts, size_t count) {
  UString joined;
  for (size_t i = 0; i < count; ++i) {
    if (i) joined.push_back(u'\\');
    joined += parts[i];
  }
  return joined;
}

} // namespace

// Also restarts the totals. BeginExtraction leaves them alone, so they add up over all archives
// begun between two calls of this method.
void CArchiveExtractCallback::SetPolicies(OverwriteMode overwriteMode, UpdateMode updateMode) {
  overwriteMode_ = overwriteMode;
  const int32_t update = static_cast<int32_t>(updateMode);
  // A value outside 0 to 2 falls back to replacing, which makes ApplyPolicies skip its comparison
  // of times.
  updateMode_ = update >= 0 && update <= 2 ? updateMode : UpdateMode::kReplaceAll;
  numFolders_ = numFiles_ = unpackSize_ = packSizeRead_ = 0;
}

void CArchiveExtractCallback::SetWriteTimes(bool creation, bool access, bool modification) {
  writeCreationTime_ = creation;
  writeAccessTime_ = access;
  writeModificationTime_ = modification;
}

void CArchiveExtractCallback::SetArchiveFileTime(bool defined, uint64_t time) {
  archiveTime_.defined = defined;
  archiveTime_.value = time;
}

// Prepares for one archive. Only a pointer to the archive is kept, so it must outlive every later
// call that reads items. Folder times still pending are dropped here, not applied, so
// EndExtraction has to run for the previous archive first.
void CArchiveExtractCallback::BeginExtraction(const ExtractionOptions &options, const OpenedArchive &archive,
                                              IFolderArchiveExtractCallback *ui, bool testMode,
                                              const UString &outputFolder) {
  folderTimes_.clear();
  outFile_.Release();
  archive_ = &archive;
  preallocate_ = options.preallocate;
  ui_ = ui;
  ui2_.Release();
  passwordProvider_.Release();
  // The second interface is optional: when the query yields nothing, ui2_ stays null and
  // ReportItemEvent simply succeeds.
  if (ui) ui_.QueryInterface(ui2_);
  testMode_ = testMode;
  outputFolder_ = outputFolder;
  EnsureTrailingSeparator(outputFolder_);
  diskFilePath_.clear();
}

HRESULT CArchiveExtractCallback::ReportTotal(uint64_t total) { return ui_ ? ui_->ReportTotal(total) : kOk; }

HRESULT CArchiveExtractCallback::ReportProgress(const uint64_t *completed) {
  return ui_ ? ui_->ReportProgress(completed) : kOk;
}

HRESULT CArchiveExtractCallback::ReportRatio(const uint64_t *inSize, const uint64_t *) {
  if (inSize) packSizeRead_ = *inSize;
  return kOk;
}

// Builds "text : system error : path", leaving out the middle part when it is not wanted or the
// last error is 0. Callers that want it must call before another system call can replace the
// error. A result of kOk means the report was accepted, and most callers then pass over the item
// and let the run go on.
HRESULT CArchiveExtractCallback::ReportPathError(const UString &text, const UString &path, bool withLastError) {
  UString message = text;
  const uint32_t error = platform::LastError();
  if (withLastError && error != 0) message += u" : " + platform::GetSystemErrorText(error);
  message += u" : " + path;
  return ui_ ? ui_->ReportPathError(message, path) : kOk;
}

// Fills fields that OpenItemOutputImpl has just reset. attributesDefined_ is only ever raised
// here, so without that reset an item lacking attributes would receive those of the item before
// it.
HRESULT CArchiveExtractCallback::ReadItemTimesAndAttributes(bool &isAnti) {
  IInArchive *handler = archive_->handler.get();
  PropVariant prop;
  RINOK(ReadItemProp(handler, index_, kpidAttrib, PropType::kUInt32, prop));
  if (!prop.IsEmpty()) {
    attributes_ = prop.UInt32();
    attributesDefined_ = true;
  }
  RINOK(ReadTime(handler, index_, kpidCTime, creationTime_.defined, creationTime_.value));
  RINOK(ReadTime(handler, index_, kpidATime, accessTime_.defined, accessTime_.value));
  RINOK(ReadTime(handler, index_, kpidMTime, modificationTime_.defined, modificationTime_.value));
  return ReadItemBool(handler, index_, kpidIsAnti, isAnti);
}

void CArchiveExtractCallback::CreateParentFolders(const std::vector<UString> &parts) {
  // A folder already there needs no level made again: each level costs the
  // system a walk over all the levels above it, which for the many items of a
  // folder thousands of levels deep adds up to minutes.
  const uint32_t existing = platform::GetAttributes(outputFolder_ + JoinParts(parts, parts.size()));
  if (existing != platform::kInvalidAttributes && (existing & platform::kAttrDirectory)) return;
  UString path = outputFolder_;
  for (const UString &part : parts) {
    path += part;
    // Below a level that is not there and cannot be made nothing can be made
    // either; going on would cost a hostile path of thousands of levels time
    // quadratic in its length.
    if (!platform::CreateFolder(path) && platform::LastError() != platform::kErrorAlreadyExists) {
      // Creation may fail with some other error although the folder is there, so the attributes
      // decide whether to go on. The invalid value has to be ruled out first, since its directory
      // bit means nothing.
      const uint32_t attributes = platform::GetAttributes(path);
      if (attributes == platform::kInvalidAttributes || !(attributes & platform::kAttrDirectory)) return;
    }
    path.push_back(u'\\');
  }
}

// Settles what happens to an item whose target exists: first the update policy, then the overwrite
// policy, asking the user if needed. The caller must look at both results: kOk with kSkip passes
// over the item, kOk with kWrite goes on, and fullPath may then name a different file.
HRESULT CArchiveExtractCallback::ApplyPolicies(const platform::PathInfo &existing, UString &fullPath,
                                               Decision &decision) {
  // Set first so that every early return, including an accepted error report, leaves the item
  // skipped. Only the end of the method changes it to kWrite.
  decision = Decision::kSkip;
  if (updateMode_ != UpdateMode::kReplaceAll) {
    const uint64_t itemTime = modificationTime_.defined ? modificationTime_.value : 0;
    // Both update modes demand a strictly newer item: against an existing time of 200, an item of
    // 200 is skipped and one of 201 goes on. An item without a time counts as 0 and is therefore
    // skipped.
    if (itemTime <= existing.modificationTime) return kOk;
  }
  UString suppliedName;
  // The supplied-name mode asks at every conflict as well, because each item needs a name of its
  // own.
  if (overwriteMode_ == OverwriteMode::kAsk || overwriteMode_ == OverwriteMode::kUseSuppliedName) {
    const UString displayName = SplitFolderAndName(fullPath).folder + existing.name;
    int32_t answer = 0;
    RINOK(ui_->ConfirmOverwrite(displayName, &existing.modificationTime, &existing.size, item_.path,
                                modificationTime_.Get(), sizeDefined_ ? &size_ : nullptr, &answer,
                                &suppliedName));
    switch (answer) {
    // When the mode is kAsk it stays so: the switch below takes its default branch and deletes the
    // existing entry, and the next conflict asks again.
    case kAnswerYes: break;
    // The answers that change overwriteMode_ hold for later items too, and across archives, until
    // SetPolicies is called again.
    case kAnswerYesToAll: overwriteMode_ = OverwriteMode::kOverwriteAll; break;
    case kAnswerNo: return kOk;
    case kAnswerNoToAll: overwriteMode_ = OverwriteMode::kSkipExisting; return kOk;
    case kAnswerUseSuppliedName: overwriteMode_ = OverwriteMode::kUseSuppliedName; break;
    case kAnswerAutoRename: overwriteMode_ = OverwriteMode::kAutoRename; break;
    case kAnswerCancel: return kAbort;
    default: return kFail;
    }
  } else if (overwriteMode_ == OverwriteMode::kSkipExisting) {
    return kOk;
  }

  switch (overwriteMode_) {
  case OverwriteMode::kUseSuppliedName: {
    // The supplied name goes through the same correction as item paths, so
    // an answer cannot send the file outside the output folder either.
    const std::vector<UString> parts = CorrectItemPathParts(SplitPathParts(suppliedName), false);
    fullPath = outputFolder_ + JoinParts(parts, parts.size());
    break;
  }
  case OverwriteMode::kAutoRename:
  case OverwriteMode::kRenameExisting: {
    UString unique;
    // Both rename modes need a free name. Auto-rename gives it to the new file, while the other
    // mode moves the existing file there and leaves fullPath free for the item.
    if (!MakeUniqueFileName(fullPath, unique)) {
      const HRESULT reported = ui_->ReportError(u"Can not create file with auto name : " + fullPath);
      // Even an accepted report becomes kFail here, so a failed rename ends in an error instead of
      // a skipped item.
      return reported != kOk ? reported : kFail;
    }
    if (overwriteMode_ == OverwriteMode::kAutoRename) {
      fullPath = unique;
    } else if (!platform::MovePath(fullPath, unique)) {
      const HRESULT reported =
          ReportPathError(u"Can not rename existing file : " + unique, fullPath, false);
      return reported != kOk ? reported : kFail;
    }
    break;
  }
  case OverwriteMode::kOverwriteAll: {
    const uint32_t attributes = platform::GetAttributes(fullPath);
    // The existing file is not deleted in this mode but truncated when it is opened. Windows
    // refuses that for a read-only file, so the attribute has to go first.
    if (attributes != platform::kInvalidAttributes && (attributes & platform::kAttrReadOnly) &&
        !(attributes & platform::kAttrDirectory) &&
        !platform::SetAttributes(fullPath, attributes & ~platform::kAttrReadOnly))
      return ReportPathError(kCannotDeleteReadOnly, fullPath, true);
    break;
  }
  default:
    if (existing.IsDirectory() ? !platform::RemoveFolder(fullPath) : !platform::DeleteFileForced(fullPath))
      return ReportPathError(existing.IsDirectory() ? u"Can not delete output folder" : u"Can not delete output file",
                             fullPath, true);
    break;
  }
  decision = Decision::kWrite;
  return kOk;
}

HRESULT CArchiveExtractCallback::OpenItemOutput(uint32_t index, ISequentialOutStream **stream, int32_t askMode) {
  return GuardedCall([&] { return OpenItemOutputImpl(index, stream, askMode); });
}

// Succeeding with a null stream means that the item gets no output: it is a folder, is only
// tested, was skipped, or had an error the user interface accepted. The fields set here describe
// the current item for BeginItemOperation and EndItemOperation, which must follow for the same
// item.
HRESULT CArchiveExtractCallback::OpenItemOutputImpl(uint32_t index, ISequentialOutStream **stream, int32_t askMode) {
  *stream = nullptr;
  outFile_.Release();
  index_ = index;
  item_ = ItemRecord();
  diskFilePath_.clear();
  splitDefined_ = extractMode_ = encrypted_ = attributesDefined_ = sizeDefined_ = fileLengthWasSet_ = false;
  creationTime_ = accessTime_ = modificationTime_ = OptionalTime();

  IInArchive *handler = archive_->handler.get();
  RINOK(archive_->ReadItemRecord(index, item_));
  PropVariant prop;
  // The mere presence of a position marks the item as a piece of a split file, even when the
  // position is 0.
  RINOK(ReadItemProp(handler, index, kpidPosition, PropType::kUInt64, prop));
  if (!prop.IsEmpty()) {
    splitDefined_ = true;
    splitPosition_ = prop.UInt64();
  }
  RINOK(ReadItemBool(handler, index, kpidEncrypted, encrypted_));
  RINOK(archive_->ReadItemSize(index, size_, sizeDefined_));

  if (item_.parts.empty() && item_.isDir) return kOk;
  // The size and the encryption flag are read before this return because the item's announcement
  // and result use them in test mode too. Times and attributes matter only on disk and stay
  // undefined.
  if (askMode != kAskExtract || testMode_) return kOk;

  bool isAnti = false;
  RINOK(ReadItemTimesAndAttributes(isAnti));
  // Paths on disk are built from the corrected parts, while item_.path keeps the archive's
  // spelling for messages and questions.
  const std::vector<UString> parts = CorrectItemPathParts(item_.parts, item_.isDir);
  const UString processedPath = JoinParts(parts, parts.size());

  if (!isAnti) {
    if (!item_.isDir) {
      // The last part is the file's own name, so only the parts before it become folders.
      CreateParentFolders(std::vector<UString>(parts.begin(), parts.end() - 1));
    } else {
      CreateParentFolders(parts);
      FolderTimeRecord record;
      if (writeCreationTime_) record.creation = creationTime_;
      if (writeAccessTime_) record.access = accessTime_;
      if (writeModificationTime_) record.modification = modificationTime_.defined ? modificationTime_ : archiveTime_;
      record.path = outputFolder_ + processedPath;
      // Folder times are only recorded now, because files written into the folder later would
      // change its modification time again. ApplyFolderTimes sets them at the end.
      folderTimes_.push_back(std::move(record));
    }
  }

  UString fullPath = outputFolder_ + processedPath;
  if (item_.isDir) {
    diskFilePath_ = fullPath;
    if (isAnti) platform::RemoveFolder(fullPath);
    return kOk;
  }

  // A piece of a split item expects to find the file that earlier pieces began, so neither the
  // overwrite nor the update policy applies to it.
  if (!splitDefined_) {
    platform::PathInfo existing;
    if (platform::FindFileInfo(fullPath, existing)) {
      Decision decision;
      RINOK(ApplyPolicies(existing, fullPath, decision));
      if (decision == Decision::kSkip) return kOk;
    } else if (updateMode_ == UpdateMode::kUpdateExistingOnly) {
      return kOk;
    }
  }

  // Set only once the policies have let the item through. For a skipped file the path stays empty,
  // which keeps EndItemOperation from deleting the user's existing file after a data error.
  diskFilePath_ = fullPath;
  if (isAnti) return kOk;

  CMyComPtr<COutFileStream> file = MakeObject<COutFileStream>();
  // Pieces must keep the bytes already written by the others, so the file is opened as it is. A
  // whole item starts from an empty file.
  const uint32_t disposition = splitDefined_ ? platform::kOpenAlways : platform::kCreateAlways;
  if (!file->Create(fullPath, disposition)) {
    // Windows refuses to recreate a hidden file when the new attributes do not include hidden. The
    // attribute is cleared and the creation tried once more.
    const uint32_t attributes = platform::GetAttributes(fullPath);
    const bool retried = attributes != platform::kInvalidAttributes && (attributes & platform::kAttrHidden) &&
                         platform::SetAttributes(fullPath, attributes & ~platform::kAttrHidden) &&
                         file->Create(fullPath, disposition);
    if (!retried) return ReportPathError(u"Can not open output file", fullPath, true);
  }
  // A piece is excluded because its size is not the length of the whole file.
  if (preallocate_ && !splitDefined_ && sizeDefined_ && size_ > kPreallocateThreshold) {
    // Reserving the length only helps the file system lay the file out in
    // one piece; when it fails the item is still written, and a real lack of
    // space shows at the write.
    fileLengthWasSet_ = file->SetSize(size_) == kOk;
    // Writing must begin at the first byte, wherever setting the length has left the position.
    if (fileLengthWasSet_) RINOK(file->Seek(0, kSeekSet, nullptr));
  }
  if (splitDefined_) RINOK(file->Seek(static_cast<int64_t>(splitPosition_), kSeekSet, nullptr));
  // outFile_ keeps its own reference so that CloseOutput can finish the file, while Detach hands
  // the other reference to the caller.
  outFile_ = file;
  *stream = static_cast<IOutStream *>(file.Detach());
  return kOk;
}

// In test mode an extract request is announced as a test. extractMode_ is raised only for real
// extraction and later allows EndItemOperation to set the attributes.
HRESULT CArchiveExtractCallback::BeginItemOperation(int32_t askMode, uint64_t itemSize) {
  extractMode_ = false;
  if (askMode == kAskExtract) {
    if (testMode_)
      askMode = kAskTest;
    else
      extractMode_ = true;
  }
  if (!ui_) return kOk;
  return ui_->AnnounceItem(item_.path, item_.isDir, askMode, splitDefined_ ? &splitPosition_ : nullptr, itemSize);
}

// Finishes the file in a fixed order: times, length, then closing, since the first two need the
// open file. Without an open output it does nothing.
HRESULT CArchiveExtractCallback::CloseOutput() {
  if (!outFile_) return kOk;
  const uint64_t *modification = modificationTime_.defined ? &modificationTime_.value : archiveTime_.Get();
  outFile_->SetTimes(writeCreationTime_ ? creationTime_.Get() : nullptr, writeAccessTime_ ? accessTime_.Get() : nullptr,
                     writeModificationTime_ ? modification : nullptr);
  HRESULT result = kOk;
  const uint64_t written = outFile_->ProcessedSize();
  // Cuts off the unused rest of a reservation: with 10000 bytes reserved and 6000 written, the
  // file is shortened to 6000.
  if (fileLengthWasSet_ && sizeDefined_ && size_ > written && outFile_->SetSize(written) != kOk)
    result = ReportPathError(u"Can not set length for output file", item_.path, true);
  // From here on size_ is what was really written, and EndItemOperation adds that to the total
  // instead of the size the archive declared.
  size_ = written;
  sizeDefined_ = true;
  // On failure outFile_ stays set, so DiscardUnfinishedOutput still finds the file and deletes it
  // unless it is a split piece.
  if (!outFile_->Close()) return platform::LastErrorResult();
  outFile_.Release();
  return result;
}

HRESULT CArchiveExtractCallback::EndItemOperation(int32_t operationResult) {
  return GuardedCall([&]() -> HRESULT {
    // The output has to be closed before the steps below set attributes on the file or delete it
    // by its path.
    RINOK(CloseOutput());
    if (!sizeDefined_) RINOK(archive_->ReadItemSize(index_, size_, sizeDefined_));
    if (sizeDefined_) unpackSize_ += size_;
    if (item_.isDir)
      ++numFolders_;
    else
      ++numFiles_;
    if (extractMode_ && attributesDefined_) platform::SetAttributesFromArchive(diskFilePath_, attributes_);
    // A CRC failure of an encrypted item almost always means a wrong
    // password: its bytes are garbage, not a damaged copy worth keeping.
    const bool garbage = operationResult == kOpDataError || operationResult == kOpWrongPassword ||
                         (operationResult == kOpCrcError && encrypted_);
    // An unencrypted item with a CRC error is not garbage in this sense, so its file stays on
    // disk.
    if (garbage && !diskFilePath_.empty()) platform::DeleteFileForced(diskFilePath_);
    return ui_ ? ui_->ReportItemResult(operationResult, encrypted_) : kOk;
  });
}

HRESULT CArchiveExtractCallback::ReportItemEvent(uint32_t indexKind, uint32_t index, int32_t operationResult) {
  return GuardedCall([&]() -> HRESULT {
    if (!ui2_) return kOk;
    UString name;
    bool encrypted = false;
    // The index 0xFFFFFFFF stands for no item. It, and any index of another kind, is shown as a
    // number, so 5 becomes #5.
    if (indexKind == kEventIndexItem && index != 0xFFFFFFFF) {
      RINOK(archive_->ReadItemPath(index, name));
      RINOK(ReadItemBool(archive_->handler.get(), index, kpidEncrypted, encrypted));
    } else {
      const std::string number = std::to_string(index);
      name = u"#" + UString(number.begin(), number.end());
    }
    return ui2_->ReportUnextractedItem(operationResult, encrypted, name);
  });
}

// Queries the user interface once and keeps the answer until the next BeginExtraction. The pointer
// handed out is borrowed from passwordProvider_, so callers must not release it.
HRESULT CArchiveExtractCallback::PasswordProvider(ICryptoGetTextPassword *&provider) {
  provider = nullptr;
  if (!passwordProvider_) {
    if (!ui_) return kNoInterface;
    const HRESULT result = ui_.QueryInterface(passwordProvider_);
    if (result != kOk) return result;
  }
  provider = passwordProvider_.get();
  return kOk;
}

HRESULT CArchiveExtractCallback::CryptoGetTextPassword(int32_t attempt, UString *password) {
  return GuardedCall([&]() -> HRESULT {
    ICryptoGetTextPassword *provider;
    RINOK(PasswordProvider(provider));
    return provider->CryptoGetTextPassword(attempt, password);
  });
}

HRESULT CArchiveExtractCallback::NotifyPasswordRetry() {
  return GuardedCall([&]() -> HRESULT {
    ICryptoGetTextPassword *provider;
    RINOK(PasswordProvider(provider));
    return provider->NotifyPasswordRetry();
  });
}

// A plain bool cannot carry an error, so a missing provider and an exception both answer true.
bool CArchiveExtractCallback::IsPasswordDefined() {
  try {
    ICryptoGetTextPassword *provider;
    return PasswordProvider(provider) != kOk || provider->IsPasswordDefined();
  } catch (...) {
    return true;
  }
}

bool CArchiveExtractCallback::GetPasswordFlag() {
  try {
    ICryptoGetTextPassword *provider;
    return PasswordProvider(provider) != kOk || provider->GetPasswordFlag();
  } catch (...) {
    return true;
  }
}

// Goes by the number of separators in each path: C:\out\a\b has three and is handled before
// C:\out\a with two. Results of setting the times are ignored, so one failing folder does not stop
// the rest.
void CArchiveExtractCallback::ApplyFolderTimes() {
  std::vector<std::pair<size_t, size_t>> order;  // (depth, record index)
  for (size_t i = 0; i < folderTimes_.size(); ++i) {
    const UString &path = folderTimes_[i].path;
    order.emplace_back(static_cast<size_t>(std::count_if(path.begin(), path.end(), IsPathSeparator)), i);
  }
  // Deepest first; equal depths in the order the folders came.
  std::sort(order.begin(), order.end(),
            [](const auto &a, const auto &b) { return a.first != b.first ? a.first > b.first : a.second < b.second; });
  for (const auto &entry : order) {
    const FolderTimeRecord &record = folderTimes_[entry.second];
    platform::SetFolderTimes(record.path, record.creation.Get(), record.access.Get(), record.modification.Get());
  }
  folderTimes_.clear();
}

// The unfinished file goes first, because deleting it changes its folder's modification time and
// would undo a time already applied.
void CArchiveExtractCallback::EndExtraction() {
  DiscardUnfinishedOutput();
  ApplyFolderTimes();
}

// An output file still open here belongs to an item whose data stopped
// coming (a full disk, a read error, a break): what it holds is a cut-off
// start which, closed normally, would carry the item's times and look
// complete. A piece of a split item is left alone, as the other pieces are
// in the same file.
void CArchiveExtractCallback::DiscardUnfinishedOutput() {
  // After an item that ended normally CloseOutput has released the file, so nothing is deleted.
  if (!outFile_) return;
  // Closes the stream directly and not through CloseOutput, so the item's times are not written,
  // and the file is closed before it is deleted.
  outFile_->Close();
  outFile_.Release();
  if (!splitDefined_ && !diskFilePath_.empty()) platform::DeleteFileForced(diskFilePath_);
}

} // namespace selvane
