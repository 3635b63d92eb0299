// Fixed facts of the 7z byte layout: the signature header, the property
// identifiers that introduce every header section, and the reader's limits.
#pragma once
#include <cstddef>
#include <cstdint>

namespace selvane::NArchive::N7z {

constexpr size_t kSignatureSize = 6;
constexpr size_t kSignatureHeaderSize = 32;

namespace NID {
enum EEnum : uint64_t {
  kEnd = 0x00,
  kHeader = 0x01,
  kArchiveProperties = 0x02,
  kAdditionalStreamsInfo = 0x03,
  kMainStreamsInfo = 0x04,
  kFilesInfo = 0x05,
  kPackInfo = 0x06,
  kUnpackInfo = 0x07,
  kSubStreamsInfo = 0x08,
  kSize = 0x09,
  kCRC = 0x0A,
  kFolder = 0x0B,
  kCodersUnpackSize = 0x0C,
  kNumUnpackStream = 0x0D,
  kEmptyStream = 0x0E,
  kEmptyFile = 0x0F,
  kAnti = 0x10,
  kName = 0x11,
  kCTime = 0x12,
  kATime = 0x13,
  kMTime = 0x14,
  kWinAttrib = 0x15,
  kEncodedHeader = 0x17,
  kStartPos = 0x18,
  kDummy = 0x19,
};
} // namespace NID

// Counts stored in headers never exceed this.
constexpr uint32_t kMaxCount = 0x7FFFFFFF;
// Coders of one folder, input streams of one coder and of one folder.
constexpr uint32_t kMaxCodersInFolder = 64;
constexpr uint32_t kMaxInStreams = 64;
// The largest header size a signature header may state.
constexpr uint64_t kMaxNextHeaderSize = uint64_t{1} << 62;
// Method ID of 7zAES.
constexpr uint64_t kMethodIdAes = 0x06F10701;
// Folder index of a file that belongs to no folder.
constexpr uint32_t kNoFolder = 0xFFFFFFFF;

} // namespace selvane::NArchive::N7z
