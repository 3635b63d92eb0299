// Runs of items per folder, one decode per run, password retries, and the
// outcome of each run as item results.
#include "decode/FolderExtraction.h"

#include <numeric>
#include <vector>

#include "archive/7z/ContainerFormat.h"
#include "decode/FolderDecoder.h"
#include "decode/FolderOutStream.h"
#include "decode/LocalProgress.h"
#include "decode/WriteBehindStream.h"

namespace selvane::NArchive::N7z {

namespace {

constexpr int32_t kPasswordAttempts = 3;

// One run: items from `firstIndex` up to the last requested one, of which
// `numRequested` (from the current request position on) are requested.
struct Run {
  uint32_t folder = kNoFolder;
  uint32_t firstIndex = 0;
  uint32_t numRequested = 1;
  uint64_t packSize = 0;
  uint64_t unpackSize = 0;
};

// The largest file index of each folder. Items without data may lie between
// the items of a folder; a run takes them in, so they are not reported once
// alone and again when the folder is decoded from its start.
std::vector<uint32_t> LastFileOfFolders(const ArchiveDatabase &db) {
  std::vector<uint32_t> last(db.numFolders, 0);
  for (uint32_t i = 0; i < db.NumFiles(); ++i)
    if (db.fileFolder[i] != kNoFolder) last[db.fileFolder[i]] = i;
  return last;
}

uint64_t ReportedTotal(const ArchiveDatabase &db, const std::vector<uint32_t> &requests) {
  uint64_t total = 0;
  uint32_t lastFolder = kNoFolder;
  uint32_t next = 0;
  for (const uint32_t index : requests) {
    const uint32_t folder = db.fileFolder[index];
    if (folder == kNoFolder) continue;
    if (folder != lastFolder || index < next) next = db.folderFirstFile[folder];
    for (uint32_t k = next; k <= index; ++k) total += db.files[k].size;
    next = index + 1;
    lastFolder = folder;
  }
  return total;
}

Run MakeRun(const ArchiveDatabase &db, const std::vector<uint32_t> &lastFile, const std::vector<uint32_t> &requests,
            size_t position) {
  Run run;
  const uint32_t index = requests[position];
  run.folder = db.fileFolder[index];
  run.firstIndex = index;
  if (run.folder == kNoFolder) return run;

  run.firstIndex = db.folderFirstFile[run.folder];
  uint32_t last = index;
  size_t k = position + 1;
  for (; k < requests.size(); ++k) {
    const uint32_t next = requests[k];
    const uint32_t folder = db.fileFolder[next];
    const bool inFolder = folder == run.folder || (folder == kNoFolder && next < lastFile[run.folder]);
    if (!inFolder || next <= last) break;
    last = next;
  }
  run.numRequested = static_cast<uint32_t>(k - position);
  run.packSize = db.FolderPackSize(run.folder);
  for (uint32_t f = run.firstIndex; f <= last; ++f) run.unpackSize += db.files[f].size;
  return run;
}

} // namespace

HRESULT ExtractItems(IInStream *archiveStream, const ArchiveDatabase &db, const uint32_t *indices, uint32_t count,
                     int32_t testMode, IArchiveExtractCallback *callback, const ExtractionSettings &settings,
                     PasswordState &passwordState) {
  std::vector<uint32_t> requests;
  if (count == 0xFFFFFFFF) {
    requests.resize(db.NumFiles());
    std::iota(requests.begin(), requests.end(), 0u);
  } else {
    requests.assign(indices, indices + count);
  }
  if (requests.empty()) return kOk;
  if (!callback) return kInvalidArg;
  for (const uint32_t index : requests)
    if (index >= db.NumFiles()) return kInvalidArg;

  RINOK(callback->ReportTotal(ReportedTotal(db, requests)));

  const std::vector<uint32_t> lastFile = LastFileOfFolders(db);
  const CMyComPtr<CLocalProgress> progress = MakeObject<CLocalProgress>();
  progress->Init(callback, false);
  FolderDecoder decoder;
  const CMyComPtr<CFolderOutStream> folderOut =
      MakeObject<CFolderOutStream>(db, callback, testMode != 0, settings.checkCrc);
  // With a second processor the items' files and checks take their time
  // there, beside the decoding.
  const CMyComPtr<WriteBehindStream> output = MakeObject<WriteBehindStream>(folderOut.get(), progress.get());
  if (settings.numThreads > 1) output->Start();
  CMyComPtr<IArchiveExtractCallbackMessage> message;
  callback->QueryInterface(IArchiveExtractCallbackMessage::kIid, reinterpret_cast<void **>(message.ReceiveOut()));

  for (size_t i = 0;;) {
    RINOK(progress->SetCur());
    if (i >= requests.size()) return kOk;
    const Run run = MakeRun(db, lastFile, requests, i);
    RINOK(folderOut->Init(run.firstIndex, requests.data() + i, run.numRequested));
    i += run.numRequested;

    if (!folderOut->WasWritingFinished()) {
      CMyComPtr<ICryptoGetTextPassword> provider;
      callback->QueryInterface(ICryptoGetTextPassword::kIid, reinterpret_cast<void **>(provider.ReceiveOut()));
      passwordState = PasswordState();
      bool dataAfterEnd = false;
      HRESULT result = kOk;
      FolderDecodeRequest request;
      request.archiveStream = archiveStream;
      request.mainDataStart = db.mainDataStart;
      request.folders = &db;
      request.folderIndex = run.folder;
      request.unpackSize = &run.unpackSize;
      request.outStream = output.get();
      request.progress = output.get();
      request.passwordProvider = provider.get();
      request.mtMode = true;
      try {
        for (int32_t attempt = kPasswordAttempts;; --attempt) {
          request.attempt = attempt;
          result = decoder.Decode(request, passwordState, settings, dataAfterEnd);
          const HRESULT written = output->Drain();
          if (written == kOutputCut) {
            // Every requested item was complete before the decoder learned
            // it: what it found after them does not count, as it would not
            // have been read.
            result = kOk;
            dataAfterEnd = false;
          } else if (written != kOk) {
            result = written;
          }
          // Another password can only help while the items are untouched:
          // the folder output cannot restart an item it has begun.
          if (result != kFalse || attempt == 1 || dataAfterEnd || !passwordState.encrypted ||
              folderOut->BytesReceived())
            break;
          if (!callback->IsCurrentItemEncrypted() && !(provider && provider->IsPasswordDefined())) break;
          static_cast<void>(callback->NotifyPasswordRetry());
        }
      } catch (...) {
        static_cast<void>(output->Drain());
        RINOK(folderOut->FlushCorrupted(kOpDataError));
        return kFail;
      }

      if (result == kFalse || result == kNotImpl || dataAfterEnd) {
        const bool finished = folderOut->WasWritingFinished();
        int32_t operationResult = kOpDataError;
        if (result == kNotImpl)
          operationResult = kOpUnsupportedMethod;
        else if (result != kFalse && finished && dataAfterEnd)
          operationResult = kOpDataAfterEnd;
        RINOK(folderOut->FlushCorrupted(operationResult));
        if (finished && message) RINOK(message->ReportItemEvent(kEventIndexFolder, run.folder, operationResult));
      } else if (result != kOk) {
        return result;
      } else {
        // Items the decoder did not fill: their data is missing.
        RINOK(folderOut->FlushCorrupted(kOpDataError));
      }
    }
    progress->outSize += run.unpackSize;
    progress->inSize += run.packSize;
  }
}

} // namespace selvane::NArchive::N7z
