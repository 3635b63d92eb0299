// Coder graphs and packed streams that cannot be run as described, and
// headers that lead back into themselves: each run ends with the right
// result and writes nothing it could not check.
#include "HostileArchiveRun.h"
#include "TestArchive.h"

using namespace selvane;
using namespace selvane::test;

namespace {

SzCoder Copy(uint32_t numInStreams = 1) { return {method::kCopy, {}, numInStreams, 5}; }

// One file "g.bin" of "hello" in a folder of the given coders and bonds.
HostileArchiveMaker Graph(std::vector<SzCoder> coders, std::vector<std::pair<uint32_t, uint32_t>> bonds,
                          std::vector<uint32_t> packedInputs = {}, std::vector<std::string> packed = {"hello"}) {
  return [=](const auto &) {
    SzFolder f;
    f.coders = coders;
    f.bonds = bonds;
    f.packedInputs = packedInputs;
    f.packed = packed;
    f.contents = {"hello"};
    SevenZipWriter w;
    w.AddFolder(f);
    w.AddStreamItem(U("g.bin"));
    return w.Build();
  };
}

const char kUnsupported[] = "ERROR: Unsupported Method : g.bin\n";

// An encoded header whose packed stream is the encoded header itself.
std::string HeaderPackedAsItself() {
  std::string encoded;
  // The header holds its own size; a few rounds settle the size's width.
  for (uint64_t size = 0, last = 1; size != last;) {
    last = size;
    encoded = std::string("\x17\x06", 2) + EncodeNumber(0) + EncodeNumber(1) + "\x09" + EncodeNumber(size) +
              std::string("\x00\x07\x0B", 3) + EncodeNumber(1) + std::string("\x00\x01\x00\x0C", 4) +
              EncodeNumber(size) + std::string("\x00\x00", 2);
    size = encoded.size();
  }
  return WrapHeader("", encoded);
}

// The file's packed stream and the encoded header's are the same bytes: the
// plain header. The file has no CRC, so it comes out as those bytes.
std::string FileSharingTheHeadersPackedStream(std::string &plainHeader) {
  SevenZipWriter w;
  w.AddFile(U("shared.bin"), "");
  plainHeader = w.BuildPlainHeader();
  for (int round = 0; round < 3; ++round) {
    w.folders[0].coders[0].unpackSize = plainHeader.size();
    w.folders[0].packed = {plainHeader};
    w.folders[0].crc.reset();
    w.folders[0].writeSubStreamCrcs = false;
    plainHeader = w.BuildPlainHeader();
  }
  const std::string encoded = std::string("\x17\x06", 2) + EncodeNumber(0) + EncodeNumber(1) + "\x09" +
                              EncodeNumber(plainHeader.size()) + std::string("\x00\x07\x0B", 3) + EncodeNumber(1) +
                              std::string("\x00\x01\x00\x0C", 4) + EncodeNumber(plainHeader.size()) +
                              std::string("\x00\x00", 2);
  return WrapHeader(plainHeader, encoded);
}

std::string SharedHeaderBytes() {
  std::string header;
  FileSharingTheHeadersPackedStream(header);
  return header;
}

const HostileCase kCases[] = {
    {"CoderFeedingItselfIsUnsupported", Graph({Copy(), Copy()}, {{1, 1}}), 2, kUnsupported, {}},
    {"CycleApartFromTheOutputCoderIsUnsupported", Graph({Copy(), Copy(), Copy()}, {{1, 2}, {2, 1}}), 2,
     kUnsupported, {}},
    {"BondFromAMissingCoderIsAnUnsupportedFeature", Graph({Copy(), Copy()}, {{0, 7}}), 2,
     OpenFailure("Unsupported feature"), {}},
    {"BondIntoAMissingStreamIsAnUnsupportedFeature", Graph({Copy(), Copy()}, {{9, 1}}), 2,
     OpenFailure("Unsupported feature"), {}},
    {"SecondInputOfAOneInputCoderIsUnsupported", Graph({Copy(2)}, {}, {0, 1}, {"hel", "lo"}), 2, kUnsupported, {}},
    {"FourInputCoderWithOneInputIsUnsupported", Graph({{method::kBcj2, {}, 1, 5}}, {}), 2, kUnsupported, {}},
    {"PackedStreamBeyondTheFileEndIsAnUnexpectedEnd",
     [](const auto &) {
       SevenZipWriter w;
       w.AddFile(U("a.txt"), "alpha");
       w.damage.patchHeader = [](std::string &h) {
         const size_t at = h.find(std::string("\x06\x00\x01\x09\x05", 5));
         h.replace(at + 4, 1, EncodeNumber(uint64_t{1} << 62));
       };
       return w.Build();
     },
     2, OpenFailure("Unexpected end of archive"), {}},
    {"EncodedHeaderPackedAsItselfIsAHeadersError", [](const auto &) { return HeaderPackedAsItself(); }, 2,
     OpenFailure("Headers Error"), {}},
    {"FileSharingTheHeadersPackedBytesGetsThemWhole",
     [](const auto &) {
       std::string header;
       return FileSharingTheHeadersPackedStream(header);
     },
     0, "", {{"shared.bin", SharedHeaderBytes()}}},
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Structure, HostileArchiveRun, ::testing::ValuesIn(kCases), HostileCaseName);
