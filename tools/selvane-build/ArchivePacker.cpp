// Packing a folder into a 7z archive (see the header).
#include "ArchivePacker.h"

#include <cstdio>
#include <memory>

#include "AesKeyMaterial.h"
#include "BlockLayout.h"
#include "CoderStages.h"
#include "PackPlan.h"
#include "PackProgress.h"
#include "SevenZipWriter.h"
#include "codecs/core/Crc32.h"
#include "platform/FileSystem.h"
#include "platform/Memory.h"

namespace selvane::build {
namespace {

constexpr size_t kSignatureHeaderSize = 32;
constexpr uint32_t kMinDictionary = 1u << 12;
// PackFile casts this size to uint32_t for each read, so it has to fit in 32 bits.
constexpr size_t kReadSize = 1u << 20;

// The end of every chain: appends the packed stream to the archive.
class PackedSink final : public ByteStage {
public:
  explicit PackedSink(ArchiveOutput &out) : out_(out) {}
  void Write(const uint8_t *data, size_t size) override {
    out_.Write(data, size);
    written_ += size;
  }
  // The archive goes on after a folder's stream, so ending one chain leaves out_ open.
  void Finish() override {}
  uint64_t Written() const { return written_; }

private:
  ArchiveOutput &out_;
  uint64_t written_ = 0;
};

// What one folder's chain is made of.
struct ChainSpec {
  PackMethod method = PackMethod::kCopy;
  ExecutableKind filter = ExecutableKind::kNone;
  LzmaSettings lzma;
  uint64_t blockSize = 0;  // 0: each folder's default
  unsigned threads = 1;
  unsigned ppmdOrder = 6;
  uint32_t ppmdMemory = 16u << 20;
  // Not owned; null leaves the AES stage out.
  const AesKeyMaterial *key = nullptr;
};

// The stages of one folder, built from the packed end towards the input.
class FolderChain {
public:
  // Each stage refers to the next one and the first one added to sink_, so a FolderChain must stay
  // where it was built. Bytes run against the order of construction: the branch filter, added
  // last, takes the input, then the method's stage, then AES, then the sink.
  FolderChain(const ChainSpec &spec, ArchiveOutput &out) : sink_(out), chainedArm64_(spec.lzma.filter == ChainedFilter::kArm64) {
    ByteStage *next = &sink_;
    if (spec.key) {
      const std::vector<uint8_t> iv = spec.key->NewIv();
      next = Add(std::make_unique<AesStage>(*next, spec.key->Properties(iv), spec.key->Key(), iv.data()));
    }
    // Each method adds one stage, which keeps stages_ non-empty for Input().
    switch (spec.method) {
    case PackMethod::kLzma2:
      next = Add(std::make_unique<Lzma2BlockStage>(*next, spec.lzma, spec.blockSize, spec.threads));
      break;
    case PackMethod::kLzma: next = Add(std::make_unique<LzmaStage>(*next, spec.lzma)); break;
    case PackMethod::kPpmd: next = Add(std::make_unique<PpmdStage>(*next, spec.ppmdOrder, spec.ppmdMemory)); break;
    case PackMethod::kCopy: next = Add(std::make_unique<CopyStage>(*next)); break;
    }
    if (spec.filter == ExecutableKind::kX86) Add(std::make_unique<X86BranchStage>(*next));
  }

  ByteStage &Input() { return *stages_.back(); }

