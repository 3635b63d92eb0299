// The 7z archive writer (see the header).
#include "SevenZipWriter.h"

#include "LzmaEncoding.h"
#include "codecs/core/Crc32.h"

namespace selvane::build {

namespace {

// Serialises 7z archives: folder layouts and items become header bytes, which are joined with the
// packed streams behind a 32-byte signature header. Build concatenates the packed streams, gets
// the header from PlainHeader, where StreamsInfo describes the folders, and may pack that header
// again as a folder of its own. WrapHeader comes last, because the signature header holds the
// offset, size and CRC of the final header. Folders and items are tied together only by order: the
// n-th item with a stream owns the n-th sub-stream, counted across the folders. SzDamage overrides
// replace single written values and leave the rest consistent.
enum : uint8_t {
  kEnd = 0x00, kHeader = 0x01, kMainStreamsInfo = 0x04, kFilesInfo = 0x05, kPackInfo = 0x06,
  kUnpackInfo = 0x07, kSubStreamsInfo = 0x08, kSize = 0x09, kCRC = 0x0A, kFolder = 0x0B,
  kCodersUnpackSize = 0x0C, kNumUnpackStream = 0x0D, kEmptyStream = 0x0E, kEmptyFile = 0x0F,
  kAnti = 0x10, kName = 0x11, kCTime = 0x12, kATime = 0x13, kMTime = 0x14, kWinAttrib = 0x15,
  kEncodedHeader = 0x17, kStartPos = 0x18,
};

// Shifting makes the order independent of the host. Bits above `bytes` are dropped: 0x1234 in 2
// bytes gives 34 12.
void PutLe(std::string &out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; i++) out += static_cast<char>(value >> (8 * i));
}

std::string Concat(const std::vector<std::string> &parts) {
  std::string all;
  for (const std::string &p : parts) all += p;
  return all;
}

// The first bit is the highest of its byte, and the last byte is padded with zeros: {1, 0, 1}
// gives A0, and nine bits take two bytes.
std::string BitVector(const std::vector<bool> &bits) {
  std::string out((bits.size() + 7) / 8, '\0');
  for (size_t i = 0; i < bits.size(); i++)
    if (bits[i]) out[i / 8] = static_cast<char>(out[i / 8] | (0x80 >> (i % 8)));
  return out;
}

// A defined vector (all-defined byte or bits), the external marker 0 when
// asked for, then the defined values.
template <class T>
std::string DefinedValues(const std::vector<std::optional<T>> &values, int width, bool withExternal = false) {
  std::vector<bool> defined;
  bool all = true;
  for (const auto &v : values) {
    defined.push_back(v.has_value());
    all = all && v.has_value();
  }
  // The values {5, none} at width 4 without the marker give 00, then the bits 80, then 05 00 00
  // 00. When every value is present the bits are left out and the byte is 01.
  std::string out(1, all ? '\1' : '\0');
  if (!all) out += BitVector(defined);
  if (withExternal) out += '\0';
  for (const auto &v : values)
    if (v) PutLe(out, *v, width);
  return out;
}

// The size goes before the data, so `data` must be complete here. It also lets a reader skip a
// property it does not know.
void PutProperty(std::string &out, uint8_t id, const std::string &data) {
  out += static_cast<char>(id);
  out += EncodeNumber(data.size());
  out += data;
}

std::string FolderRecordBytes(const FolderLayout &f) {
  std::string out = EncodeNumber(f.coders.size());
  for (const SzCoder &c : f.coders) {
    // The low four bits hold the length of the method id, so an id must stay below 16 bytes or it
    // would run into the flags. A three-byte id with properties and one input gives 0x23.
    uint8_t flags = static_cast<uint8_t>(c.methodId.size());
    if (c.numInStreams != 1) flags |= 0x10;
    if (!c.props.empty()) flags |= 0x20;
    out += static_cast<char>(flags);
    out.append(c.methodId.begin(), c.methodId.end());
    // The complex form states both stream counts. The output count is fixed at 1, which the bond
    // count below relies on.
    if (c.numInStreams != 1) out += EncodeNumber(c.numInStreams) + EncodeNumber(1);
    if (!c.props.empty()) {
      out += EncodeNumber(c.props.size());
      out.append(c.props.begin(), c.props.end());
    }
  }
  // The number of bonds is not written: a reader takes it as the total of output streams less one,
  // so a folder needs exactly one bond fewer than it has coders.
  for (const auto &bond : f.bonds) out += EncodeNumber(bond.first) + EncodeNumber(bond.second);
  // With a single packed stream the reader finds the one unbound input itself, so an index written
  // here would be read as the next field.
  if (f.packedInputs.size() > 1)
    for (uint32_t input : f.packedInputs) out += EncodeNumber(input);
  return out;
}

// Pack info, unpack info and sub-streams info of `folders`, packed streams from `packPos`.
std::string StreamsInfo(const std::vector<FolderLayout> &folders, uint64_t packPos, const SzDamage *damage,
                        bool withSubStreams) {
  std::string out;
  std::vector<uint64_t> packedSizes;
  // Flattened in folder order. The header does not say which folder a size belongs to; a reader
  // deals them out by each folder's number of packed streams.
  for (const FolderLayout &f : folders) packedSizes.insert(packedSizes.end(), f.packedSizes.begin(), f.packedSizes.end());

  out += static_cast<char>(kPackInfo);
  out += EncodeNumber(damage && damage->packPos ? *damage->packPos : packPos);
  // An overridden count changes only this number. The sizes below still list the true streams,
  // which is what makes the two disagree.
  out += EncodeNumber(damage && damage->numPackStreams ? *damage->numPackStreams : packedSizes.size());
  out += static_cast<char>(kSize);
  for (uint64_t size : packedSizes) out += EncodeNumber(size);
  out += static_cast<char>(kEnd);

  out += static_cast<char>(kUnpackInfo);
  out += static_cast<char>(kFolder);
  out += EncodeNumber(damage && damage->numFolders ? *damage->numFolders : folders.size());
  out += '\0'; // not external
  for (const FolderLayout &f : folders) out += FolderRecordBytes(f);
  out += static_cast<char>(kCodersUnpackSize);
  // One size for each coder, not for each folder, in the same order as the coders in the folder
  // records.
  for (const FolderLayout &f : folders)
    for (const SzCoder &c : f.coders) out += EncodeNumber(c.unpackSize);
  std::vector<std::optional<uint32_t>> folderCrcs;
  bool anyFolderCrc = false;
  for (const FolderLayout &f : folders) {
    folderCrcs.push_back(f.crc);
    anyFolderCrc = anyFolderCrc || f.crc;
  }
  if (anyFolderCrc) out += static_cast<char>(kCRC) + DefinedValues(folderCrcs, 4);
  out += static_cast<char>(kEnd);

  // The encoded header's folder has a single output, described fully by its unpack size and CRC.
  // The End written here closes the whole streams info.
  if (!withSubStreams) return out + static_cast<char>(kEnd);
  out += static_cast<char>(kSubStreamsInfo);
  // One sub-stream in a folder is the format's default, so counts and sizes are needed only when
  // some folder differs, be it with several or with none.
  bool allSingle = true;
  for (const FolderLayout &f : folders) allSingle = allSingle && f.subStreamSizes.size() == 1;
  if (!allSingle) {
    out += static_cast<char>(kNumUnpackStream);
    for (const FolderLayout &f : folders) out += EncodeNumber(f.subStreamSizes.size());
    out += static_cast<char>(kSize);
    // The last size of a folder is left out, since a reader gets it by subtraction: 10, 20 and 30
    // in a folder of 60 are written as 10, 20. Writing the test as i + 1 keeps a folder without
    // sub-streams from wrapping below zero.
    for (const FolderLayout &f : folders)
      for (size_t i = 0; i + 1 < f.subStreamSizes.size(); i++) out += EncodeNumber(f.subStreamSizes[i]);
  }
  std::vector<std::optional<uint32_t>> digests;
  for (const FolderLayout &f : folders) {
    // A reader counts the digests by the same rule, so an extra one here would shift the CRCs of
    // all later sub-streams.
    if (f.subStreamSizes.size() == 1 && f.crc) continue; // the folder CRC serves
    digests.insert(digests.end(), f.subStreamCrcs.begin(), f.subStreamCrcs.end());
  }
  if (!digests.empty()) out += static_cast<char>(kCRC) + DefinedValues(digests, 4);
  out += static_cast<char>(kEnd);
  out += static_cast<char>(kEnd);
  return out;
}

} // namespace

