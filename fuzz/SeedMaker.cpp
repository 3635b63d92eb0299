// fuzz_seeds OUTDIR: writes the seed corpus of every fuzz target under
// OUTDIR/<target>/, made with the test writers and the independent encoders
// (liblzma, OpenSSL), so that each target starts from valid input of every
// kind it reads. The fixture archives are added by scripts/fuzz.
#include <lzma.h>
#include <openssl/evp.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Bcj2Input.h"
#include "Bcj2TestEncoder.h"
#include "BZip2Streams.h"
#include "CodeLikeData.h"
#include "DecoderInput.h"
#include "DeflateStreams.h"
#include "FolderBuilders.h"
#include "InstallerBuild.h"
#include "LzmaFilterOracle.h"
#include "LzmaStreams.h"
#include "Ppmd7Encoder.h"
#include "RiscVTestEncoder.h"
#include "TestArchive.h"
#include "ZstdStreams.h"
#include "installer/config/DefaultConfiguration.h"

using namespace selvane::fuzz;
using namespace selvane::test;
namespace fs = std::filesystem;

namespace {

// Writes the seeds of one target into its own directory, numbered from 0 in the order of the Add
// calls. The count lives in the object, so a second Corpus for the same target would overwrite
// seed0 onwards. Inserting an Add call renumbers the seeds after it.
class Corpus {
public:
  Corpus(const fs::path &root, const char *target) : dir_(root / target) { fs::create_directories(dir_); }
  void Add(const std::string &bytes) {
    // The temporary stream is closed at the end of the statement, so each seed is complete on disk
    // before the next one is made. Binary mode keeps newline bytes from being translated.
    std::ofstream(dir_ / ("seed" + std::to_string(count_++)), std::ios::binary) << bytes;
  }

private:
  fs::path dir_;
  int count_ = 0;
};

std::string Str(const std::vector<uint8_t> &v) { return std::string(v.begin(), v.end()); }
std::vector<uint8_t> Vec(const std::string &s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Every combination of the flags that matter for a decoder, on one stream.
void AddFlagVariants(Corpus &corpus, const std::vector<uint8_t> &props, uint32_t outSize, const std::string &stream,
                     bool sizeKnownOnly = false) {
  // The four values are 0, 3, 12 and 17, so each of the five flags is set in at least one seed. A
  // new flag needs a place in this list to be covered.
  for (uint8_t flags : {0, kFlagFinishMode | kFlagGiveInSize, kFlagShortReads | kFlagSmallBuffers,
                        kFlagThreads | kFlagFinishMode}) {
    corpus.Add(DecoderInput::Format(flags, props, outSize, stream));
    // A stream whose end only the output size can tell must be added with sizeKnownOnly. The
    // others get a second seed with the size unknown, which makes eight seeds for each call
    // instead of four.
    if (!sizeKnownOnly) corpus.Add(DecoderInput::Format(flags, props, kUnknownSize, stream));
  }
}

void MakeLzma(const fs::path &root) {
  Corpus corpus(root, "lzma");
  for (uint32_t seed : {1u, 2u}) {
    // The loop value sets both the length, 3000 and then 6000, and the random seed, so the two
    // texts differ in more than size.
    const std::string data = MixedData(3000 * seed, seed);
    const EncodedStream sized = EncodeRawLzma(data, false, 1 << 16);
    AddFlagVariants(corpus, sized.props, uint32_t(data.size()), sized.packed, true);
    const EncodedStream marked = EncodeRawLzma(data, true, 1 << 16);
    AddFlagVariants(corpus, marked.props, uint32_t(data.size()), marked.packed);
  }
}

void MakeLzma2(const fs::path &root) {
  Corpus corpus(root, "lzma2");
  const std::string a = MixedData(5000, 3), b = MixedData(70000, 4);
  const EncodedStream one = EncodeRawLzma2(a, 1 << 16);
  AddFlagVariants(corpus, one.props, uint32_t(a.size()), one.packed);
  // Independent blocks, as the multi-threaded path splits them.
  const std::string joined = JoinLzma2Blocks({EncodeLzma2(a, 1 << 16), EncodeLzma2(b, 1 << 16), EncodeLzma2(a, 1 << 16)});
  // The properties of the single stream also serve the joined one, because every block is encoded
  // with the same 1 << 16. The size covers all three blocks, a twice and b once: 2 * 5000 + 70000
  // = 80000.
  AddFlagVariants(corpus, one.props, uint32_t(a.size() * 2 + b.size()), joined);
}

void MakePpmd(const fs::path &root) {
  Corpus corpus(root, "ppmd");
  const std::string data = MixedData(4000, 5);
  for (unsigned order : {2u, 6u, 32u}) {
    const uint32_t mem = 1u << 20;
    // One byte of order, then the model size in little-endian order: 1 << 20 gives 00 00 10 00.
    // The last byte is 0, so the PPMd target's mask on props[4] leaves these seeds unchanged.
    const std::vector<uint8_t> props = {uint8_t(order), uint8_t(mem), uint8_t(mem >> 8), uint8_t(mem >> 16),
                                        uint8_t(mem >> 24)};
    AddFlagVariants(corpus, props, uint32_t(data.size()), Ppmd7Encode(data, order, mem, false), true);
    AddFlagVariants(corpus, props, uint32_t(data.size()), Ppmd7Encode(data, order, mem, true));
  }
}

// Streams of one and several blocks, and two streams one after the other.
void MakeBZip2(const fs::path &root) {
  Corpus corpus(root, "bzip2");
  // BZip2's first run-length stage covers at most 255 equal bytes at a time, so the 500 bytes of
  // 'r' need two runs (255 + 245), while the 70 of 's' fit into one.
  const std::string small = MixedData(3000, 7), runs = std::string(500, 'r') + "abcd" + std::string(70, 's');
  // Level 1 means blocks of 100,000 bytes, so 120,000 bytes do not fit into one block.
  const std::string big = MixedData(120000, 8);
  AddFlagVariants(corpus, {}, uint32_t(small.size()), EncodeBZip2(small, 1));
  AddFlagVariants(corpus, {}, uint32_t(big.size()), EncodeBZip2(big, 1));
  AddFlagVariants(corpus, {}, uint32_t(small.size() + runs.size()), EncodeBZip2(small, 9) + EncodeBZip2(runs, 2));
}

void MakeBcj2(const fs::path &root) {
  Corpus corpus(root, "bcj2");
  const std::vector<uint8_t> code = MakeCodeLike(CodeKind::kX86, 6000, 6);
  // The callback answers the encoder's question whether to convert a branch. One pass says yes
  // each time and the other no each time, so the side streams differ strongly between the two
  // seeds.
  for (bool convert : {true, false}) {
    const Bcj2Streams s = Bcj2Encode(code, [convert](size_t, uint32_t) { return convert; });
    Bcj2Input in;
    // The index order must be main, call, jump, range-coded, as Bcj2Input expects. Join stores the
    // last three sizes in 16 bits, so none of those streams may reach 65,536 bytes; 6000 bytes of
    // code stay far below that.
    for (unsigned i = 0; i < 4; ++i) in.streams[i] = Str(s[i]);
    AddFlagVariants(corpus, {}, uint32_t(code.size()), in.Join());
  }
}

void MakeFilters(const fs::path &root) {
  Corpus corpus(root, "filters");
  // Pairs the kind of code to generate with the liblzma filter that encodes it. The position in
  // the array becomes the first property byte, which the target uses as an index into kFilters, so
  // both tables must change together.
  struct Filter {
    CodeKind kind;
    uint64_t lzmaId;
  };
  // In the order of the target's filter table; Delta last.
  const Filter filters[] = {{CodeKind::kX86, LZMA_FILTER_X86},     {CodeKind::kPowerPc, LZMA_FILTER_POWERPC},
                            {CodeKind::kIa64, LZMA_FILTER_IA64},   {CodeKind::kArm, LZMA_FILTER_ARM},
                            {CodeKind::kArmThumb, LZMA_FILTER_ARMTHUMB}, {CodeKind::kSparc, LZMA_FILTER_SPARC}};
  for (uint8_t i = 0; i < 6; ++i) {
    // 5003 is a multiple of neither 4 nor 16 (it leaves 3 and 11), so the data ends in an
    // incomplete instruction or bundle that the converter has to pass through.
    const std::vector<uint8_t> plain = MakeCodeLike(filters[i].kind, 5003, i);
    AddFlagVariants(corpus, {i}, uint32_t(plain.size()), Str(FilterWithLiblzma(plain, filters[i].lzmaId)));
  }
  const std::vector<uint8_t> plain = Vec(MixedData(5000, 7));
  // Index 6 is Delta in kFilters. Its property byte holds the distance less one, so 3 matches the
  // distance of 4 given to liblzma.
  AddFlagVariants(corpus, {6, 3}, uint32_t(plain.size()), Str(FilterWithLiblzma(plain, LZMA_FILTER_DELTA, 4)));
  // ARM64 with a start offset, RISC-V from our own encoder.
  const std::vector<uint8_t> arm64 = MakeCodeLike(CodeKind::kArm64, 5003, 7);
  // After the target removes the 7, the properties are 00 10 00 00, which is 0x1000 in
  // little-endian order. This must equal the start offset given to liblzma, or the addresses would
  // be restored wrongly.
  AddFlagVariants(corpus, {7, 0x00, 0x10, 0, 0}, uint32_t(arm64.size()),
                  Str(FilterWithLiblzma(arm64, LZMA_FILTER_ARM64, 1, 0x1000)));
  const std::vector<uint8_t> riscv = MakeCodeLike(CodeKind::kRiscV, 5003, 8);
  std::vector<uint8_t> riscvFiltered = riscv;
  // The encoder works in place, hence the copy. Its start offset of 0 goes with a seed that
  // carries no offset property, only the index 8.
  EncodeBranchRiscV(riscvFiltered.data(), riscvFiltered.size(), 0);
  AddFlagVariants(corpus, {8}, uint32_t(riscv.size()), Str(riscvFiltered));
}

void MakeDeflate(const fs::path &root) {
  Corpus corpus(root, "deflate");
  const std::string plain = MixedData(20000, 12);
  // Stored, fixed, dynamic and Huffman-only blocks; then Deflate64.
  for (const auto &[level, strategy] : {std::pair{0, 0}, std::pair{6, 4}, std::pair{6, 0}, std::pair{6, 2}})
    AddFlagVariants(corpus, {0}, uint32_t(plain.size()), DeflateWithZlib(plain, level, strategy));
  // The copies lie 20,000, 40,000 and 60,000 bytes apart. The last two distances are beyond
  // Deflate's 32 KiB window but inside the 64 KiB of Deflate64.
  const std::string repeated = plain + plain + plain + plain;
  AddFlagVariants(corpus, {1}, uint32_t(repeated.size()), EncodeDeflate64Fixed(repeated, 500));
}

void MakeAes(const fs::path &root) {
  Corpus corpus(root, "aes");
  // The no-hash key form: salt then the UTF-16LE password, zero-padded.
  const std::vector<uint8_t> salt = {1, 2, 3, 4}, iv = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};
  std::vector<uint8_t> key = salt;
  for (char c : std::string("fuzz")) key.insert(key.end(), {uint8_t(c), 0});
  // The 4 salt bytes and the 8 password bytes fill the first 12 bytes, and zeros fill the other 20
  // of the AES-256 key.
  key.resize(32, 0);
  const std::string plain = MixedData(4096, 8);
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key.data(), iv.data());
  // Without padding the ciphertext is as long as the plain text, so the length must be a multiple
  // of 16. 4096 is, and the single update call therefore delivers everything without a final call.
  EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
  std::string cipher(plain.size(), '\0');
  int n = 0;
  EVP_EncryptUpdate(ctx.get(), reinterpret_cast<uint8_t *>(cipher.data()), &n,
                    reinterpret_cast<const uint8_t *>(plain.data()), int(plain.size()));
  // The first byte is 0xFF: 0x3F in the low six bits selects the no-hash form, and the two high
  // bits announce a salt and an IV. The second holds both lengths less one, 3 and 15, as 0x3F.
  // With the 4 and 16 bytes that follow, the properties take 22 bytes.
  std::vector<uint8_t> props = {0x3F | 0x80 | 0x40, uint8_t((salt.size() - 1) << 4 | (iv.size() - 1))};
  props.insert(props.end(), salt.begin(), salt.end());
  props.insert(props.end(), iv.begin(), iv.end());
  AddFlagVariants(corpus, props, uint32_t(plain.size()), cipher);
  // No salt, no IV and a key derived by hashing. The ciphertext belongs to another key, but CBC
  // has no check of its own, so it still decodes to some bytes. The size of 100 ends inside the
  // seventh 16-byte block.
  AddFlagVariants(corpus, {0x02}, 100, cipher.substr(0, 128));
}

