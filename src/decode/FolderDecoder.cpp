// Decoding one folder: graph, coders, their settings, packed streams, run.
#include "decode/FolderDecoder.h"

#include <vector>

#include "archive/LimitedStreams.h"
#include "codecs/CodecTable.h"
#include "codecs/CoderFaces.h"
#include "decode/DecProgress.h"
#include "decode/LockedSequentialInStreamMT.h"

namespace selvane::NArchive::N7z {

namespace {

// Decode turns down a folder with more coders than this before its graph is mapped. As every coder
// but the main one gets its own thread, the limit also bounds the threads of one run at 31 beside
// the caller's.
constexpr size_t kMaxCoders = 32;

// The folder's graph as its record describes it; false when the stored
// record cannot be rebuilt or disagrees with the table's ranges.
bool BuildGraph(const FolderTable &folders, uint32_t folderIndex, FolderRecord &record, CoderGraphWithIds &graph) {
  try {
    record = folders.ParseFolderRecord(folderIndex);
  } catch (const std::bad_alloc &) {
    // Lack of memory says nothing about the folder, so it goes on to the caller instead of
    // becoming the "not supported" answer below.
    throw;
  } catch (...) {
    // The record was checked when the database was read; what fails here
    // is treated as a feature this decoder lacks.
    return false;
  }
  // Each count is the difference of two neighbouring table entries: with first coders 0, 2, 5,
  // folder 1 has 5 - 2 = 3. The index must be below the number of folders, which Decode checks
  // first.
  const uint32_t numCoders = folders.folderFirstCoder[folderIndex + 1] - folders.folderFirstCoder[folderIndex];
  const uint32_t numPacks = folders.folderFirstPackStream[folderIndex + 1] - folders.folderFirstPackStream[folderIndex];
  // Later steps index the table's sizes by the record's coder and packed stream numbers, so both
  // counts must agree or they would run into the next folder's entries.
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
  // Shifts and masks give the low byte first on any machine: 0x20AC becomes AC 20. A surrogate
  // pair is simply two units, four bytes.
  for (const char16_t c : password) {
    bytes.push_back(static_cast<uint8_t>(c & 0xFF));
    bytes.push_back(static_cast<uint8_t>(c >> 8));
  }
  return bytes;
}

} // namespace

// What both phases need to know of the folder.
struct FolderDecoder::FolderPlan {
  FolderRecord record;
  CoderGraphWithIds graph;
  uint32_t firstPack = 0;
  // Points into the request's folder table, which must stay unchanged while the plan is used.
  const uint64_t *coderSizes = nullptr;  // the folder's coders' unpack sizes
  // In the order of the graph's packed streams. Filled before ConfigureCoders, which passes on the
  // addresses of its elements.
  std::vector<uint64_t> packSizes;
  bool fullUnpack = true;
};

namespace {

// Second phase: one size-limited stream per packed stream of the folder. A
// single stream reads the archive stream directly; several share it through
// one lock, each from its own position.
HRESULT OpenPackStreams(const FolderDecodeRequest &request, const std::vector<uint64_t> &packSizes,
                        uint32_t firstPack, std::vector<CMyComPtr<CLimitedSequentialInStream>> &packStreams) {
  IInStream *const archiveStream = request.archiveStream;
  const uint64_t mainDataStart = request.mainDataStart;
  const CMyComPtr<CLockedInStream> locked = MakeObject<CLockedInStream>();
  const auto packStart = [&](size_t j, int64_t &start) {
    const uint64_t position = mainDataStart + request.folders->packPositions[firstPack + j];
    // The unsigned sum wraps on overflow and then is smaller than its first term: 32 + (2^64 - 16)
    // gives 16. The upper bound is there because Seek takes a signed position.
    if (position < mainDataStart || position > static_cast<uint64_t>(INT64_MAX)) return false;
    start = static_cast<int64_t>(position);
    return true;
  };
  // The archive stream is moved before the shared stream is told that same position, so the two
  // agree from the first read on.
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
    // The limit ends the coder's input at its own packed stream; without it, reading would run on
    // into whatever follows in the archive.
    limited->Init(source.get(), packSizes[j]);
    packStreams.push_back(limited);
  }
  return kOk;
}

} // namespace