  // Ends the stream and describes the folder: coders from the one reading
  // the packed stream to the one that yields the folder's output, each
  // coder's input bound to the previous one's output. (bsdtar reads a branch
  // filter only in this order.)
  FolderLayout Finish() {
    // Has to come first: stages hold bytes back until they are ended, and those bytes still count
    // towards the next coder's unpack size and Written(), both read below.
    Input().Finish();
    FolderLayout layout;
    for (const auto &stage : stages_) layout.coders.push_back(stage->Coder());
    // liblzma ran the ARM64 filter inside the compressor: same size in and out.
    if (chainedArm64_) layout.coders.push_back({method::kArm64, {}, 1, layout.coders.back().unpackSize});
    // With x86, LZMA2 and a password, the coders are 0 AES, 1 LZMA2 and 2 BCJ, bound as {1, 0} and
    // {2, 1}; a single coder needs no bond.
    for (uint32_t k = 1; k < layout.coders.size(); ++k) layout.bonds.push_back({k, k - 1});
    layout.packedSizes.push_back(sink_.Written());
    return layout;
  }

private:
  // The stages live on the heap, so references between them survive the vector's growth.
  CoderStage *Add(std::unique_ptr<CoderStage> stage) {
    stages_.push_back(std::move(stage));
    return stages_.back().get();
  }

