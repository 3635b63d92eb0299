// Sizes, counts and memory demands an archive declares but cannot back: each
// run ends with the right result while the program stays small.
#include "HostileArchiveRun.h"
#include "LzmaStreams.h"
#include "Ppmd7Encoder.h"
#include "TestArchive.h"

using namespace selvane;
using namespace selvane::test;

namespace {

// Builds small archives whose headers overstate sizes, counts or decoder memory, and lists what a
// run on them must produce. The helpers wrap one kibibyte of shared data in a single-coder folder
// and swap in the declared size or property under test, so the packed bytes stay decodable
// wherever success is expected. kCases pairs the archive makers with their expected results, and
// the instantiation at the end hands the table to the fixture HostileArchiveRun.
const std::vector<uint8_t> kPpmd = {0x03, 0x04, 0x01};
const std::vector<uint8_t> kZstd = {0x04, 0xF7, 0x11, 0x01};

// Generated once and returned by reference, so the bytes a case packs and the bytes it expects
// back are the same object.
const std::string &OneKibibyte() {
  static const std::string data = MixedData(1024, 5);
  return data;
}

// One file "d.bin" of `data` in a folder of one coder over `packed`.
std::string OneCoderArchive(const std::vector<uint8_t> &methodId, const std::vector<uint8_t> &props,
                            const std::string &packed, const std::string &data) {
  SevenZipWriter w;
  w.AddFolder(MakeCoderFolder(methodId, props, packed, {data}));
  w.AddStreamItem(U("d.bin"));
  return w.Build();
}

// A Copy file of five bytes whose folder claims `size` bytes of output.
HostileArchiveMaker CopyClaiming(uint64_t size) {
  // Captures the size by value because the maker is called after CopyClaiming has returned.
  return [size](const auto &) {
    SevenZipWriter w;
    w.AddFile(U("big.bin"), "hello");
    // Only the declared output grows. The packed stream is still "hello", so a Copy coder runs dry
    // after five bytes.
    w.folders[0].coders[0].unpackSize = size;
    w.folders[0].crc.reset();
    return w.Build();
  };
}

std::string LzmaWithDictionary(uint32_t dictSize) {
  EncodedStream e = EncodeRawLzma(OneKibibyte());
  // Bytes 1 to 4 of the LZMA properties hold the dictionary size, low byte first: 0x01020304 would
  // be stored as 04 03 02 01. The stream itself stays valid, since its distances reach back less
  // than one kibibyte and fit any larger dictionary.
  for (int i = 0; i < 4; ++i) e.props[1 + i] = static_cast<uint8_t>(dictSize >> (8 * i));
  return OneCoderArchive(method::kLzma, e.props, e.packed, OneKibibyte());
}

std::string Lzma2WithDictionaryProperty(uint8_t prop) {
  const EncodedStream e = EncodeRawLzma2(OneKibibyte());
  // The encoder's own property byte is dropped for `prop`. 40 is the largest the format defines, a
  // dictionary of 4 GiB less one byte, and 41 is the first value past it.
  return OneCoderArchive(method::kLzma2, {prop}, e.packed, OneKibibyte());
}

std::vector<uint8_t> PpmdProps(uint8_t order, uint32_t memory) {
  // Low byte first after the order: order 64 with memory 0xFFFFFFDB becomes 64, DB, FF, FF, FF.
  return {order, uint8_t(memory), uint8_t(memory >> 8), uint8_t(memory >> 16), uint8_t(memory >> 24)};
}

std::string PpmdArchive(uint8_t order, uint32_t memory) {
  // Beyond the limits the decoder refuses the properties; any stream serves.
  const bool valid = order <= 64 && memory <= 0xFFFFFFDB;
  // The data is encoded with the same order and memory the properties declare, because a PPMd
  // decoder has to rebuild the encoder's model step by step.
  const std::string packed = valid ? Ppmd7Encode(OneKibibyte(), order, memory) : std::string(16, '\0');
  return OneCoderArchive(kPpmd, PpmdProps(order, memory), packed, OneKibibyte());
}

// One Zstandard frame of `descriptor` and its following header bytes, then
// OneKibibyte() as a raw block.
std::string ZstdArchive(const std::string &header) {
  // A raw block header is three bytes, low byte first: bit 0 marks the last block, two zero bits
  // mean raw, and the size starts at bit 3. For 1024 that is 0x2000 | 1 = 0x2001, stored as 01 20
  // 00.
  const std::string block = {char(1 | (1024 << 3 & 0xFF)), char((1024 << 3) >> 8), 0};
  // The header is passed as a counted string because it may hold zero bytes. In "\x00\xFF" the
  // second byte is the window descriptor: exponent 31 and mantissa 7 give 2^41 * 15/8 bytes, or
  // 3.75 TiB.
  return OneCoderArchive(kZstd, {1, 5, 3, 0, 0}, std::string("\x28\xB5\x2F\xFD", 4) + header + block + OneKibibyte(),
                         OneKibibyte());
}

// The names must match those the last case adds, e0 to e4999.
std::map<std::string, std::string> ManyEmptyFiles() {
  std::map<std::string, std::string> files;
  for (int i = 0; i < 5000; ++i) files["e" + std::to_string(i)] = "";
  return files;
}

// A row holds the test name, the archive maker, the expected result code, the expected error text
// and the expected files by name.
const HostileCase kCases[] = {
    {"UnpackSizeOfTwoToTheSixtyFourMinusOneIsADataError", CopyClaiming(UINT64_MAX), 2,
     "ERROR: Data Error : big.bin\n", {}},
    {"UnpackSizeOfATebibyteLeavesNoPreallocatedFile", CopyClaiming(uint64_t{1} << 40), 2,
     "ERROR: Data Error : big.bin\n", {}},
    {"SubStreamSizesNearTwoToTheSixtyFourAreDataErrors",
     [](const auto &) {
       SevenZipWriter w;
       w.AddSolid({{U("a"), "aa"}, {U("b"), "bb"}}, Method::kCopy);
       w.folders[0].coders[0].unpackSize = UINT64_MAX;
       w.damage.patchHeader = [](std::string &h) {
         // Matches the sub-stream count 2 followed by the first size 2. Changing the number of
         // files or the length of "aa" means changing this pattern too.
         const size_t at = h.find(std::string("\x0D\x02\x09\x02", 4));
         // Only the first size is stored; the second is what remains of the folder, here
         // UINT64_MAX - (UINT64_MAX - 1) = 1. The sizes therefore add up without overflow, and
         // only the missing data can give them away.
         h.replace(at + 3, 1, EncodeNumber(UINT64_MAX - 1));
       };
       return w.Build();
     },
     2, "ERROR: Data Error : a\nERROR: Data Error : b\n", {}},
    {"FileCountOfTwoToTheSixtyFourMinusOneIsAnUnsupportedFeature",
     [](const auto &) {
       SevenZipWriter w;
       w.AddFile(U("a.txt"), "alpha");
       // The header still describes one file; only the count is replaced.
       w.damage.numFiles = UINT64_MAX;
       return w.Build();
     },
     2, OpenFailure("Unsupported feature"), {}},
    {"LzmaDictionaryOfFourGibibytesDecodesOneKibibyte", [](const auto &) { return LzmaWithDictionary(0xFFFFFFFF); },
     0, "", {{"d.bin", OneKibibyte()}}},
    {"Lzma2DictionaryOfTheLargestPropertyDecodesOneKibibyte",
     [](const auto &) { return Lzma2WithDictionaryProperty(40); }, 0, "", {{"d.bin", OneKibibyte()}}},
    {"Lzma2DictionaryPropertyBeyondTheLargestIsUnsupported",
     [](const auto &) { return Lzma2WithDictionaryProperty(41); }, 2, "ERROR: Unsupported Method : d.bin\n", {}},
    {"PpmdModelOfTheLargestSizeAndOrderDecodesOneKibibyte", [](const auto &) { return PpmdArchive(64, 0xFFFFFFDB); },
     0, "", {{"d.bin", OneKibibyte()}}},
    {"PpmdModelOneByteBeyondTheLargestIsUnsupported", [](const auto &) { return PpmdArchive(6, 0xFFFFFFDC); }, 2,
     "ERROR: Unsupported Method : d.bin\n", {}},
    {"PpmdOrderBeyondTheLargestIsUnsupported", [](const auto &) { return PpmdArchive(65, 1 << 20); }, 2,
     "ERROR: Unsupported Method : d.bin\n", {}},
    {"ZstdWindowOfNearlyFourTebibytesDecodesOneKibibyte",
     [](const auto &) { return ZstdArchive(std::string("\x00\xFF", 2)); }, 0, "", {{"d.bin", OneKibibyte()}}},
    {"ZstdFrameNeedingADictionaryIsUnsupported",
     [](const auto &) { return ZstdArchive(std::string("\x03\x58\x78\x56\x34\x12", 6)); }, 2,
     "ERROR: Unsupported Method : d.bin\n", {}},
    {"ThousandsOfEmptyFilesAreAllCreated",
     [](const auto &) {
       SevenZipWriter w;
       for (int i = 0; i < 5000; ++i) w.AddEmptyFile(U(("e" + std::to_string(i)).c_str()));
       return w.Build();
     },
     0, "", ManyEmptyFiles()},
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Sizes, HostileArchiveRun, ::testing::ValuesIn(kCases), HostileCaseName);