HRESULT FolderDecoder::PrepareMixer(const CoderGraphWithIds &graph) {
  // A match keeps only the coders and their connections. Properties, password and sizes belong to
  // the folder, so ConfigureCoders sets them again for each one.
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
    // A coder with one input must come with the simple interface, one with several inputs with the
    // multi-stream one and exactly as many inputs as the record gives: a 4-input coder does not
    // fit a record that says 2.
    const bool fits = numStreams == 1 ? static_cast<bool>(created.coder)
                                      : created.coder2 && created.numStreams == numStreams;
    if (!fits) return kNotImpl;
    RINOK(mixer_->AppendCoder(created));
  }
  // Remembered only now that every coder has been appended; after any earlier return the next
  // folder builds a new mixer.
  rememberedGraph_ = graph;
  remembered_ = true;
  return kOk;
}

HRESULT FolderDecoder::ConfigureCoders(const FolderDecodeRequest &request, const FolderPlan &plan,
                                       PasswordState &passwordState, const ExtractionSettings &settings) {
  const CoderGraphWithIds &graph = plan.graph;
  NCoderMixer2::CMixerMT &mixer = *mixer_;
  bool threadSettingsTaken = false;
  for (uint32_t i = 0; i < graph.coders.size(); ++i) {
    NCoderMixer2::CCoder &coder = mixer.CoderAt(i);
    const CoderFaces faces = QueryCoderFaces(coder.GetUnknown());

    // Only the first coder that takes thread or memory settings gets them.
    if (!threadSettingsTaken) {
      // The flag is tested once for both settings, so a coder that takes threads and a memory
      // limit gets both. A coder that takes only the limit also uses up the turn.
      if (request.mtMode && faces.setCoderMt) {
        threadSettingsTaken = true;
        RINOK(faces.setCoderMt->SetCoderThreads(settings.numThreads));
      }
      if (faces.setMemLimit) {
        threadSettingsTaken = true;
        RINOK(faces.setMemLimit->SetMemLimit(settings.memLimit));
      }
    }

    if (faces.setDecoderProperties) {
      const std::vector<uint8_t> &props = plan.record.coders[i].props;
      const HRESULT hr =
          faces.setDecoderProperties->SetDecoderProperties2(props.data(), static_cast<uint32_t>(props.size()));
      // Properties the coder refuses count as an unsupported feature, which ExtractItems reports
      // on the items; the plain invalid-argument code would end the whole extraction.
      RINOK(hr == kInvalidArg ? kNotImpl : hr);
    }

    if (faces.setPassword) {
      // Set before the provider is looked for, so the caller learns of the encryption even when no
      // password can be asked for.
      passwordState.encrypted = true;
      if (!request.passwordProvider) return kNotImpl;
      UString text;
      RINOK(request.passwordProvider->CryptoGetTextPassword(request.attempt, &text));
      passwordState.passwordDefined = true;
      passwordState.password = text;
      const std::vector<uint8_t> bytes = PasswordBytes(passwordState.password);
      RINOK(faces.setPassword->CryptoSetPassword(bytes.data(), static_cast<uint32_t>(bytes.size())));
    }

    bool finish = false;
    if (faces.setFinishMode) {
      // A partial decode stops inside the coder's data by design, so finish mode is asked for only
      // when the whole folder is unpacked.
      finish = plan.fullUnpack;
      RINOK(faces.setFinishMode->SetFinishMode(finish ? 1 : 0));
    }

    const uint32_t numStreams = graph.coders[i].numStreams;
    std::vector<const uint64_t *> packSizePointers(numStreams);
    for (uint32_t k = 0; k < numStreams; ++k) {
      const uint32_t s = graph.firstStreamOfCoder[i] + k;
      const int bond = graph.FindBondForInStream(s);
      // A bound input is as long as the unpacked output of the coder feeding it; an unbound one
      // must be a packed stream and takes that stream's size. If coder 1 feeds coder 0, the input
      // size of coder 0 is coderSizes[1].
      if (bond >= 0) {
        packSizePointers[k] = &plan.coderSizes[graph.bonds[bond].fromCoder];
        continue;
      }
      const int pack = graph.FindPackStream(s);
      if (pack < 0) return kNotImpl;
      packSizePointers[k] = &plan.packSizes[pack];
    }
    // Only the output coder is shortened. When 300 bytes of a 1000-byte folder are wanted, it is
    // told 300, while the coders feeding it keep their full sizes.
    const uint64_t *coderUnpackSize =
        (i == graph.outCoder && request.unpackSize) ? request.unpackSize : &plan.coderSizes[i];
    mixer.SetCoderSizes(i, coderUnpackSize, packSizePointers.data(), finish);
  }
  return kOk;
}

