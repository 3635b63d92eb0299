// The folder decoder: turns one folder of a folder table into its unpacked
// bytes. It builds the folder's coder graph, creates the coders through the
// method registry (or keeps those of the previous folder when the graph and
// the methods are the same), hands every coder its properties, finish mode,
// password and thread settings, opens the packed streams on the archive
// stream and runs the mixer. The item extraction keeps one per call; the
// archive reader uses one per header.
#pragma once
#include <cstdint>

#include "archive/7z/FolderTable.h"
#include "codecs/CodecInterfaces.h"
#include "decode/CoderGraph.h"
#include "decode/CoderMixerMT.h"

namespace selvane::NArchive::N7z {

// The handler's settings that extraction passes to the folder decoder.
struct ExtractionSettings {
  uint32_t numThreads = 1;
  uint64_t memLimit = 0;
  bool checkCrc = true;
};

// What the folder decoder learned about passwords.
struct PasswordState {
  bool encrypted = false;
  bool passwordDefined = false;
  UString password;
};

// One folder to decode and where its bytes go.
struct FolderDecodeRequest {
  IInStream *archiveStream = nullptr;
  // The absolute position the table's packed-stream positions count from.
  uint64_t mainDataStart = 0;
  const FolderTable *folders = nullptr;
  uint32_t folderIndex = 0;
  // Null means the whole folder; a smaller size stops the output coder there.
  const uint64_t *unpackSize = nullptr;
  ISequentialOutStream *outStream = nullptr;
  ICompressProgressInfo *progress = nullptr;
  // Asked when a coder needs a password; `attempt` goes to it unchanged.
  ICryptoGetTextPassword *passwordProvider = nullptr;
  int32_t attempt = 0;
  // Whether a coder that can use threads gets the settings' thread count.
  bool mtMode = false;
};

class FolderDecoder {
public:
  // `passwordState` is updated whenever a coder needs a password, whatever
  // the result. Results: S_FALSE bad data; E_NOTIMPL a method, graph or
  // feature the decoder lacks, or a password is needed and there is no
  // provider; E_FAIL no output stream or a requested size beyond the folder;
  // otherwise the run's combined result. `dataAfterEnd` is set when a coder
  // in finish mode left packed bytes unread.
  HRESULT Decode(const FolderDecodeRequest &request, PasswordState &passwordState, const ExtractionSettings &settings,
                 bool &dataAfterEnd);

private:
  struct FolderPlan;

  // Creates a new mixer and its coders unless the remembered graph matches.
  HRESULT PrepareMixer(const CoderGraphWithIds &graph);
  // First phase: every coder's thread settings, properties, password, finish
  // mode and sizes.
  HRESULT ConfigureCoders(const FolderDecodeRequest &request, const FolderPlan &plan, PasswordState &passwordState,
                          const ExtractionSettings &settings);

  bool remembered_ = false;
  CoderGraphWithIds rememberedGraph_;
  CMyComPtr<NCoderMixer2::CMixerMT> mixer_;
};

} // namespace selvane::NArchive::N7z