  PackedSink sink_;
  bool chainedArm64_;
  // Declared after sink_, so the stages are destroyed while the sink still exists.
  std::vector<std::unique_ptr<CoderStage>> stages_;  // packed end first
};

const char *FilterName(ExecutableKind kind) {
  return kind == ExecutableKind::kX86 ? "x86 BCJ + " : kind == ExecutableKind::kArm64 ? "ARM64 + " : "";
}

const char *MethodName(PackMethod method) {
  switch (method) {
  case PackMethod::kLzma2: return "LZMA2";
  case PackMethod::kLzma: return "LZMA";
  case PackMethod::kPpmd: return "PPMd";
  case PackMethod::kCopy: return "Copy";
  }
  return "";
}

// The compression settings every folder shares; each folder then shrinks
// the dictionary or model to its own size.
ChainSpec BaseSpec(const PackOptions &o, const AesKeyMaterial *key) {
  ChainSpec spec;
  // Level 0 overrides whatever method was asked for.
  spec.method = o.level == 0 ? PackMethod::kCopy : o.method;
  spec.key = key;
  // 0 threads means one per processor, and at least one if the count comes back as 0.
  spec.threads = o.threads ? o.threads : std::max(1u, platform::ProcessorCount());
  if (spec.method == PackMethod::kLzma2 || spec.method == PackMethod::kLzma) {
    spec.lzma.level = o.level;
    spec.lzma.dictSize = LevelDictionarySize(o.level);
    // Whole 16-byte units, so that block starts keep every instruction
    // alignment a branch filter converts by.
    spec.blockSize = o.blockSize & ~uint64_t{15};
  }
  // Both tables are indexed by level, which must be 0 to 9; level 5 gives order 6 and 16 MiB.
  static const unsigned kPpmdOrders[10] = {4, 4, 4, 4, 6, 6, 8, 16, 24, 32};
  static const unsigned kPpmdMemoryMiB[10] = {1, 1, 2, 4, 8, 16, 32, 64, 128, 256};
  spec.ppmdOrder = kPpmdOrders[o.level];
  spec.ppmdMemory = kPpmdMemoryMiB[o.level] << 20;
  return spec;
}

// Takes the base by value, so one folder's smaller dictionary or model does not carry over to the
// next.
ChainSpec SpecForFolder(ChainSpec spec, const FolderPlan &folder) {
  spec.filter = spec.method == PackMethod::kCopy ? ExecutableKind::kNone : folder.filter;
  // A requested size below 16 was rounded down to 0 in BaseSpec and gets the default as well.
  if (spec.blockSize == 0) spec.blockSize = DefaultBlockSize(folder.size, spec.lzma.dictSize);
  // No match reaches back further than the folder is long. The comparison also ensures that the
  // cast loses nothing; a 1 KiB folder gets the 4 KiB minimum.
  if (folder.size < spec.lzma.dictSize)
    spec.lzma.dictSize = std::max<uint32_t>(kMinDictionary, static_cast<uint32_t>(folder.size));
  // Four times the folder, at least 1 MiB: with 16 MiB as the base, a 3 MiB folder gets 12 MiB and
  // a 100 KiB one gets 1 MiB.
  if (folder.size < spec.ppmdMemory / 4)
    spec.ppmdMemory = std::max<uint32_t>(1u << 20, static_cast<uint32_t>(folder.size * 4));
  // liblzma converts ARM64 code in front of its own compressors only.
  const bool lzmaFamily = spec.method == PackMethod::kLzma2 || spec.method == PackMethod::kLzma;
  // With LZMA or LZMA2 the filter stays kArm64 as well, since ListPlan names it from there;
  // FolderChain adds a separate stage for kX86 alone.
  if (spec.filter == ExecutableKind::kArm64) {
    if (lzmaFamily) spec.lzma.filter = ChainedFilter::kArm64;
    else spec.filter = ExecutableKind::kNone;
  }
  return spec;
}

// Streams one file into the chain; returns its CRC.
uint32_t PackFile(const SourceEntry &e, ByteStage &input, std::vector<uint8_t> &buffer, PackProgress &progress) {
  platform::InputFile file;
  if (!file.Open(e.path)) throw PackError("cannot read " + Utf16ToUtf8(e.path));
  uint32_t crc = 0;
  uint64_t done = 0;
  for (;;) {
    uint32_t got = 0;
    if (!file.Read(buffer.data(), static_cast<uint32_t>(buffer.size()), got))
      throw PackError("cannot read " + Utf16ToUtf8(e.path));
    if (got == 0) break;
    // A chunk that would pass the scanned size is dropped whole, so the chain never takes more of
    // a file than its recorded size.
    if (done + got > e.size) break;
    // Taken over the file's own bytes, before any filter, compressor or cipher.
    crc = core::Crc32Update(crc, buffer.data(), got);
    input.Write(buffer.data(), got);
    done += got;
    progress.AddBytes(got);
  }
  // A file scanned at 10 bytes that yields 7 ends here. Its bytes are already in the chain, so the
  // whole pack is given up, not just this file.
  if (done != e.size) throw PackError(Utf16ToUtf8(e.path) + " changed while it was being packed");
  progress.FileDone();
  return crc;
}

SzItem ItemOf(const SourceEntry &e) {
  SzItem item;
  item.name = e.archiveName;
  item.isDir = e.isDirectory;
  // In 7z an empty file has no stream, just like a directory.
  item.hasStream = !e.isDirectory && e.size != 0;
  item.mTime = e.modificationTime;
  item.attrib = e.attributes;
  return item;
}

void ListPlan(const PackPlan &plan, const std::vector<SourceEntry> &entries, const ChainSpec &base) {
  for (size_t f = 0; f < plan.folders.size(); ++f) {
    const FolderPlan &folder = plan.folders[f];
    // Derived just as for packing, so the listing shows the filter that a folder really gets.
    const ChainSpec spec = SpecForFolder(base, folder);
    std::printf("folder %zu: %s%s%s, %zu files, %llu bytes\n", f + 1, FilterName(spec.filter),
                MethodName(spec.method), base.key ? " + AES-256" : "", folder.files.size(),
                static_cast<unsigned long long>(folder.size));
    for (size_t i : folder.files) std::printf("  %s\n", Utf16ToUtf8(entries[i].archiveName).c_str());
  }
  if (!plan.itemsWithoutStream.empty()) std::printf("without data:\n");
  for (size_t i : plan.itemsWithoutStream)
    std::printf("  %s%s\n", Utf16ToUtf8(entries[i].archiveName).c_str(), entries[i].isDirectory ? "/" : "");
}

// The plain header, packed with LZMA where this build has it and encrypted
// when the names are to be hidden; as it stands otherwise.
std::string NextHeader(const std::string &plain, uint64_t packPos, const AesKeyMaterial *key, ArchiveOutput &out,
                       uint64_t &written) {
  const bool compress = LzmaEncodingAvailable();
  if (!compress && !key) return plain;
  ChainSpec spec;
  spec.method = compress ? PackMethod::kLzma : PackMethod::kCopy;
  // The minimum is taken before the cast, so a huge header cannot wrap: 1000 bytes give 4 KiB, 20
  // MiB give 16 MiB.
  spec.lzma.dictSize = std::max<uint32_t>(kMinDictionary, static_cast<uint32_t>(std::min<size_t>(plain.size(), 1u << 24)));
  spec.key = key;
  // This chain writes straight to the archive, so it must run after the last folder and before the
  // returned record is written.
  FolderChain chain(spec, out);
  chain.Input().Write(reinterpret_cast<const uint8_t *>(plain.data()), plain.size());
  FolderLayout layout = chain.Finish();
  layout.crc = Crc(plain);
  // The packed header lies between the folders' streams and the returned record, so the caller's
  // total has to move past it.
  written += layout.packedSizes[0];
  return EncodedHeader(layout, packPos);
}

} // namespace

// The signature header comes last because it needs the next header's place and content. If
// anything throws before that, the archive still starts with zeros, which are no 7z signature.
PackSummary PackFolder(const PackOptions &options, ArchiveOutput &out) {
  const std::vector<SourceEntry> entries = ScanSourceTree(options.sourceFolder);
  std::unique_ptr<AesKeyMaterial> key;
  if (options.password) key = std::make_unique<AesKeyMaterial>(*options.password);
  const ChainSpec base = BaseSpec(options, key.get());
  const PackPlan plan = PlanFolders(entries, base.method != PackMethod::kCopy);
  if (options.verbose) ListPlan(plan, entries, base);

  PackSummary summary;
  for (const FolderPlan &f : plan.folders) {
    summary.files += f.files.size();
    summary.bytes += f.size;
  }
  PackProgress progress(summary.bytes, summary.files);
  const std::string placeholder(kSignatureHeaderSize, '\0');
  out.Write(placeholder.data(), placeholder.size());

  std::vector<FolderLayout> layouts;
  std::vector<SzItem> items;
  std::vector<uint8_t> buffer(kReadSize);
  uint64_t packed = 0;
  for (const FolderPlan &folder : plan.folders) {
    FolderChain chain(SpecForFolder(base, folder), out);
    std::vector<uint64_t> sizes;
    std::vector<std::optional<uint32_t>> crcs;
    // Items, sizes and CRCs follow the order in which the bytes enter the chain. 7z pairs items
    // with sub-streams by position, so a different order in one list would give files each other's
    // data.
    for (size_t i : folder.files) {
      crcs.push_back(PackFile(entries[i], chain.Input(), buffer, progress));
      sizes.push_back(entries[i].size);
      items.push_back(ItemOf(entries[i]));
    }
    FolderLayout layout = chain.Finish();
    layout.subStreamSizes = sizes;
    layout.subStreamCrcs = crcs;
    packed += layout.packedSizes[0];
    layouts.push_back(std::move(layout));
  }
  progress.End();
  for (size_t i : plan.itemsWithoutStream) items.push_back(ItemOf(entries[i]));

  std::string nextHeader;
  // With nothing to pack there is no header at all: the offset is 0 and the archive is just the
  // 32-byte signature header.
  if (!items.empty()) {
    const uint64_t headerPackPos = packed;
    nextHeader = NextHeader(PlainHeader(layouts, items), headerPackPos, options.encryptNames ? key.get() : nullptr,
                            out, packed);
    out.Write(nextHeader.data(), nextHeader.size());
  }
  // The offset counts from the end of the signature header: 1000 bytes of folder streams and an
  // 80-byte packed header make it 1080, which is byte 1112 of the archive.
  const std::string signature = SignatureHeader(nextHeader.empty() ? 0 : packed, nextHeader);
  out.Rewrite(0, signature.data(), signature.size());
  summary.archiveSize = kSignatureHeaderSize + packed + nextHeader.size();
  return summary;
}

} // namespace selvane::build