std::string EncodeNumber(uint64_t value) {
  // n extra bytes hold the low 8n bits; the first byte holds n leading ones
  // and the bits above them when they fit below the ones.
  for (int n = 0; n < 8; n++) {
    // 300 is too large for n = 0 (below 128) but fits n = 1 (below 16384). The ones are 0x80, the
    // bits above the low byte are 1, so the result is 81 2C.
    if (value < (uint64_t{1} << (7 * (n + 1)))) {
      const uint8_t ones = static_cast<uint8_t>(0xFF00 >> n);
      std::string out(1, static_cast<char>(ones | static_cast<uint8_t>(value >> (8 * n))));
      PutLe(out, value, n);
      return out;
    }
  }
  // Values from 2^56 upwards: eight leading ones leave no room for value bits in the first byte,
  // so all eight bytes follow.
  std::string out(1, '\xFF');
  PutLe(out, value, 8);
  return out;
}

uint32_t Crc(const std::string &bytes) { return core::Crc32(bytes.data(), bytes.size()); }

FolderLayout LayoutOf(const SzFolder &folder) {
  // Filled by position, so this list must follow the member order of FolderLayout. The empty
  // places are the packed sizes, sub-stream sizes and sub-stream CRCs, and are filled below.
  FolderLayout layout{folder.coders, folder.bonds, folder.packedInputs, {}, folder.crc, {}, {}};
  for (const std::string &p : folder.packed) layout.packedSizes.push_back(p.size());
  for (const std::string &c : folder.contents) {
    layout.subStreamSizes.push_back(c.size());
    // Without CRCs an empty entry is still added, so that sizes and CRCs stay parallel and
    // StreamsInfo can mark the gap as undefined.
    layout.subStreamCrcs.push_back(folder.writeSubStreamCrcs ? std::optional<uint32_t>(Crc(c)) : std::nullopt);
  }
  return layout;
}

