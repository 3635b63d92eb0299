// The signature search and the header grammar of 7z archives.
#include "archive/7z/DatabaseReader.h"

#include <algorithm>
#include <cstring>

#include "archive/7z/ArchiveCrc.h"
#include "archive/7z/GrowingOutStream.h"
#include "archive/7z/InArchiveException.h"
#include "archive/7z/Signature.h"
#include "codecs/core/ByteOrder.h"

namespace selvane::NArchive::N7z {

namespace {

// Must stay larger than the 32 bytes carried over between reads; each round asks for up to 32,768
// - 32 = 32,736 new bytes.
constexpr size_t kSearchBufferSize = 1 << 15;

// Needs 32 readable bytes at p. The CRC stored at offset 8 covers bytes 12 to 31, which are the
// next header's offset, size and CRC; the version bytes 6 and 7 are not covered. The signature is
// compared first, so the CRC is computed for matching candidates only.
bool IsSignatureHeader(const uint8_t *p) {
  return std::memcmp(p, SignatureBytes(), kSignatureSize) == 0 && ArchiveCrc(p + 12, 20) == core::LoadLe32(p + 8);
}

// Unsigned addition wraps modulo 2^64, so the sum is smaller than a term exactly when it
// overflowed: 2^64 - 1 plus 1 gives 0.
bool AddWouldWrap(uint64_t a, uint64_t b) { return a + b < a; }

// Skips properties until `id`; an End first breaks the grammar.
void WaitId(HeaderByteStream &s, uint64_t id) {
  for (;;) {
    const uint64_t type = s.ReadId();
    // The ID itself is consumed, so the caller goes on with the contents of the property.
    if (type == id) return;
    if (type == NID::kEnd) throw CInArchiveException();
    s.SkipData();
  }
}

} // namespace

// ---- Signature search ------------------------------------------------------

HRESULT DatabaseReader::Open(IInStream *stream, const uint64_t *searchLimit) {
  // Released first and set again only after a signature was found, so a failed Open never leaves
  // the reader holding a stream.
  stream_.Release();
  headerError_ = false;
  // The search starts at the stream's current position, which need not be 0. All later positions
  // are absolute in the stream.
  RINOK(stream->Seek(0, kSeekCur, &archiveStart_));
  RINOK(stream->Seek(0, kSeekEnd, &streamEnd_));
  RINOK(stream->Seek(static_cast<int64_t>(archiveStart_), kSeekSet, nullptr));
  RINOK(FindSignature(stream, searchLimit));
  stream_ = stream;
  return kOk;
}

// On success signatureHeader_ holds the header, archiveStart_ its position, and the stream stands
// on the byte after it. ReadDatabase relies on all three.
HRESULT DatabaseReader::FindSignature(IInStream *stream, const uint64_t *searchLimit) {
  RINOK(ReadExactly(stream, signatureHeader_, kSignatureHeaderSize));
  if (IsSignatureHeader(signatureHeader_)) return kOk;
  // A limit of 0 means that only the starting position may hold an archive.
  if (searchLimit && *searchLimit == 0) return kFalse;

  // The buffer always starts with the last 32 bytes seen, so a header that
  // straddles two reads is still tested whole.
  std::vector<uint8_t> buffer(kSearchBufferSize);
  std::memcpy(buffer.data(), signatureHeader_, kSignatureHeaderSize);
  // Distance from the position where the search began to the first byte of the buffer. It grows by
  // n when the buffer's contents move down by n, so offset plus an index in the buffer stays the
  // candidate's distance.
  uint64_t offset = 0;
  for (;;) {
    uint64_t readSize = kSearchBufferSize - kSignatureHeaderSize;
    if (searchLimit) {
      // The limit is the greatest distance at which a header may start. Each round tests as many
      // candidates as it reads bytes, so capping the read caps the candidates, and offset cannot
      // pass the limit and make the subtraction wrap.
      readSize = std::min(readSize, *searchLimit - offset);
      if (readSize == 0) return kFalse;
    }
    uint32_t n = 0;
    // A short read is fine: everything below uses n, the number of bytes that arrived, and not the
    // number asked for.
    RINOK(stream->Read(buffer.data() + kSignatureHeaderSize, static_cast<uint32_t>(readSize), &n));
    if (n == 0) return kFalse;
    // Candidates p = 1..n; candidate 0 was tested in the previous round.
    const uint8_t *begin = buffer.data() + 1;
    // The buffer holds 32 + n bytes, so the last candidate, at index n, still has its full 32
    // bytes.
    const uint8_t *end = buffer.data() + n + 1;
    for (const uint8_t *p = begin; p < end; p++) {
      p = static_cast<const uint8_t *>(std::memchr(p, SignatureBytes()[0], static_cast<size_t>(end - p)));
      if (!p) break;
      if (IsSignatureHeader(p)) {
        std::memcpy(signatureHeader_, p, kSignatureHeaderSize);
        // With 512 bytes of program before the archive, the first round finds p at index 512 with
        // offset 0, so archiveStart_ grows by 512.
        archiveStart_ += offset + static_cast<uint64_t>(p - buffer.data());
        // The read went beyond the header, so the position is put back right behind it.
        return stream->Seek(static_cast<int64_t>(archiveStart_ + kSignatureHeaderSize), kSeekSet, nullptr);
      }
    }
    offset += n;
    // Keeps the last 32 bytes as the start of the next round. The ranges overlap when n is below
    // 32, hence memmove.
    std::memmove(buffer.data(), buffer.data() + n, kSignatureHeaderSize);
  }
}

// ---- Loading the database ----------------------------------------------------

HRESULT DatabaseReader::LoadDatabase(int32_t attempt, ArchiveDatabase &db, ICryptoGetTextPassword *passwordProvider,
                                     PasswordState &passwordState) {
  attempt_ = attempt;
  passwordProvider_ = passwordProvider;

  HRESULT result;
  // The parsing code reports broken grammar by exceptions and stream or decoder failures by result
  // codes. Both meet here: exceptions become kFalse with a flag in db, and other codes, such as a
  // read error, go to the caller unchanged.
  try {
    result = ReadDatabase(db, passwordState);
  } catch (const CUnsupportedFeatureException &) {
    db.unsupportedFeatureError = true;
    result = kFalse;
  } catch (const CInArchiveException &) {
    db.headersError = true;
    result = kFalse;
  }
  if (result == kNotImpl) {
    db.unsupportedFeatureError = true;
    result = kFalse;
  }
  // headerError_ collects oddities that did not stop the parse, such as leftover bytes. It has to
  // be merged before the flags are copied below, and it can be set although the result is kOk.
  if (headerError_) db.headersError = true;
  if (result != kOk) {
    // Only the flags and the archive facts survive a failure, so that no
    // half-built table is ever indexed.
    ArchiveDatabase failed;
    failed.majorVersion = db.majorVersion;
    failed.minorVersion = db.minorVersion;
    failed.archiveStart = db.archiveStart;
    failed.dataStart = db.dataStart;
    failed.isArchive = db.isArchive;
    failed.headersError = db.headersError;
    failed.unexpectedEnd = db.unexpectedEnd;
    failed.unsupportedFeatureWarning = db.unsupportedFeatureWarning;
    failed.unsupportedFeatureError = db.unsupportedFeatureError;
    db = std::move(failed);
  }
  return result;
}

// Reads the header that the signature header points to. A plain header is parsed directly; an
// encoded one is first unpacked from its single folder and the result parsed the same way.
HRESULT DatabaseReader::ReadDatabase(ArchiveDatabase &db, PasswordState &passwordState) {
  db.Reset();
  db.archiveStart = archiveStart_;
  db.majorVersion = signatureHeader_[6];
  db.minorVersion = signatureHeader_[7];
  if (db.majorVersion != 0) return kFalse;

  // The fields lie at bytes 12 to 19 (offset, counted from the end of the signature header), 20 to
  // 27 (size) and 28 to 31 (CRC).
  const uint64_t nextHeaderOffset = core::LoadLe64(signatureHeader_ + 12);
  const uint64_t nextHeaderSize = core::LoadLe64(signatureHeader_ + 20);
  const uint32_t nextHeaderCrc = core::LoadLe32(signatureHeader_ + 28);
  db.dataStart = archiveStart_ + kSignatureHeaderSize;
  db.isArchive = false;

  if (static_cast<int64_t>(nextHeaderOffset) < 0 || nextHeaderSize > kMaxNextHeaderSize) return kFalse;
  // An archive without any files has no next header at all, and then its offset must be 0 too.
  if (nextHeaderSize == 0) {
    if (nextHeaderOffset != 0) return kFalse;
    db.isArchive = true;
    return kOk;
  }
  // Set before the length check, so that a truncated archive is still reported as an archive, with
  // unexpectedEnd telling what is wrong.
  db.isArchive = true;
  // Both terms are below 2^63, so the sum cannot wrap.
  if (streamEnd_ - db.dataStart < nextHeaderOffset + nextHeaderSize) {
    db.unexpectedEnd = true;
    return kFalse;
  }
  // The seek is relative and counts on the stream still standing where Open left it, at dataStart.
  // Loading moves the position, so each load needs its own Open.
  RINOK(stream_->Seek(static_cast<int64_t>(nextHeaderOffset), kSeekCur, nullptr));
  // Checked before the allocation. The length check above has also made sure that the stream is
  // long enough for this many bytes.
  if (nextHeaderSize > UINT32_MAX) return kOutOfMemory;
  std::vector<uint8_t> header(static_cast<size_t>(nextHeaderSize));
  RINOK(ReadExactly(stream_.get(), header.data(), header.size()));
  // Checked before any parsing, so a damaged header ends as headersError and is not interpreted.
  if (ArchiveCrc(header.data(), header.size()) != nextHeaderCrc) throw CInArchiveException();

  HeaderByteStream s(header.data(), header.size());
  const uint64_t id = s.ReadId();
  if (id == NID::kHeader) return ParseHeader(s, db, passwordState);
  if (id != NID::kEncodedHeader) throw CInArchiveException();

  FolderTable table;
  uint64_t dataOffset = 0;
  SubStreams subStreams;
  ParseStreamsInfo(s, table, dataOffset, subStreams, nullptr);
  // An encoded header without folders has nothing to decode and counts as an archive without
  // files.
  if (table.numFolders == 0) return kOk;
  if (table.numFolders > 1) throw CInArchiveException();
  Buffers decoded;
  RINOK(DecodeFolders(table, dataOffset, db, attempt_, passwordState, decoded));
  // The encoded header's comment stands unless the plain header has its own.
  ReadComment(s, db);
  if (s.Remaining() != 0) headerError_ = true;

  HeaderByteStream plain(decoded[0].data(), decoded[0].size());
  // Only one level of encoding is accepted: a decoded header that is itself an encoded header
  // fails here.
  if (plain.ReadId() != NID::kHeader) throw CInArchiveException();
  return ParseHeader(plain, db, passwordState);
}

void DatabaseReader::ReadComment(HeaderByteStream &s, ArchiveDatabase &db) {
  // Fewer than two bytes cannot hold a length. They stay unread, and the callers notice them
  // through Remaining().
  if (s.Remaining() < 2) return;
  const uint32_t length = s.ReadByte() | uint32_t(s.ReadByte()) << 8;
  if (length == 0) return;
  if (length > s.Remaining()) throw CInArchiveException();
  db.comment.assign(s.Current(), s.Current() + length);
  s.SkipBytes(length);
}

bool DatabaseReader::PackedStreamsInside(ArchiveDatabase &db, uint64_t base, const FolderTable &table) {
  // The last entry of the running sums is the total packed size, so one comparison covers every
  // packed stream of the table.
  const uint64_t total = table.packPositions.empty() ? 0 : table.packPositions.back();
  if (AddWouldWrap(base, total) || base + total > streamEnd_) {
    db.unexpectedEnd = true;
    return false;
  }
  return true;
}

// Unpacks every folder of the table into memory, one buffer per folder in folder order, because
// SelectSource later picks a buffer by its index. It serves both the encoded header and the
// additional streams.
HRESULT DatabaseReader::DecodeFolders(const FolderTable &table, uint64_t dataOffset, ArchiveDatabase &db,
                                      int32_t attempt, PasswordState &passwordState, Buffers &out) {
  // The offset comes straight from the archive, so it is tested before the sum is used as a
  // position.
  if (AddWouldWrap(db.dataStart, dataOffset)) throw CInArchiveException();
  const uint64_t base = db.dataStart + dataOffset;
  if (!PackedStreamsInside(db, base, table)) return kFalse;

  FolderDecoder decoder;
  FolderDecodeRequest request;
  request.archiveStream = stream_.get();
  request.mainDataStart = base;
  request.folders = &table;
  request.passwordProvider = passwordProvider_;
  request.attempt = attempt;
  // Headers are small: one thread, no memory limit.
  const ExtractionSettings settings;
  for (uint32_t f = 0; f < table.numFolders; f++) {
    const uint64_t unpackSize = table.FolderUnpackSize(f);
    if (unpackSize > UINT32_MAX) throw CUnsupportedFeatureException();
    // Each folder gets a fresh stream, because its buffer is moved out below. The request holds
    // only a plain pointer to it, so this owner must live until Decode returns.
    CMyComPtr<GrowingOutStream> outStream = MakeObject<GrowingOutStream>(static_cast<uint32_t>(unpackSize));
    request.folderIndex = f;
    request.outStream = outStream.get();
    bool dataAfterEnd = false;
    RINOK(decoder.Decode(request, passwordState, settings, dataAfterEnd));
    if (dataAfterEnd) headerError_ = true;
    std::vector<uint8_t> &bytes = outStream->Bytes();
    // The decoder may succeed with fewer bytes than declared, and the parser must not run on a
    // short header. A folder without a CRC has this size check alone.
    if (bytes.size() != unpackSize) throw CInArchiveException();
    if (table.folderCrcs[f] && ArchiveCrc(bytes.data(), bytes.size()) != *table.folderCrcs[f])
      throw CInArchiveException();
    out.push_back(std::move(bytes));
  }
  return kOk;
}

// ---- Header --------------------------------------------------------------------

HRESULT DatabaseReader::ParseHeader(HeaderByteStream &s, ArchiveDatabase &db, PasswordState &passwordState) {
  // The sections come in a fixed order, each of them optional. id always holds the ID already read
  // but not yet handled, so a section that is absent leaves it for the next test.
  uint64_t id = s.ReadId();
  if (id == NID::kArchiveProperties) {
    while (s.ReadId() != NID::kEnd) s.SkipData();
    id = s.ReadId();
  }
  // These streams are decoded before the sections that follow, because folder records, names and
  // file values there may refer to them by index instead of being stored inline. The vector stays
  // empty when the section is missing.
  Buffers additional;
  if (id == NID::kAdditionalStreamsInfo) {
    FolderTable table;
    uint64_t dataOffset = 0;
    SubStreams subStreams;
    ParseStreamsInfo(s, table, dataOffset, subStreams, nullptr);
    RINOK(DecodeFolders(table, dataOffset, db, 0, passwordState, additional));
    id = s.ReadId();
  }
  SubStreams subStreams;
  if (id == NID::kMainStreamsInfo) {
    uint64_t dataOffset = 0;
    ParseStreamsInfo(s, db, dataOffset, subStreams, &additional);
    if (AddWouldWrap(db.dataStart, dataOffset)) throw CInArchiveException();
    db.mainDataStart = db.dataStart + dataOffset;
    if (!PackedStreamsInside(db, db.mainDataStart, db)) return kFalse;
    id = s.ReadId();
  }
  // ParseFilesInfo reads the ID that follows its section and hands it back through id. Without
  // this section the archive has no files, whatever the streams info holds.
  if (id == NID::kFilesInfo) ParseFilesInfo(s, db, subStreams, additional, id);

  ReadComment(s, db);

  // Links: each folder's first file and each file's folder.
  const uint32_t numFiles = db.NumFiles();
  db.folderFirstFile.assign(db.numFolders, numFiles);
  db.fileFolder.assign(numFiles, kNoFolder);
  // Hands out the folders' sub-streams to the files with data, in order. With sub-stream counts 2,
  // 0, 1 and files A, d, B, e, C, where d and e have no data, A, d and B get folder 0, e gets none
  // and C gets folder 2. The folders' first files become 0, 4 and 4.
  uint32_t folder = 0;
  uint64_t indexInFolder = 0;
  for (uint32_t i = 0; i < numFiles; i++) {
    const bool hasStream = db.files[i].hasStream;
    // Between two folders a file without data belongs to none. Once a folder has begun, such a
    // file is counted to it, but does not use up a sub-stream.
    if (indexInFolder == 0) {
      if (!hasStream) continue;
      // Folders without sub-streams are passed over here, but they still get this file as their
      // first one.
      for (;;) {
        if (folder >= db.numFolders) throw CInArchiveException();
        db.folderFirstFile[folder] = i;
        if (db.numUnpackStreams[folder] != 0) break;
        folder++;
      }
    }
    db.fileFolder[i] = folder;
    if (hasStream && ++indexInFolder >= db.numUnpackStreams[folder]) {
      folder++;
      indexInFolder = 0;
    }
  }
  // Folders after the last file's keep the file count as their first file.

  if (id != NID::kEnd || s.Remaining() != 0) db.unsupportedFeatureWarning = true;
  return kOk;
}

// ---- Streams info -----------------------------------------------------------------

void DatabaseReader::ParseStreamsInfo(HeaderByteStream &s, FolderTable &table, uint64_t &dataOffset,
                                      SubStreams &subStreams, const Buffers *additional) {
  // Pack info, unpack info and sub-streams come in this order, each optional. On return sizes and
  // crcs in subStreams have one entry per sub-stream and run in parallel, whichever branch filled
  // them.
  uint64_t id = s.ReadId();
  if (id == NID::kPackInfo) {
    ParsePackInfo(s, table, dataOffset);
    id = s.ReadId();
  }
  if (id == NID::kUnpackInfo) {
    ParseUnpackInfo(s, table, additional);
    id = s.ReadId();
  }
  // Gives a table without pack info its leading 0, so that code which looks up positions finds an
  // entry.
  if (table.numFolders != 0 && table.packPositions.empty()) table.packPositions.push_back(0);
  if (id == NID::kSubStreamsInfo) {
    ParseSubStreamsInfo(s, table, subStreams);
    id = s.ReadId();
  } else {
    // One sub-stream per folder; a folder CRC checks it.
    table.numUnpackStreams.assign(table.numFolders, 1);
    for (uint32_t f = 0; f < table.numFolders; f++) {
      subStreams.sizes.push_back(table.FolderUnpackSize(f));
      subStreams.crcs.push_back(table.folderCrcs[f]);
    }
  }
  if (id != NID::kEnd) throw CInArchiveException();
}

void DatabaseReader::ParsePackInfo(HeaderByteStream &s, FolderTable &table, uint64_t &dataOffset) {
  dataOffset = s.ReadNumber();
  table.numPackStreams = s.ReadCount();
  WaitId(s, NID::kSize);
  // packPositions gets one entry more than there are streams. Sizes 10, 20 and 5 give 0, 10, 30,
  // 35: stream i runs from entry i to entry i + 1, counted from the section's data offset.
  table.packPositions.clear();
  table.packPositions.push_back(0);
  uint64_t sum = 0;
  for (uint32_t i = 0; i < table.numPackStreams; i++) {
    const uint64_t size = s.ReadNumber();
    if (AddWouldWrap(sum, size)) throw CInArchiveException();
    sum += size;
    table.packPositions.push_back(sum);
  }
  for (;;) {
    const uint64_t id = s.ReadId();
    if (id == NID::kEnd) break;
    if (id == NID::kCRC)
      s.SkipDigests(table.numPackStreams);
    else
      s.SkipData();
  }
}

// Fills the folder tables. The folder records may come from an external buffer, but the unpack
// sizes and CRCs after them are always read from s.
void DatabaseReader::ParseUnpackInfo(HeaderByteStream &s, FolderTable &table, const Buffers *additional) {
  WaitId(s, NID::kFolder);
  table.numFolders = s.ReadCount();
  std::optional<HeaderByteStream> external;
  HeaderByteStream &src = SelectSource(s, additional, external);

  // Marks where the raw records begin. They are copied whole into coderRecords afterwards, and
  // folderRecordOffsets counts from this point, so the offsets fit the copy.
  const uint8_t *recordsBegin = src.Current();
  const size_t recordsStart = src.Position();
  uint32_t numCoders = 0;
  uint32_t numPackStreams = 0;
  // Folders are appended one by one: a hostile count runs out of bytes first.
  for (uint32_t f = 0; f < table.numFolders; f++) {
    table.folderFirstCoder.push_back(numCoders);
    table.folderFirstPackStream.push_back(numPackStreams);
    table.folderRecordOffsets.push_back(src.Position() - recordsStart);
    const CheckedFolder folder = ReadFolderRecord(src, FolderChecks::kAll);
    table.folderOutputCoder.push_back(static_cast<uint8_t>(folder.outputCoder));
    numCoders += static_cast<uint32_t>(folder.record.coders.size());
    numPackStreams += static_cast<uint32_t>(folder.record.packStreams.size());
    // Folders may not use more packed streams than pack info declared, so that section has to be
    // parsed before this one.
    if (numPackStreams > table.numPackStreams) throw CInArchiveException();
  }
  // A closing entry after the last folder lets folder f always span entry f to entry f + 1. Two
  // folders with 2 and 1 coders give 0, 2, 3.
  table.folderFirstCoder.push_back(numCoders);
  table.folderFirstPackStream.push_back(numPackStreams);
  table.folderRecordOffsets.push_back(src.Position() - recordsStart);
  table.coderRecords.assign(recordsBegin, src.Current());
  LeaveExternal(external);

  WaitId(s, NID::kCodersUnpackSize);
  // One size per coder, with the coders of all folders in one row, so folderFirstCoder also
  // indexes this table.
  for (uint32_t i = 0; i < numCoders; i++) table.coderUnpackSizes.push_back(s.ReadNumber());

  table.folderCrcs.assign(table.numFolders, std::nullopt);
  for (;;) {
    const uint64_t id = s.ReadId();
    if (id == NID::kEnd) return;
    if (id != NID::kCRC) {
      s.SkipData();
      continue;
    }
    const DefinedVector defined = s.ReadDefinedVector(table.numFolders);
    for (uint32_t f = 0; f < table.numFolders; f++)
      table.folderCrcs[f] = defined.IsDefined(f) ? std::optional<uint32_t>(s.ReadUInt32()) : std::nullopt;
  }
}

void DatabaseReader::ParseSubStreamsInfo(HeaderByteStream &s, FolderTable &table, SubStreams &subStreams) {
  // A folder has one sub-stream unless the section gives other counts.
  table.numUnpackStreams.assign(table.numFolders, 1);
  uint64_t id;
  for (;;) {
    id = s.ReadId();
    if (id == NID::kNumUnpackStream) {
      for (uint32_t f = 0; f < table.numFolders; f++) table.numUnpackStreams[f] = s.ReadCount();
      continue;
    }
    // The loop ends with id on the first section that matters below. Counts that came after it
    // would be too late, since the sizes depend on them.
    if (id == NID::kCRC || id == NID::kSize || id == NID::kEnd) break;
    s.SkipData();
  }

  for (uint32_t f = 0; f < table.numFolders; f++) {
    const uint32_t n = table.numUnpackStreams[f];
    if (n == 0) continue;
    const uint64_t folderSize = table.FolderUnpackSize(f);
    if (id != NID::kSize) {
      // Without a size section the folder can only be one whole sub-stream; several could not be
      // told apart.
      if (n > 1) throw CInArchiveException();
      subStreams.sizes.push_back(folderSize);
      continue;
    }
    // The sizes are read one by one, so a hostile count runs out of bytes first.
    uint64_t sum = 0;
    // Only the first n - 1 sizes are stored, and the last one is what remains. A folder of 100
    // bytes with 3 sub-streams and the stored sizes 30 and 50 has a last one of 20. The check
    // against folderSize keeps that subtraction from wrapping.
    for (uint32_t j = 1; j < n; j++) {
      const uint64_t size = s.ReadNumber();
      if (AddWouldWrap(sum, size)) throw CInArchiveException();
      sum += size;
      if (sum > folderSize) throw CInArchiveException();
      subStreams.sizes.push_back(size);
    }
    subStreams.sizes.push_back(folderSize - sum);
  }
  if (id == NID::kSize) id = s.ReadId();

  // Sub-streams that take their CRC from the folder need no digest.
  auto inheritsFolderCrc = [&](uint32_t f) { return table.numUnpackStreams[f] == 1 && table.folderCrcs[f]; };
  // Counts the digests the section holds. Folders with 1 sub-stream and a CRC, 3 sub-streams, and
  // 1 sub-stream without a CRC need 0 + 3 + 1 = 4.
  size_t numDigests = 0;
  for (uint32_t f = 0; f < table.numFolders; f++)
    if (!inheritsFolderCrc(f)) numDigests += table.numUnpackStreams[f];

  bool crcsRead = false;
  for (; id != NID::kEnd; id = s.ReadId()) {
    if (id != NID::kCRC) {
      s.SkipData();
      continue;
    }
    const DefinedVector defined = s.ReadDefinedVector(numDigests);
    Crcs crcs;
    // Counts only the sub-streams that have a digest of their own, so it is not the index into
    // crcs, where inherited CRCs take places too.
    size_t k = 0;
    for (uint32_t f = 0; f < table.numFolders; f++) {
      if (inheritsFolderCrc(f)) {
        crcs.push_back(table.folderCrcs[f]);
        continue;
      }
      for (uint32_t j = 0; j < table.numUnpackStreams[f]; j++, k++)
        crcs.push_back(defined.IsDefined(k) ? std::optional<uint32_t>(s.ReadUInt32()) : std::nullopt);
    }
    // The list is replaced and not extended, so a repeated CRC section cannot make it longer than
    // sizes.
    subStreams.crcs = std::move(crcs);
    crcsRead = true;
  }
  if (!crcsRead) {
    for (uint32_t f = 0; f < table.numFolders; f++) {
      if (inheritsFolderCrc(f))
        subStreams.crcs.push_back(table.folderCrcs[f]);
      else
        subStreams.crcs.insert(subStreams.crcs.end(), table.numUnpackStreams[f], std::nullopt);
    }
  }
}

// ---- Files info ---------------------------------------------------------------------

HeaderByteStream &DatabaseReader::SelectSource(HeaderByteStream &s, const Buffers *additional,
                                               std::optional<HeaderByteStream> &external) {
  // A zero byte means that the data follows inline. Otherwise an index selects one of the decoded
  // additional streams. The result refers either to s or to the reader inside external, so the
  // caller must keep external alive while using it.
  if (s.ReadByte() == 0) return s;
  const uint32_t index = s.ReadCount();
  // additional is null while the encoded header's or the additional streams' own info is parsed;
  // external data is not allowed there.
  if (!additional || index >= additional->size()) throw CInArchiveException();
  const std::vector<uint8_t> &bytes = (*additional)[index];
  external.emplace(bytes.data(), bytes.size());
  return *external;
}

void DatabaseReader::LeaveExternal(const std::optional<HeaderByteStream> &external) {
  // Surplus bytes in an external buffer are recorded, but do not stop the parse.
  if (external && external->Remaining() != 0) headerError_ = true;
}

void DatabaseReader::ParseNames(HeaderByteStream &s, ArchiveDatabase &db, uint32_t numFiles,
                                const Buffers &additional) {
  std::optional<HeaderByteStream> external;
  HeaderByteStream &src = SelectSource(s, &additional, external);
  // The names take all that is left of the source. They are copied because the header buffer lives
  // only as long as the load, while the database keeps the names.
  db.namesBuffer.assign(src.Current(), src.Current() + src.Remaining());
  src.SkipBytes(src.Remaining());
  const uint8_t *p = db.namesBuffer.data();
  // Rounds down, so an odd last byte is never read as half of a character; the size comparison at
  // the end reports it.
  const size_t numUnits = db.namesBuffer.size() / 2;
  db.nameOffsets.clear();
  size_t pos = 0;
  // Offsets are appended per name found, so a hostile count ends with the data.
  for (uint32_t i = 0; i < numFiles; i++) {
    db.nameOffsets.push_back(pos);
    for (;;) {
      if (pos >= numUnits) throw CInArchiveException();
      const bool terminator = p[2 * pos] == 0 && p[2 * pos + 1] == 0;
      pos++;
      if (terminator) break;
    }
  }
  // The end of the last name, which gives files + 1 offsets. The names "a" and "bc" take 2 and 3
  // units with their terminators, so the offsets are 0, 2, 5.
  db.nameOffsets.push_back(pos);
  if (pos * 2 != db.namesBuffer.size()) headerError_ = true;
  LeaveExternal(external);
}

// Reads a property that only some files may have: first the vector of defined files, always
// inline, then the values, inline or external. Values are stored only for the defined files, in
// file order, so undefined ones must not advance the source.
template <class T>
void DatabaseReader::ParseDefinedValues(HeaderByteStream &s, uint32_t numFiles, const Buffers &additional,
                                        std::vector<std::optional<T>> &out) {
  const DefinedVector defined = s.ReadDefinedVector(numFiles);
  std::optional<HeaderByteStream> external;
  HeaderByteStream &src = SelectSource(s, &additional, external);
  // An all-defined vector is not backed by bytes: check the values are there
  // before the table is sized.
  if (uint64_t(defined.CountDefined(numFiles)) * sizeof(T) > src.Remaining()) throw CInArchiveException();
  out.assign(numFiles, std::nullopt);
  for (uint32_t i = 0; i < numFiles; i++) {
    if (!defined.IsDefined(i)) continue;
    if constexpr (sizeof(T) == 4)
      out[i] = src.ReadUInt32();
    else
      out[i] = src.ReadUInt64();
  }
  LeaveExternal(external);
}

void DatabaseReader::ParseFilesInfo(HeaderByteStream &s, ArchiveDatabase &db, const SubStreams &subStreams,
                                    const Buffers &additional, uint64_t &closingId) {
  const uint32_t numFiles = s.ReadCount();
  std::vector<bool> emptyStream, emptyFile, anti;
  size_t numEmptyStreams = 0;

  for (;;) {
    const uint64_t id = s.ReadId();
    if (id == NID::kEnd) break;
    const uint64_t size = s.ReadNumber();
    if (size > s.Remaining()) throw CInArchiveException();
    // Each property is parsed through a reader of its own that ends where the property ends, and s
    // already stands behind it. A malformed property therefore cannot run into the next one.
    HeaderByteStream prop(s.Current(), static_cast<size_t>(size));
    s.SkipBytes(size);

    switch (id) {
    case NID::kEmptyStream:
      // One bit per file. The empty-file and anti vectors have one bit per empty stream instead,
      // so they depend on this count and any read earlier are dropped.
      emptyStream = prop.ReadBitVector(numFiles);
      numEmptyStreams = static_cast<size_t>(std::count(emptyStream.begin(), emptyStream.end(), true));
      emptyFile.clear();
      anti.clear();
      break;
    case NID::kEmptyFile:
      emptyFile = prop.ReadBitVector(numEmptyStreams);
      break;
    case NID::kAnti:
      anti = prop.ReadBitVector(numEmptyStreams);
      break;
    case NID::kName:
      ParseNames(prop, db, numFiles, additional);
      break;
    case NID::kWinAttrib:
      ParseDefinedValues(prop, numFiles, additional, db.attributes);
      break;
    case NID::kCTime:
      ParseDefinedValues(prop, numFiles, additional, db.cTimes);
      break;
    case NID::kATime:
      ParseDefinedValues(prop, numFiles, additional, db.aTimes);
      break;
    case NID::kMTime:
      ParseDefinedValues(prop, numFiles, additional, db.mTimes);
      break;
    case NID::kStartPos:
      ParseDefinedValues(prop, numFiles, additional, db.startPositions);
      break;
    case NID::kDummy:
      while (prop.Remaining() != 0)
        if (prop.ReadByte() != 0) headerError_ = true;
      break;
    default:
      // An unknown property is skipped whole and leaves only a warning, so the rest of the archive
      // stays usable.
      db.unsupportedFeatureWarning = true;
      prop.SkipBytes(prop.Remaining());
      break;
    }
    // A known property must use exactly its declared size; leftover bytes are an error here, not
    // just a remark.
    if (prop.Remaining() != 0) throw CInArchiveException();
  }
  closingId = s.ReadId();

  // Every file with data needs exactly one sub-stream. Checking this before the resize ties the
  // file count to streams and bits that were really read, and it keeps streamIndex below within
  // both lists.
  if (numFiles - numEmptyStreams != subStreams.sizes.size()) throw CUnsupportedFeatureException();

  db.files.resize(numFiles);
  // Two separate counters, since files with data index the sub-streams and files without data
  // index the empty-file and anti vectors.
  size_t streamIndex = 0;
  size_t emptyIndex = 0;
  bool anyAnti = false;
  std::vector<bool> antiFlags(numFiles, false);
  for (uint32_t i = 0; i < numFiles; i++) {
    FileItem &file = db.files[i];
    file.hasStream = i >= emptyStream.size() || !emptyStream[i];
    if (file.hasStream) {
      file.size = subStreams.sizes[streamIndex];
      if (const std::optional<uint32_t> &crc = subStreams.crcs[streamIndex]) {
        file.crcDefined = true;
        file.crc = *crc;
      }
      streamIndex++;
      continue;
    }
    // A file without data is a directory unless its empty-file bit is set. With empty-stream bits
    // 0, 1, 1 and empty-file bits 0, 1, the second file is a directory and the third an empty
    // file.
    file.isDir = emptyIndex >= emptyFile.size() || !emptyFile[emptyIndex];
    antiFlags[i] = emptyIndex < anti.size() && anti[emptyIndex];
    anyAnti = anyAnti || antiFlags[i];
    emptyIndex++;
  }
  // Stored only when a flag is set; IsItemAnti answers false for an empty vector.
  if (anyAnti) db.antiFlags = std::move(antiFlags);
}

} // namespace selvane::NArchive::N7z
