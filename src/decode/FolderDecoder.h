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

class FolderDecoder {
public:
  // `mainDataStart` is the absolute position the table's packed-stream
  // positions count from; `unpackSize` null means the whole folder (a
  // smaller size stops the output coder there). `attempt` goes unchanged to
  // the password provider. `encrypted`, `passwordDefined` and `password` are
  // updated whenever a coder needs a password, whatever the result.
  // Results: S_FALSE bad data; E_NOTIMPL a method, graph or feature the
  // decoder lacks, or a password is needed and there is no provider; E_FAIL
  // no output stream or a requested size beyond the folder; otherwise the
  // run's combined result. `dataAfterEnd` is set when a coder in finish mode
  // left packed bytes unread.
  HRESULT Decode(IInStream *archiveStream, uint64_t mainDataStart, const FolderTable &folders,
                 uint32_t folderIndex, const uint64_t *unpackSize, int32_t attempt, ISequentialOutStream *outStream,
                 ICompressProgressInfo *progress, bool &dataAfterEnd, ICryptoGetTextPassword *passwordProvider,
                 bool &encrypted, bool &passwordDefined, UString &password, bool mtMode, uint32_t numThreads,
                 uint64_t memLimit);

private:
  // Creates a new mixer and its coders unless the remembered graph matches.
  HRESULT PrepareMixer(const CoderGraphWithIds &graph);

  bool remembered_ = false;
  CoderGraphWithIds rememberedGraph_;
  CMyComPtr<NCoderMixer2::CMixerMT> mixer_;
};

} // namespace selvane::NArchive::N7z