// The unpack size and CRC are computed from `contents`, and `packed` is taken as it is: the caller
// must make sure that it decodes to their concatenation.
SzFolder MakeCoderFolder(std::vector<uint8_t> methodId, std::vector<uint8_t> props, std::string packed,
                         const std::vector<std::string> &contents) {
  SzFolder f;
  const std::string all = Concat(contents);
  f.coders.push_back({std::move(methodId), std::move(props), 1, all.size()});
  f.packed.push_back(std::move(packed));
  f.contents = contents;
  // For a single item the folder CRC is also the item's CRC, and StreamsInfo then writes no digest
  // for it. A solid folder relies on the CRCs of its sub-streams instead.
  if (contents.size() == 1) f.crc = Crc(all);
  return f;
}

SzFolder MakeFolder(Method method, const std::vector<std::string> &contents) {
  const std::string all = Concat(contents);
  const uint8_t *data = reinterpret_cast<const uint8_t *>(all.data());
  LzmaSettings settings;
  // The LZMA2 property below is derived from this same value, so the encoder and the header agree
  // on the dictionary a decoder must allocate.
  settings.dictSize = 1u << 20;
  switch (method) {
  case Method::kLzma: {
    LzmaStreamEncoder encoder(settings);
    std::string packed;
    encoder.Encode(data, all.size(), packed);
    encoder.Finish(packed);
    return MakeCoderFolder(method::kLzma, encoder.Properties(), packed, contents);
  }
  case Method::kLzma2:
    return MakeCoderFolder(method::kLzma2, {Lzma2DictionaryProperty(settings.dictSize)},
                           EncodeLzma2Block(data, all.size(), 0, settings), contents);
  case Method::kCopy:
    break;
  }
  return MakeCoderFolder(method::kCopy, {}, all, contents);
}

