// Decoding one folder: graph, coders, their settings, packed streams, run.
#include "decode/FolderDecoder.h"

#include <vector>

#include "archive/LimitedStreams.h"
#include "codecs/CodecTable.h"
#include "decode/DecProgress.h"
#include "decode/LockedSequentialInStreamMT.h"

namespace selvane::NArchive::N7z {

namespace {

constexpr size_t kMaxCoders = 32;

// The folder's graph as its record describes it; false when the stored
// record cannot be rebuilt or disagrees with the table's ranges.
bool BuildGraph(const FolderTable &folders, uint32_t folderIndex, FolderRecord &record, CoderGraphWithIds &graph) {
  try {
    record = folders.ParseFolderRecord(folderIndex);
  } catch (const std::bad_alloc &) {
    throw;
  } catch (...) {
    // The record was checked when the database was read; what fails here
    // is treated as a feature this decoder lacks.
    return false;
  }
  const uint32_t numCoders = folders.folderFirstCoder[folderIndex + 1] - folders.folderFirstCoder[folderIndex];
  const uint32_t numPacks = folders.folderFirstPackStream[folderIndex + 1] - folders.folderFirstPackStream[folderIndex];
  if (record.coders.size() != numCoders || record.packStreams.size() != numPacks) return false;
  for (const CoderInfo &coder : record.coders) {
    graph.coders.push_back({coder.numInStreams});
    graph.methodIds.push_back(coder.methodId);
  }
  for (const Bond &bond : record.bonds) graph.bonds.push_back({bond.inIndex, bond.outIndex});
  graph.packStreams = record.packStreams;
  graph.outCoder = folders.folderOutputCoder[folderIndex];
  return true;
}

// The password as the coders take it: UTF-16LE without a terminator.
std::vector<uint8_t> PasswordBytes(const UString &password) {
  std::vector<uint8_t> bytes;
  bytes.reserve(password.size() * 2);
  for (const char16_t c : password) {
    bytes.push_back(static_cast<uint8_t>(c & 0xFF));
    bytes.push_back(static_cast<uint8_t>(c >> 8));
  }
  return bytes;
}

} // namespace

HRESULT FolderDecoder::PrepareMixer(const CoderGraphWithIds &graph) {
  if (remembered_ && rememberedGraph_ == graph) return kOk;
  // A failure below must not leave a half-built mixer behind a remembered graph.
  remembered_ = false;
  mixer_.Release();
  mixer_ = MakeObject<NCoderMixer2::CMixerMT>();
  RINOK(mixer_->SetGraph(graph));
  for (size_t i = 0; i < graph.coders.size(); ++i) {
    MethodCoder created;
    RINOK(CreateMethodCoder(graph.methodIds[i], false, created));
    const uint32_t numStreams = graph.coders[i].numStreams;
    const bool fits = numStreams == 1 ? static_cast<bool>(created.coder)
                                      : created.coder2 && created.numStreams == numStreams;
    if (!fits) return kNotImpl;
    RINOK(mixer_->AppendCoder(created));
  }
  rememberedGraph_ = graph;
  remembered_ = true;
  return kOk;
}

HRESULT FolderDecoder::Decode(IInStream *archiveStream, uint64_t mainDataStart, const FolderTable &folders,
                              uint32_t folderIndex, const uint64_t *unpackSize, int32_t attempt,
                              ISequentialOutStream *outStream, ICompressProgressInfo *progress, bool &dataAfterEnd,
                              ICryptoGetTextPassword *passwordProvider, bool &encrypted, bool &passwordDefined,
                              UString &password, bool mtMode, uint32_t numThreads, uint64_t memLimit) {
  dataAfterEnd = false;
  if (folderIndex >= folders.numFolders) return kInvalidArg;

  FolderRecord record;
  CoderGraphWithIds graph;
  if (!BuildGraph(folders, folderIndex, record, graph)) return kNotImpl;
  if (graph.coders.size() > kMaxCoders) return kNotImpl;
  if (!graph.CheckAndMap()) return kNotImpl;

  const uint32_t firstCoder = folders.folderFirstCoder[folderIndex];
  const uint32_t firstPack = folders.folderFirstPackStream[folderIndex];
  const uint64_t *const coderSizes = folders.coderUnpackSizes.data() + firstCoder;
  const uint64_t folderSize = coderSizes[graph.outCoder];
  if (unpackSize && *unpackSize > folderSize) return kFail;
  const bool fullUnpack = !unpackSize || *unpackSize == folderSize;

  RINOK(PrepareMixer(graph));
  NCoderMixer2::CMixerMT &mixer = *mixer_;
  mixer.ResetBinders();

  std::vector<uint64_t> packSizes(graph.packStreams.size());
  for (size_t j = 0; j < packSizes.size(); ++j) packSizes[j] = folders.PackStreamSize(firstPack + static_cast<uint32_t>(j));

  bool threadSettingsTaken = false;
  for (uint32_t i = 0; i < graph.coders.size(); ++i) {
    NCoderMixer2::CCoder &coder = mixer.CoderAt(i);

    // Only the first coder that takes thread or memory settings gets them.
    if (!threadSettingsTaken) {
      if (mtMode) {
        CMyComPtr<ICompressSetCoderMt> setCoderMt;
        coder.QueryInterface(setCoderMt);
        if (setCoderMt) {
          threadSettingsTaken = true;
          RINOK(setCoderMt->SetCoderThreads(numThreads));
        }
      }
      CMyComPtr<ICompressSetMemLimit> setMemLimit;
      coder.QueryInterface(setMemLimit);
      if (setMemLimit) {
        threadSettingsTaken = true;
        RINOK(setMemLimit->SetMemLimit(memLimit));
      }
    }

    CMyComPtr<ICompressSetDecoderProperties2> setProps;
    coder.QueryInterface(setProps);
    if (setProps) {
      const std::vector<uint8_t> &props = record.coders[i].props;
      const HRESULT hr = setProps->SetDecoderProperties2(props.data(), static_cast<uint32_t>(props.size()));
      RINOK(hr == kInvalidArg ? kNotImpl : hr);
    }

    CMyComPtr<ICryptoSetPassword> setPassword;
    coder.QueryInterface(setPassword);
    if (setPassword) {
      encrypted = true;
      if (!passwordProvider) return kNotImpl;
      UString text;
      RINOK(passwordProvider->CryptoGetTextPassword(attempt, &text));
      passwordDefined = true;
      password = text;
      const std::vector<uint8_t> bytes = PasswordBytes(password);
      RINOK(setPassword->CryptoSetPassword(bytes.data(), static_cast<uint32_t>(bytes.size())));
    }

    bool finish = false;
    CMyComPtr<ICompressSetFinishMode> setFinishMode;
    coder.QueryInterface(setFinishMode);
    if (setFinishMode) {
      finish = fullUnpack;
      RINOK(setFinishMode->SetFinishMode(finish ? 1 : 0));
    }

    const uint32_t numStreams = graph.coders[i].numStreams;
    std::vector<const uint64_t *> packSizePointers(numStreams);
    for (uint32_t k = 0; k < numStreams; ++k) {
      const uint32_t s = graph.firstStreamOfCoder[i] + k;
      const int bond = graph.FindBondForInStream(s);
      if (bond >= 0) {
        packSizePointers[k] = &coderSizes[graph.bonds[bond].fromCoder];
        continue;
      }
      const int pack = graph.FindPackStream(s);
      if (pack < 0) return kNotImpl;
      packSizePointers[k] = &packSizes[pack];
    }
    const uint64_t *coderUnpackSize = (i == graph.outCoder && unpackSize) ? unpackSize : &coderSizes[i];
    mixer.SetCoderSizes(i, coderUnpackSize, packSizePointers.data(), finish);
  }

  if (!outStream) return kFail;
  // A full unpack runs the coder below the top filters on this thread; a
  // partial one runs the output coder here, which decides where to stop.
  mixer.ChooseMainCoder(!fullUnpack);

  std::vector<CMyComPtr<CLimitedSequentialInStream>> packStreams;
  std::vector<ISequentialInStream *> packStreamPointers;
  const CMyComPtr<CLockedInStream> locked = MakeObject<CLockedInStream>();
  const auto packStart = [&](size_t j, int64_t &start) {
    const uint64_t position = mainDataStart + folders.packPositions[firstPack + j];
    if (position < mainDataStart || position > static_cast<uint64_t>(INT64_MAX)) return false;
    start = static_cast<int64_t>(position);
    return true;
  };
  if (packSizes.size() > 1) {
    int64_t start = 0;
    if (!packStart(0, start)) return kFalse;
    RINOK(archiveStream->Seek(start, kSeekSet, nullptr));
    locked->Init(archiveStream, static_cast<uint64_t>(start));
  }
  for (size_t j = 0; j < packSizes.size(); ++j) {
    int64_t start = 0;
    if (!packStart(j, start)) return kFalse;
    CMyComPtr<ISequentialInStream> source;
    if (packSizes.size() == 1) {
      RINOK(archiveStream->Seek(start, kSeekSet, nullptr));
      source = archiveStream;
    } else {
      const CMyComPtr<CLockedSequentialInStreamMT> shared = MakeObject<CLockedSequentialInStreamMT>();
      shared->Init(locked.get(), static_cast<uint64_t>(start));
      source = shared.get();
    }
    const CMyComPtr<CLimitedSequentialInStream> limited = MakeObject<CLimitedSequentialInStream>();
    limited->Init(source.get(), packSizes[j]);
    packStreams.push_back(limited);
    packStreamPointers.push_back(limited.get());
  }

  CMyComPtr<ICompressProgressInfo> runProgress(progress);
  if (progress && !mixer.PackSizesExactForCoder(mixer.MainCoderIndex()))
    runProgress = MakeObject<CDecProgress>(progress).get();

  ISequentialOutStream *const outStreams[1] = {outStream};
  return mixer.Run(packStreamPointers.data(), outStreams, runProgress.get(), dataAfterEnd);
}

} // namespace selvane::NArchive::N7z