std::vector<std::string> MakeArchives() {
  std::vector<std::string> out;
  const std::string text = MixedData(2000, 9);
  {
    // Directory, empty file and anti-item have no data stream, so this header needs the reader's
    // empty-stream, empty-file and anti vectors next to ordinary files.
    SevenZipWriter w;
    w.AddFile(U("a.txt"), text, Method::kCopy).mTime = 132000000000000000ull;
    w.AddFile(U("dir/b.bin"), MixedData(3000, 10), Method::kLzma).attrib = 0x20;
    w.AddDirectory(U("dir"));
    w.AddEmptyFile(U("empty"));
    w.AddAnti(U("gone"));
    w.comment = "comment";
    out.push_back(w.Build());
  }
  for (HeaderMode mode : {HeaderMode::kEncodedCopy, HeaderMode::kEncodedLzma}) {
    SevenZipWriter w;
    w.headerMode = mode;
    w.AddSolid({{U("one"), text}, {U("two"), MixedData(5000, 11)}, {U("three"), ""}}, Method::kLzma2);
    out.push_back(w.Build());
  }
  {
    // LZMA after BCJ2: four packed streams bound into one folder.
    const std::vector<uint8_t> code = MakeCodeLike(CodeKind::kX86, 4000, 12);
    const Bcj2Streams s = Bcj2Encode(code, [](size_t, uint32_t) { return true; });
    const EncodedStream mainPacked = EncodeRawLzma(Str(s.main));
    SzFolder f;
    f.coders = {{method::kBcj2, {}, 4, code.size()}, {method::kLzma, mainPacked.props, 1, s.main.size()}};
    // Inputs are numbered across the coders: BCJ2 has 0 to 3 and LZMA has 4. The bond feeds BCJ2's
    // main input 0 from the output of coder 1, LZMA. The packed streams therefore go to inputs 4,
    // 1, 2 and 3, and f.packed must list them in that same order.
    f.bonds = {{0, 1}};
    f.packedInputs = {4, 1, 2, 3};
    f.packed = {mainPacked.packed, Str(s.call), Str(s.jump), Str(s.rangeCoded)};
    f.contents = {Str(code)};
    SevenZipWriter w;
    w.AddFolder(f);
    w.AddStreamItem(U("x86.bin"));
    out.push_back(w.Build());
  }
  {
    // Encrypted with the fuzz targets' password at a cost within their cap.
    SevenZipWriter w;
    w.AddFolder(EncryptFolder(MakeFolder(Method::kCopy, {text}), "12345678", 6));
    w.AddStreamItem(U("secret.txt"));
    w.AddFile(U("plain.txt"), "plain", Method::kLzma);
    out.push_back(w.Build());
  }
  return out;
}