// The reference points into `items` and is valid only until the next item is added, so set times
// and attributes before that.
SzItem &SevenZipWriter::AddItem(SzItem item) {
  items.push_back(std::move(item));
  return items.back();
}

SzItem &SevenZipWriter::AddStreamItem(const UString &name) {
  SzItem item;
  item.name = name;
  return AddItem(item);
}

// Adds one folder and one stream item together, which keeps the pairing by order. Empty data still
// makes a folder; AddEmptyFile is the form without one.
SzItem &SevenZipWriter::AddFile(const UString &name, const std::string &data, Method method) {
  folders.push_back(MakeFolder(method, {data}));
  return AddStreamItem(name);
}

void SevenZipWriter::AddSolid(const std::vector<std::pair<UString, std::string>> &files, Method method) {
  std::vector<std::string> contents;
  // Items are added in the same order as the contents, because the sub-streams are handed to them
  // in that order.
  for (const auto &f : files) {
    contents.push_back(f.second);
    AddStreamItem(f.first);
  }
  folders.push_back(MakeFolder(method, contents));
}

SzItem &SevenZipWriter::AddEmptyFile(const UString &name) {
  SzItem &item = AddStreamItem(name);
  // Without a stream the item takes no sub-stream, so it may stand between stream items without
  // shifting their data.
  item.hasStream = false;
  return item;
}

SzItem &SevenZipWriter::AddDirectory(const UString &name) {
  SzItem &item = AddEmptyFile(name);
  item.isDir = true;
  return item;
}

SzItem &SevenZipWriter::AddAnti(const UString &name, bool isDir) {
  SzItem &item = AddEmptyFile(name);
  item.isDir = isDir;
  item.isAnti = true;
  return item;
}

std::string PlainHeader(const std::vector<FolderLayout> &folders, const std::vector<SzItem> &items,
                        const std::string &comment, const SzDamage &damage) {
  std::string h(1, static_cast<char>(kHeader));
  if (!folders.empty()) {
    h += static_cast<char>(kMainStreamsInfo);
    h += StreamsInfo(folders, 0, &damage, true);
  }
  if (!items.empty() || damage.numFiles) {
    h += static_cast<char>(kFilesInfo);
    h += EncodeNumber(damage.numFiles ? *damage.numFiles : items.size());
    // emptyStream has one bit for each item, the other two only one for each item without a
    // stream. For a file with data, a folder and an empty file, emptyStream is 0 1 1 (60) and
    // emptyFile is 0 1 (40).
    std::vector<bool> emptyStream, emptyFile, anti;
    for (const SzItem &it : items) {
      emptyStream.push_back(!it.hasStream);
      if (!it.hasStream) {
        emptyFile.push_back(!it.isDir);
        anti.push_back(it.isAnti);
      }
    }
    auto any = [](const std::vector<bool> &v) {
      for (bool b : v)
        if (b) return true;
      return false;
    };
    // Goes before the other two, since a reader needs its count of set bits to know how long they
    // are.
    if (any(emptyStream)) PutProperty(h, kEmptyStream, BitVector(emptyStream));
    if (any(emptyFile)) PutProperty(h, kEmptyFile, BitVector(emptyFile));
    if (any(anti)) PutProperty(h, kAnti, BitVector(anti));

    // The leading zero says that the names are stored here and not externally. Each name follows
    // as UTF-16 with a two-byte zero at its end.
    std::string names(1, '\0');
    for (const SzItem &it : items) {
      for (char16_t c : it.name) PutLe(names, c, 2);
      PutLe(names, 0, 2);
    }
    PutProperty(h, kName, names);

    // Takes a pointer to member, so that one body serves the 64-bit times and the 32-bit
    // attributes. A property that no item defines is left out entirely.
    auto putValues = [&](uint8_t id, auto member, int width) {
      std::vector<std::optional<uint64_t>> values;
      bool anyDefined = false;
      for (const SzItem &it : items) {
        const auto &v = it.*member;
        values.push_back(v ? std::optional<uint64_t>(*v) : std::nullopt);
        anyDefined = anyDefined || v;
      }
      if (anyDefined) PutProperty(h, id, DefinedValues(values, width, true));
    };
    putValues(kCTime, &SzItem::cTime, 8);
    putValues(kATime, &SzItem::aTime, 8);
    putValues(kMTime, &SzItem::mTime, 8);
    putValues(kWinAttrib, &SzItem::attrib, 4);
    putValues(kStartPos, &SzItem::startPos, 8);
    for (const std::string &raw : damage.extraFileProperties) h += raw;
    h += static_cast<char>(kEnd);
  }
  h += static_cast<char>(kEnd);
  h += damage.afterHeaderEnd;
  if (!comment.empty()) {
    PutLe(h, comment.size(), 2);
    h += comment;
  }
  // Runs last, so the patch sees the complete bytes, the comment included.
  if (damage.patchHeader) damage.patchHeader(h);
  return h;
}