HRESULT FolderDecoder::Decode(const FolderDecodeRequest &request, PasswordState &passwordState,
                              const ExtractionSettings &settings, bool &dataAfterEnd) {
  dataAfterEnd = false;
  const FolderTable &folders = *request.folders;
  const uint32_t folderIndex = request.folderIndex;
  if (folderIndex >= folders.numFolders) return kInvalidArg;

  FolderPlan plan;
  CoderGraphWithIds &graph = plan.graph;
  if (!BuildGraph(folders, folderIndex, plan.record, graph)) return kNotImpl;
  if (graph.coders.size() > kMaxCoders) return kNotImpl;
  // Must succeed before ConfigureCoders looks up streams and bonds in the graph.
  if (!graph.CheckAndMap()) return kNotImpl;

  plan.firstPack = folders.folderFirstPackStream[folderIndex];
  plan.coderSizes = folders.coderUnpackSizes.data() + folders.folderFirstCoder[folderIndex];
  const uint64_t folderSize = plan.coderSizes[graph.outCoder];
  if (request.unpackSize && *request.unpackSize > folderSize) return kFail;
  // A requested size equal to the folder's counts as a full unpack: 1000 of 1000 still gets finish
  // mode, 999 does not.
  plan.fullUnpack = !request.unpackSize || *request.unpackSize == folderSize;

  RINOK(PrepareMixer(graph));
  NCoderMixer2::CMixerMT &mixer = *mixer_;
  // A kept mixer has binders used by the previous folder, so they are reset before every run, new
  // mixer or not.
  mixer.ResetBinders();

  plan.packSizes.resize(graph.packStreams.size());
  for (size_t j = 0; j < plan.packSizes.size(); ++j)
    plan.packSizes[j] = folders.PackStreamSize(plan.firstPack + static_cast<uint32_t>(j));

  RINOK(ConfigureCoders(request, plan, passwordState, settings));

  // Checked after the coders are configured, so the password state is already filled in when this
  // fails.
  if (!request.outStream) return kFail;
  // A full unpack runs the coder below the top filters on this thread; a
  // partial one runs the output coder here, which decides where to stop.
  mixer.ChooseMainCoder(!plan.fullUnpack);

  // Holds the references that keep the limited streams alive during the run; the array built from
  // it has plain pointers only.
  std::vector<CMyComPtr<CLimitedSequentialInStream>> packStreams;
  RINOK(OpenPackStreams(request, plan.packSizes, plan.firstPack, packStreams));
  std::vector<ISequentialInStream *> packStreamPointers;
  for (const CMyComPtr<CLimitedSequentialInStream> &stream : packStreams) packStreamPointers.push_back(stream.get());

  CMyComPtr<ICompressProgressInfo> runProgress(request.progress);
  if (request.progress && !mixer.PackSizesExactForCoder(mixer.MainCoderIndex()))
    runProgress = MakeObject<CDecProgress>(request.progress).get();

  ISequentialOutStream *const outStreams[1] = {request.outStream};
  return mixer.Run(packStreamPointers.data(), outStreams, runProgress.get(), dataAfterEnd);
}

} // namespace selvane::NArchive::N7z
