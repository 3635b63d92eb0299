// The 7z archive writer: the signature header, the plain and the encoded
// header (streams info with pack, unpack and sub-streams info; files info
// with names, times and attributes), CRCs, pack and unpack sizes. The build
// tool streams folders to disk and describes them with FolderLayout; the
// in-memory SevenZipWriter on top builds whole archives for tests and
// benchmarks: files, empty files, folders and anti-items, folders of any
// coders over packed streams the caller supplies (or Copy/LZMA/LZMA2 made
// here), solid or not, plain or encoded headers, the archive comment, and
// hooks that damage the result on purpose (wrong CRCs, patched header bytes,
// overridden counts).
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/Text.h"

namespace selvane::build {

namespace method {
inline const std::vector<uint8_t> kCopy = {0x00};
inline const std::vector<uint8_t> kLzma = {0x03, 0x01, 0x01};
inline const std::vector<uint8_t> kLzma2 = {0x21};
inline const std::vector<uint8_t> kPpmd = {0x03, 0x04, 0x01};
inline const std::vector<uint8_t> kBcj = {0x03, 0x03, 0x01, 0x03};
inline const std::vector<uint8_t> kBcj2 = {0x03, 0x03, 0x01, 0x1B};
inline const std::vector<uint8_t> kArm64 = {0x0A};
inline const std::vector<uint8_t> kAes = {0x06, 0xF1, 0x07, 0x01};
inline const std::vector<uint8_t> kBZip2 = {0x04, 0x02, 0x02};
} // namespace method

enum class Method { kCopy, kLzma, kLzma2 };

struct SzCoder {
  std::vector<uint8_t> methodId; // most significant byte first
  std::vector<uint8_t> props;
  uint32_t numInStreams = 1;     // more than 1 writes the complex-coder form
  uint64_t unpackSize = 0;
};

// What the header says about one folder; the data itself is elsewhere.
struct FolderLayout {
  std::vector<SzCoder> coders;
  std::vector<std::pair<uint32_t, uint32_t>> bonds; // (input index, coder index)
  std::vector<uint32_t> packedInputs;               // written when there are several
  std::vector<uint64_t> packedSizes;                // the packed streams, in order
  std::optional<uint32_t> crc;                      // CRC of the whole unpacked output
  std::vector<uint64_t> subStreamSizes;             // the items' data, in order
  std::vector<std::optional<uint32_t>> subStreamCrcs;
};

// A folder held in memory: its packed streams and the items' data.
struct SzFolder {
  std::vector<SzCoder> coders;
  std::vector<std::pair<uint32_t, uint32_t>> bonds; // (input index, coder index)
  std::vector<uint32_t> packedInputs;               // written when there are several
  std::vector<std::string> packed;                  // the packed streams, in order
  std::optional<uint32_t> crc;                      // CRC of the whole unpacked output
  std::vector<std::string> contents;                // the sub-streams (items' data), in order
  bool writeSubStreamCrcs = true;
};

FolderLayout LayoutOf(const SzFolder &folder);

// A one-coder folder whose output is the concatenation of `contents`.
SzFolder MakeFolder(Method method, const std::vector<std::string> &contents);
// A one-coder folder over a packed stream the caller encoded.
SzFolder MakeCoderFolder(std::vector<uint8_t> methodId, std::vector<uint8_t> props, std::string packed,
                         const std::vector<std::string> &contents);

struct SzItem {
  UString name;
  bool hasStream = true;
  bool isDir = false;
  bool isAnti = false;
  std::optional<uint64_t> cTime, aTime, mTime, startPos;
  std::optional<uint32_t> attrib;
};

// Deliberate damage, applied while the archive is built.
struct SzDamage {
  std::optional<uint32_t> startHeaderCrc;
  std::optional<uint32_t> nextHeaderCrc;
  std::optional<uint64_t> nextHeaderOffset;
  std::optional<uint64_t> nextHeaderSize;
  uint8_t majorVersion = 0;
  // Numbers written instead of the true ones.
  std::optional<uint64_t> numFiles, numFolders, numPackStreams, packPos;
  // Raw bytes (ID, size, data) appended to the file properties.
  std::vector<std::string> extraFileProperties;
  // Bytes written after the closing End of the plain header (before a comment).
  std::string afterHeaderEnd;
  // Applied to the plain header bytes before they are packed and their CRC taken.
  std::function<void(std::string &)> patchHeader;
};

// The plain header: folders (packed streams from the data start), then items
// bound in order (stream items take the folders' sub-streams one by one).
std::string PlainHeader(const std::vector<FolderLayout> &folders, const std::vector<SzItem> &items,
                        const std::string &comment = {}, const SzDamage &damage = {});
// The encoded header: one folder, whose packed stream lies at `packPos` from
// the data start, decoding to the plain header.
std::string EncodedHeader(const FolderLayout &headerFolder, uint64_t packPos, const std::string &comment = {});
// The 32-byte signature header for a header of `nextHeader` bytes lying
// `nextHeaderOffset` bytes after it.
std::string SignatureHeader(uint64_t nextHeaderOffset, const std::string &nextHeader, const SzDamage &damage = {});

enum class HeaderMode { kPlain, kEncodedCopy, kEncodedLzma };

class SevenZipWriter {
public:
  // One file in a folder of its own (non-solid).
  SzItem &AddFile(const UString &name, const std::string &data, Method method = Method::kCopy);
  // Several files in one folder (solid).
  void AddSolid(const std::vector<std::pair<UString, std::string>> &files, Method method = Method::kLzma);
  SzItem &AddEmptyFile(const UString &name);
  SzItem &AddDirectory(const UString &name);
  SzItem &AddAnti(const UString &name, bool isDir = false);
  // Low level: folders and items are bound in order (stream items take the
  // folders' sub-streams one by one).
  void AddFolder(SzFolder folder) { folders.push_back(std::move(folder)); }
  SzItem &AddItem(SzItem item);
  // An item with a data stream, bound to the next sub-stream.
  SzItem &AddStreamItem(const UString &name);

  std::string Build() const;
  // The plain header as written before any packing (with damage applied).
  std::string BuildPlainHeader() const;

  std::vector<SzFolder> folders;
  std::vector<SzItem> items;
  HeaderMode headerMode = HeaderMode::kPlain;
  std::string comment;        // after the plain header's End
  std::string encodedComment; // after the encoded header's streams info
  SzDamage damage;
};

// The 7z variable-length number.
std::string EncodeNumber(uint64_t value);
// A complete archive around a packed area and the next-header bytes, with
// correct CRCs (unless damaged).
std::string WrapHeader(const std::string &packedArea, const std::string &nextHeader, const SzDamage &damage = {});
uint32_t Crc(const std::string &bytes);

} // namespace selvane::build