void MakeArchiveCorpora(const fs::path &root) {
  Corpus open(root, "archive_open"), extract(root, "extract"), search(root, "signature_search");
  for (const std::string &archive : MakeArchives()) {
    open.Add(archive);
    extract.Add(archive);
    // Behind a program, as in a self-extractor, and with a false start.
    search.Add(std::string(512, 'M') + archive);
    // The false start has a valid signature, but the CRC of 20 zero bytes is not the stored 0, so
    // the search must reject it and go on to the real archive at offset 46.
    search.Add(std::string("7z\xBC\xAF\x27\x1C", 6) + std::string(40, '\0') + archive);
  }
}

// The configuration documents an installer reads: the default one and one
// with every part filled in (the table of reading cases is added by
// scripts/fuzz).
void MakeConfiguration(const fs::path &root) {
  Corpus corpus(root, "configuration");
  corpus.Add(selvane::DefaultConfigurationDocument());
  InstallerConfigXml config;
  config.Set("SoftChoosePath", "AppData").Set("SoftFilePath", "Vendor\\App").Set("ExtractAfterRun", "a.exe;b.txt");
  config.AddShortcut({{"ShortcutPos", "Desktop"}, {"ShortcutName", "App"}, {"SourceName", "a.exe"}});
  // A comment and an unknown empty element, which the reader meets among the parts it knows.
  config.AddRaw("<!-- note --><Empty/>");
  corpus.Add(config.Document());
}

