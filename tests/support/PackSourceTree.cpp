/*
 * Fills a folder with a small tree of varied entries: program files with minimal headers, text,
 * empty entries, changed permissions and names outside ASCII. File contents are put together in
 * memory and written by one helper that creates missing parent folders. Permissions are set only
 * after a file has been written.
 */
#include "PackSourceTree.h"

#include "CodeLikeData.h"
#include "LzmaStreams.h"
#include "TestPaths.h"

namespace fs = std::filesystem;

namespace selvane::test {

const char kReadOnlyFile[] = "docs/read-only.txt";
const char kHiddenFile[] = ".hidden-settings";
const char kExecutableFile[] = "bin/start.sh";

namespace {

std::string Code(size_t size, uint32_t seed) {
  const std::vector<uint8_t> code = MakeCodeLike(CodeKind::kX86, size, seed);
  return std::string(code.begin(), code.end());
}

// DOS header pointing at "PE\0\0" and an i386 file header, then code.
std::string SmallPe() {
  // The zero fill supplies the upper bytes of the header offset, so setting one byte at 0x3C makes
  // it 0x40.
  std::string pe(0x80, '\0');
  pe[0] = 'M';
  pe[1] = 'Z';
  pe[0x3C] = 0x40;
  // The length is given because the text contains zero bytes; without it the string would end
  // after PE.
  pe.replace(0x40, 6, std::string("PE\0\0\x4C\x01", 6));
  return pe + Code(60000, 11);
}

// An ELF identification and header for x86-64, then code.
std::string SmallElf() {
  std::string elf(0x40, '\0');
  // The literal is split because E is a hexadecimal digit and would otherwise be read as part of
  // the \x7F escape.
  elf.replace(0, 6, "\x7F" "ELF\x02\x01");
  elf[0x10] = 3;     // shared object
  elf[0x12] = 62;    // x86-64
  return elf + Code(40000, 12);
}

void Put(const fs::path &file, const std::string &bytes) {
  fs::create_directories(file.parent_path());
  WriteFileBytes(file, bytes);
}

} // namespace

void MakePackSourceTree(const fs::path &root) {
  // Put creates only folders that contain a file, so the empty one is made here.
  fs::create_directories(root / "empty folder");
  Put(root / "bin/setup-helper.exe", SmallPe());
  Put(root / "lib/libhelper.so", SmallElf());
  Put(root / kExecutableFile, "#!/bin/sh\necho started\n");
  fs::permissions(root / kExecutableFile, fs::perms(0755));
  Put(root / "docs/readme.txt", MixedData(150000, 21));
  Put(root / "docs/notes.md", MixedData(3000, 22));
  Put(root / kReadOnlyFile, "do not change\n");
  // Write permission goes away only now, since writing to a read-only file would fail for an
  // ordinary user.
  fs::permissions(root / kReadOnlyFile, fs::perms(0444));
  Put(root / kHiddenFile, "hidden=yes\n");
  Put(root / "empty.dat", "");
  Put(root / "Документы/Привет мир.txt", "Привет, мир!\n");
  Put(root / "資料/說明書.txt", "你好，世界\n");
  Put(root / "Résumé café.txt", "Latin with accents\n");
}

} // namespace selvane::test
