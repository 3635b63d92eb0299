// Finds the 7z signature header in a stream and reads the header it points
// to (unpacking an encoded header first) into an ArchiveDatabase, sorting
// every problem into a hard failure, an archive with errors, or a warning.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "archive/7z/ArchiveDatabase.h"
#include "archive/7z/ContainerFormat.h"
#include "archive/7z/HeaderByteStream.h"
#include "archive/StreamInterfaces.h"
#include "codecs/CodecInterfaces.h"
#include "decode/FolderDecoder.h"

namespace selvane::NArchive::N7z {

class DatabaseReader {
public:
  // Records the stream's position as the archive start and searches for a
  // signature header starting at most `searchLimit` bytes further (null: no
  // limit). S_OK leaves the stream just after the signature header; S_FALSE
  // means none was found.
  HRESULT Open(IInStream *stream, const uint64_t *searchLimit);

  // Reads the database. S_FALSE: not an archive, or headers that could not be
  // read (the database flags tell which); otherwise a stream or decoder
  // failure. The password state is the handler's, updated by the decoder.
  HRESULT LoadDatabase(int32_t attempt, ArchiveDatabase &db, ICryptoGetTextPassword *passwordProvider,
                       PasswordState &passwordState);

private:
  using Buffers = std::vector<std::vector<uint8_t>>;
  using Crcs = std::vector<std::optional<uint32_t>>;

  // The sizes and CRCs of all sub-streams, in order, from one streams info.
  struct SubStreams {
    std::vector<uint64_t> sizes;
    Crcs crcs;
  };

  HRESULT FindSignature(IInStream *stream, const uint64_t *searchLimit);
  HRESULT ReadDatabase(ArchiveDatabase &db, PasswordState &passwordState);
  HRESULT ParseHeader(HeaderByteStream &s, ArchiveDatabase &db, PasswordState &passwordState);
  // Unpacks every folder of a header-level streams info into memory.
  HRESULT DecodeFolders(const FolderTable &table, uint64_t dataOffset, ArchiveDatabase &db, int32_t attempt,
                        PasswordState &passwordState, Buffers &out);
  void ReadComment(HeaderByteStream &s, ArchiveDatabase &db);
  void ParseStreamsInfo(HeaderByteStream &s, FolderTable &table, uint64_t &dataOffset, SubStreams &subStreams,
                        const Buffers *additional);
  void ParsePackInfo(HeaderByteStream &s, FolderTable &table, uint64_t &dataOffset);
  void ParseUnpackInfo(HeaderByteStream &s, FolderTable &table, const Buffers *additional);
  void ParseSubStreamsInfo(HeaderByteStream &s, FolderTable &table, SubStreams &subStreams);
  void ParseFilesInfo(HeaderByteStream &s, ArchiveDatabase &db, const SubStreams &subStreams,
                      const Buffers &additional, uint64_t &closingId);
  void ParseNames(HeaderByteStream &s, ArchiveDatabase &db, uint32_t numFiles, const Buffers &additional);
  template <class T>
  void ParseDefinedValues(HeaderByteStream &s, uint32_t numFiles, const Buffers &additional,
                          std::vector<std::optional<T>> &out);
  // Reads an external marker: the stream to read the data from.
  HeaderByteStream &SelectSource(HeaderByteStream &s, const Buffers *additional,
                                 std::optional<HeaderByteStream> &external);
  void LeaveExternal(const std::optional<HeaderByteStream> &external);
  // False (and the unexpected-end flag) when packed streams lie past the stream's end.
  bool PackedStreamsInside(ArchiveDatabase &db, uint64_t base, const FolderTable &table);

  CMyComPtr<IInStream> stream_;
  uint64_t archiveStart_ = 0;
  uint64_t streamEnd_ = 0;
  uint8_t signatureHeader_[kSignatureHeaderSize] = {};
  bool headerError_ = false;

  // The password source of the current LoadDatabase call.
  int32_t attempt_ = 0;
  ICryptoGetTextPassword *passwordProvider_ = nullptr;
};

} // namespace selvane::NArchive::N7z