// Frames of every block and literal kind libzstd writes, alone and in runs.
void MakeZstd(const fs::path &root) {
  Corpus corpus(root, "zstd");
  const std::string text = MixedData(20000, 5), noise = Str(MakeCodeLike(CodeKind::kX86, 3000, 6));
  // The frames are simply concatenated, so the output size given below is the sum of the three
  // plain sizes.
  const std::string frames = ZstdCompress(text, {19}) + ZstdCompress(noise, {1, false, false}) +
                             ZstdCompress(std::string(5000, 'z'), {3, true, false});
  AddFlagVariants(corpus, {1, 5, 3, 0, 0}, uint32_t(text.size() + noise.size() + 5000), frames);
  AddFlagVariants(corpus, {}, uint32_t(text.size()), ZstdCompress(text, {3, true, true, 10}));
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds OUTDIR\n");
    return 2;
  }
  const fs::path root = argv[1];
  // Each call fills directories of its own, so the order does not matter. An exception, for
  // example from a directory that cannot be created, ends the program with the later corpora
  // unwritten.
  MakeLzma(root);
  MakeLzma2(root);
  MakePpmd(root);
  MakeBZip2(root);
  MakeBcj2(root);
  MakeFilters(root);
  MakeAes(root);
  MakeZstd(root);
  MakeDeflate(root);
  MakeArchiveCorpora(root);
  MakeConfiguration(root);
  return 0;
}