std::string SevenZipWriter::BuildPlainHeader() const {
  std::vector<FolderLayout> layouts;
  for (const SzFolder &f : folders) layouts.push_back(LayoutOf(f));
  return PlainHeader(layouts, items, comment, damage);
}

std::string EncodedHeader(const FolderLayout &headerFolder, uint64_t packPos, const std::string &comment) {
  std::string encoded(1, static_cast<char>(kEncodedHeader));
  // No damage is passed on, so overridden counts and positions affect the plain header alone.
  encoded += StreamsInfo({headerFolder}, packPos, nullptr, false);
  if (!comment.empty()) {
    PutLe(encoded, comment.size(), 2);
    encoded += comment;
  }
  return encoded;
}

std::string SevenZipWriter::Build() const {
  std::string packedArea;
  for (const SzFolder &f : folders) packedArea += Concat(f.packed);
  std::string header = BuildPlainHeader();
  if (headerMode != HeaderMode::kPlain) {
    SzFolder headerFolder = MakeFolder(headerMode == HeaderMode::kEncodedLzma ? Method::kLzma : Method::kCopy, {header});
    // Must be taken before the header's own stream is appended. With 1000 packed bytes that stream
    // starts at 1000, while the offset in the signature header later counts both.
    const uint64_t packPos = packedArea.size();
    packedArea += Concat(headerFolder.packed);
    headerFolder.crc = Crc(header);
    header = EncodedHeader(LayoutOf(headerFolder), packPos, encodedComment);
  }
  return WrapHeader(packedArea, header, damage);
}

std::string SignatureHeader(uint64_t nextHeaderOffset, const std::string &nextHeader, const SzDamage &damage) {
  // These 20 bytes are built first because the start header CRC covers them. Overridden values are
  // included in it, so a wrong offset still passes that check unless startHeaderCrc is overridden
  // too.
  std::string tail;
  PutLe(tail, damage.nextHeaderOffset ? *damage.nextHeaderOffset : nextHeaderOffset, 8);
  PutLe(tail, damage.nextHeaderSize ? *damage.nextHeaderSize : nextHeader.size(), 8);
  PutLe(tail, damage.nextHeaderCrc ? *damage.nextHeaderCrc : Crc(nextHeader), 4);
  std::string out("7z\xBC\xAF\x27\x1C", 6);
  out += static_cast<char>(damage.majorVersion);
  out += '\x04';
  PutLe(out, damage.startHeaderCrc ? *damage.startHeaderCrc : Crc(tail), 4);
  return out + tail;
}

std::string WrapHeader(const std::string &packedArea, const std::string &nextHeader, const SzDamage &damage) {
  // The offset counts from the end of the signature header, so it is simply the size of the packed
  // area.
  return SignatureHeader(packedArea.size(), nextHeader, damage) + packedArea + nextHeader;
}

} // namespace selvane::build
