// The method combination archives (see the header).
#include "MethodArchives.h"

#include <lzma.h>

#include <cstdlib>
#include <ostream>
#include <stdexcept>

#include "CodeLikeData.h"
#include "DeflateStreams.h"
#include "LzmaFilterOracle.h"
#include "LzmaStreams.h"
#include "RiscVTestEncoder.h"
#include "TestPaths.h"

namespace selvane::test {

namespace {

// Coder ids as a folder lists them, kept as byte vectors because their lengths differ: four bytes
// for kArm, one for kArm64.
const std::vector<uint8_t> kDeflate = {0x04, 0x01, 0x08};
const std::vector<uint8_t> kDeflate64 = {0x04, 0x01, 0x09};
const std::vector<uint8_t> kArm = {0x03, 0x03, 0x05, 0x01};
const std::vector<uint8_t> kArm64 = {0x0A};
const std::vector<uint8_t> kRiscV = {0x0B};

std::string Str(const std::vector<uint8_t> &v) { return std::string(v.begin(), v.end()); }

// The packed stream cut after two thirds. (A flipped byte is no sure damage:
// in stored or literal-only blocks it decodes to wrong bytes that only the
// item's CRC can catch.)
std::string Damage(const std::string &packed, bool damaged) {
  // A packed stream of 900 bytes keeps its first 600. The folder is built from the shortened
  // stream, while the expected plain data stays whole.
  return damaged ? packed.substr(0, packed.size() * 2 / 3) : packed;
}

// A folder [filter <- packer]: the filter's input is bound to the packer's output.
SzFolder FilteredFolder(const std::vector<uint8_t> &filter, std::vector<uint8_t> filterProps,
                        const std::vector<uint8_t> &packer, std::vector<uint8_t> packerProps, std::string packed,
                        const std::string &plain) {
  // MakeCoderFolder sets up the folder for the packer alone; the coder list is then replaced by
  // the pair. packerProps is copied here and moved only in the next line, so the two lines cannot
  // change places.
  SzFolder f = MakeCoderFolder(packer, packerProps, std::move(packed), {plain});
  // Both coders have the plain size as their output size, because a branch filter changes bytes
  // but not the length. The bond below refers to positions in this list, so the filter must stay
  // at 0 and the packer at 1.
  f.coders = {{filter, std::move(filterProps), 1, plain.size()}, {packer, std::move(packerProps), 1, plain.size()}};
  f.bonds = {{0, 1}};
  return f;
}

// Wraps one folder holding one item into an archive. The plain data given here is what tests
// expect after extraction, so it must be the data from before filtering and packing.
KnownArchive OneFolder(SzFolder folder, const std::string &name, const std::string &plain) {
  SevenZipWriter w;
  w.AddFolder(std::move(folder));
  w.AddStreamItem(U(name.c_str()));
  return {w.Build(), {{name, plain}}};
}

// Deflate written by an independent 7z writer.
KnownArchive BsdtarDeflate(bool damaged) {
  // The scratch folder holds both the input and the archive, so the bytes are read into memory
  // before it goes out of scope.
  ScratchDir dir("bsdtar-deflate");
  const std::string text = MixedData(300000, 31);
  WriteFileBytes(dir.path() / "text.txt", text);
  const std::string archive = (dir.path() / "a.7z").string();
  // Changing into the folder first makes the archive store the bare name text.txt, which the
  // returned item relies on. The && also turns a failed cd into a failed command.
  const std::string command = "cd '" + dir.path().string() +
                              "' && bsdtar --format 7zip --options 7zip:compression=deflate -cf a.7z text.txt";
  if (std::system(command.c_str()) != 0) throw std::runtime_error("bsdtar failed: " + command);
  // The damage below flips four bits of one byte, 1000 bytes into the packed stream, and leaves
  // the archive's length and every other byte as they were.
  std::string bytes = ReadFileBytes(archive);
  // The packed stream starts right after the 32-byte signature header.
  if (damaged) bytes[32 + 1000] = static_cast<char>(bytes[32 + 1000] ^ 0x55);
  return {bytes, {{"text.txt", text}}};
}

// The filter is named twice: by its 7z id for the folder and by its liblzma id for producing the
// data. Both must mean the same filter, or even the undamaged archive would extract to wrong
// bytes.
KnownArchive FilterOverDeflate(const std::vector<uint8_t> &filter, CodeKind kind, uint64_t lzmaFilter,
                               bool damaged) {
  // 200001 is 4 * 50000 + 1, so for a filter working on four-byte instructions one byte is left
  // over at the end, which has to pass through unchanged.
  const std::vector<uint8_t> plain = MakeCodeLike(kind, 200001, 5);
  const std::string packed = Damage(DeflateWithZlib(Str(FilterWithLiblzma(plain, lzmaFilter))), damaged);
  return OneFolder(FilteredFolder(filter, {}, kDeflate, {}, packed, Str(plain)), "program.bin", Str(plain));
}

// ARM code with Deflate beside ARM64 code with LZMA2, as in a package for
// both processors.
KnownArchive ArmAndArm64(bool damaged) {
  // Each program gets a folder of its own with its own coders, so one archive needs two different
  // chains. Only the ARM folder is ever damaged; the ARM64 one stays intact in both variants.
  const std::vector<uint8_t> arm = MakeCodeLike(CodeKind::kArm, 120000, 6);
  const std::vector<uint8_t> arm64 = MakeCodeLike(CodeKind::kArm64, 160000, 7);
  const std::string armPacked = Damage(DeflateWithZlib(Str(FilterWithLiblzma(arm, LZMA_FILTER_ARM))), damaged);
  const EncodedStream arm64Packed = EncodeRawLzma2(Str(FilterWithLiblzma(arm64, LZMA_FILTER_ARM64)));
  SevenZipWriter w;
  // Each item is added right after the folder that holds its data, which keeps names and contents
  // paired.
  w.AddFolder(FilteredFolder(kArm, {}, kDeflate, {}, armPacked, Str(arm)));
  w.AddStreamItem(U("armhf/app"));
  w.AddFolder(FilteredFolder(kArm64, {}, method::kLzma2, arm64Packed.props, arm64Packed.packed, Str(arm64)));
  w.AddStreamItem(U("arm64/app"));
  return {w.Build(), {{"armhf/app", Str(arm)}, {"arm64/app", Str(arm64)}}};
}

KnownArchive Deflate64(bool damaged) {
  const std::string base = MixedData(90000, 8);
  // The sample is 280000 bytes long: the same 90000 bytes twice, then 100000 bytes from another
  // seed.
  const std::string plain = base + base + MixedData(100000, 9);
  return OneFolder(MakeCoderFolder(kDeflate64, {}, Damage(EncodeDeflate64Fixed(plain), damaged), {plain}),
                   "data64.bin", plain);
}

KnownArchive RiscVOverLzma2(bool damaged) {
  const std::vector<uint8_t> plain = MakeCodeLike(CodeKind::kRiscV, 150001, 9);
  // The filter works in place, so it gets a copy; the untouched plain bytes are still needed as
  // the expected contents.
  std::vector<uint8_t> filtered = plain;
  EncodeBranchRiscV(filtered.data(), filtered.size(), 0);
  const EncodedStream packed = EncodeRawLzma2(Str(filtered));
  return OneFolder(FilteredFolder(kRiscV, {}, method::kLzma2, packed.props, Damage(packed.packed, damaged),
                                  Str(plain)),
                   "riscv.bin", Str(plain));
}

} // namespace

// GoogleTest finds this function by argument-dependent lookup, so it must stay in the namespace of
// MethodArchiveCase.
void PrintTo(const MethodArchiveCase &c, std::ostream *os) { *os << c.name; }

// The item armhf/app gives two entries, the file itself and armhf as a folder. Only the part
// before the first slash is added, so for a/b/c.txt there is an entry for a but none for a/b.
// Items sharing a folder set the same entry again.
std::map<std::string, std::string> ExpectedTree(const KnownArchive &archive) {
  std::map<std::string, std::string> tree;
  for (const KnownItem &item : archive.items) {
    tree[item.name] = item.data;
    const size_t slash = item.name.find('/');
    if (slash != std::string::npos) tree[item.name.substr(0, slash)] = "<dir>";
  }
  return tree;
}

// The list is built at the first call and lives until the program ends, so the reference stays
// valid. No archive is made until a case's make is called, so listing the cases does not run
// bsdtar. The lambdas fix the filter, code kind and liblzma id, leaving only the damage flag open.
const std::vector<MethodArchiveCase> &MethodArchiveCases() {
  static const std::vector<MethodArchiveCase> cases = {
      {"DeflateByBsdtar", BsdtarDeflate},
      {"BcjOverDeflate", [](bool d) { return FilterOverDeflate(method::kBcj, CodeKind::kX86, LZMA_FILTER_X86, d); }},
      {"Arm64OverDeflate",
       [](bool d) { return FilterOverDeflate(kArm64, CodeKind::kArm64, LZMA_FILTER_ARM64, d); }},
      {"ArmAndArm64InOneArchive", ArmAndArm64},
      {"Deflate64", Deflate64},
      {"RiscVOverLzma2", RiscVOverLzma2},
  };
  return cases;
}

} // namespace selvane::test
