// The folder decoder as the archive reader and the extraction call it: turns
// one folder of a folder table into its unpacked bytes. The reader uses it
// for an encoded header and for additional streams.
#pragma once
#include <cstdint>

#include "archive/7z/FolderTable.h"
#include "archive/StreamInterfaces.h"
#include "codecs/CodecInterfaces.h"

namespace selvane::NArchive::N7z {

// `mainDataStart` is the absolute position the table's packed-stream
// positions count from; `unpackSize` null means the whole folder. `attempt`
// goes unchanged to the password provider. The password state is updated
// whenever a coder needs a password, whatever the result. S_FALSE means bad
// data, E_NOTIMPL a method or feature the decoder lacks (or a password is
// needed and there is no provider).
HRESULT DecodeFolder(IInStream *archiveStream, uint64_t mainDataStart, const FolderTable &folders,
                     uint32_t folderIndex, const uint64_t *unpackSize, int32_t attempt,
                     ISequentialOutStream *outStream, ICompressProgressInfo *progress, bool &dataAfterEnd,
                     ICryptoGetTextPassword *passwordProvider, bool &encrypted, bool &passwordDefined,
                     UString &password, bool mtMode, uint32_t numThreads, uint64_t memLimit);

} // namespace selvane::NArchive::N7z
