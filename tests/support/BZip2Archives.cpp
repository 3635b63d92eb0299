// The BZip2 archive table and its checks.
#include "BZip2Archives.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <stdexcept>

#include "BZip2Streams.h"
#include "ConsoleScreen.h"
#include "FolderBuilders.h"
#include "LzmaStreams.h"
#include "TestArchive.h"
#include "TestPaths.h"
#include "console/ConsoleTexts.h"

namespace selvane::test {
namespace {

namespace fs = std::filesystem;

// Built on first use and then shared, so the archives and their expected trees hold the same
// bytes.
const std::string &Big() {  // several 900k blocks
  static const std::string data = MixedData(2500000, 21);
  return data;
}

// Writes the tree to a scratch folder, has bsdtar pack it and returns the archive's bytes. The
// paths stand in single quotes in the shell command, so they must not contain one.
std::string Bsdtar(const std::map<std::string, std::string> &tree) {
  ScratchDir dir("bzip2-bsdtar");
  for (const auto &[path, data] : tree) {
    fs::create_directories((dir / "tree" / path).parent_path());
    WriteFileBytes(dir / "tree" / path, data);
  }
  const std::string command = "bsdtar --format 7zip --options 7zip:compression=bzip2 -cf '" +
                              (dir / "x.7z").string() + "' -C '" + (dir / "tree").string() + "' . 2>&1";
  const int status = std::system(command.c_str());
  // The exit code means something only after a normal exit, hence the order of the tests.
  if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error("bsdtar failed: " + command);
  return ReadFileBytes(dir / "x.7z");
}

EncodedStream PackBZip2(const std::string &data) { return {{}, EncodeBZip2(data, 9)}; }

// Names must follow the order of the folder's contents, one for each.
std::string Archive(SzFolder folder, const std::vector<std::string> &names) {
  SevenZipWriter w;
  w.AddFolder(std::move(folder));
  for (const std::string &name : names) w.AddStreamItem(U(name.c_str()));
  return w.Build();
}

// The items' data as one solid BZip2 folder of several streams, cut where
// parallel compressors cut: every 700000 bytes, whatever the item bounds.
SzFolder MultiStreamFolder(const std::vector<std::string> &contents, int level) {
  std::string all;
  for (const std::string &c : contents) all += c;
  std::string packed;
  // For the 2500004 bytes of the solid case this makes three streams of 700000 and one of 400004,
  // so big.bin spans all four and the tail shares the last one.
  for (size_t pos = 0; pos < all.size(); pos += 700000) packed += EncodeBZip2(all.substr(pos, 700000), level);
  return MakeCoderFolder(method::kBZip2, {}, packed, contents);
}

} // namespace

// The makers run after this function has returned, so those that need its locals capture them by
// value.
std::vector<BZip2ArchiveCase> BZip2ArchiveCases() {
  const std::map<std::string, std::string> mixed = {
      {"big.bin", Big()}, {"docs/readme.txt", "read me\n"}, {"one.txt", "1"}, {"runs.dat", std::string(300000, 'r')}};
  const std::vector<std::string> code = {MixedData(600000, 33), MixedData(90000, 34)};
  return {
      {"Bsdtar", [=] { return Bsdtar(mixed); }, mixed, ""},
      {"MultiStreamSolid",
       [] { return Archive(MultiStreamFolder({Big(), "tail"}, 5), {"big.bin", "tail.txt"}); },
       {{"big.bin", Big()}, {"tail.txt", "tail"}}, ""},
      {"Bcj2OverBZip2",
       [=] { return Archive(Bcj2Folder(code, {method::kBZip2, PackBZip2}), {"a.exe", "b.dll"}); },
       {{"a.exe", code[0]}, {"b.dll", code[1]}}, ""},
      {"AesOverBZip2",
       [] {
         // Compressed first, then encrypted. The password must equal the case's last field, which
         // the check passes on as -p.
         return Archive(EncryptFolder(MakeCoderFolder(method::kBZip2, {}, EncodeBZip2(Big(), 9), {Big()}), "pw", 6),
                        {"secret.bin"});
       },
       {{"secret.bin", Big()}}, "pw"},
  };
}

void CheckBZip2Extraction(const BZip2ArchiveCase &c, const SfxRun &run) {
  const std::string archive = c.make();
  std::vector<std::string> args = {"t"};
  if (!c.password.empty()) args.push_back("-p" + c.password);
  auto [tested, testedTree] = run(archive, args);
  EXPECT_EQ(tested.exitCode, 0) << Visible(tested.out) << tested.err;
  EXPECT_TRUE(testedTree.empty());

  // Only the command changes; a password argument stays in place for the extraction.
  args[0] = "x";
  auto [r, tree] = run(archive, args);
  EXPECT_EQ(r.exitCode, 0) << Visible(r.out) << r.err;
  EXPECT_EQ(r.err, "");
  // Folders arrive marked with "<dir>"; clearing the mark lets them match the empty strings
  // entered for parent folders below.
  for (auto &[path, data] : tree)
    if (data == "<dir>") data.clear();
  std::map<std::string, std::string> expected = c.tree;
  // Every parent folder is expected too: "docs/readme.txt" adds "docs", and a path a/b/c would add
  // "a" and "a/b".
  for (const auto &entry : c.tree)
    for (size_t slash = entry.first.find('/'); slash != std::string::npos; slash = entry.first.find('/', slash + 1))
      expected[entry.first.substr(0, slash)] = "";
  EXPECT_EQ(tree.size(), expected.size());
  EXPECT_TRUE(tree == expected) << "the extracted files differ";
}

void CheckDamagedBZip2Extraction(const SfxRun &run) {
  const std::string first = MixedData(80000, 41), middle = MixedData(150000, 42), last = "last item";
  // Level 1 limits a block to 100 kB. The first item, 80000 bytes, is expected to come whole from
  // the first block, while the middle one runs on into the second.
  const std::string packed = EncodeBZip2(first + middle + last, 1);
  const std::vector<uint64_t> blocks = BZip2BlockBitOffsets(packed);
  // The second offset is used next, so the test must stop here if there is only one block.
  ASSERT_GE(blocks.size(), 2u);
  // The lowest bit of the second block's CRC: the block decodes, the check fails.
  const std::string damaged = FlipBit(packed, blocks[1] + 48 + 31);
  const std::string archive = Archive(MakeCoderFolder(method::kBZip2, {}, damaged, {first, middle, last}),
                                      {"first.bin", "middle.bin", "last.txt"});
  auto [r, tree] = run(archive, {"x"});
  EXPECT_EQ(r.exitCode, 2) << Visible(r.out) << r.err;
  // The last item lies behind the bad block in the same solid stream, so it is expected to fail as
  // well.
  EXPECT_EQ(r.err, "ERROR: Data Error : middle.bin\nERROR: Data Error : last.txt\n");
  const std::map<std::string, std::string> expected = {{"first.bin", first}};
  EXPECT_TRUE(tree == expected) << tree.size();
}

} // namespace selvane::test
