// Which file goes where: executables by their headers (not their names) into
// the branch-filter folder, the rest into a plain folder sorted by
// extension, items without data after them with folders last.
#include <gtest/gtest.h>

#include <filesystem>

#include "ExecutableKind.h"
#include "PackPlan.h"
#include "PackSourceTree.h"
#include "TestPaths.h"

using namespace selvane;
using namespace selvane::build;

namespace {

// Builds small executable headers in memory and checks which kind ClassifyExecutable reads from
// them, then scans a source tree on disk and checks how PlanFolders spreads it over folders. The
// header builders start from a zero-filled buffer and set just the bytes that carry the format and
// the machine. A plan holds indexes into the scanned entries, not names, so it can be read only
// together with the list it was made from.
std::string Header(const std::string &prefix, size_t size = 256) {
  std::string h = prefix;
  h.resize(size, '\0');
  return h;
}

std::string Pe(uint16_t machine) {
  std::string h = Header("MZ");
  // Offset 0x3C of the DOS header tells where the PE header starts; 0x40 puts it right behind the
  // 64-byte DOS header.
  h[0x3C] = 0x40;
  // The explicit length 4 keeps the two NULs of the signature, which a plain C string would lose.
  // The machine follows low byte first, so 0x8664 is stored as 0x64, 0x86.
  h.replace(0x40, 6, std::string("PE\0\0", 4) + char(machine & 0xFF) + char(machine >> 8));
  return h;
}

std::string Elf(uint16_t machine, bool bigEndian = false) {
  std::string h = Header(std::string("\x7F" "ELF\x02", 5) + (bigEndian ? '\x02' : '\x01'));
  // The machine is a two-byte field at 0x12, so its low byte is at 0x12 in little-endian files and
  // at 0x13 in big-endian ones. Setting one byte is enough for values up to 255, such as 183.
  h[bigEndian ? 0x13 : 0x12] = static_cast<char>(machine);
  return h;
}

std::string MachO(uint32_t cpu) {
  std::string h = Header("\xCF\xFA\xED\xFE");
  for (int i = 0; i < 4; ++i) h[4 + i] = static_cast<char>(cpu >> (8 * i));
  return h;
}

TEST(ExecutableKind, ToldByHeaderAndMachine) {
  const struct {
    const char *name;
    std::string head;
    ExecutableKind kind;
  } cases[] = {
      {"PE i386", Pe(0x14C), ExecutableKind::kX86},
      {"PE amd64", Pe(0x8664), ExecutableKind::kX86},
      {"PE arm64", Pe(0xAA64), ExecutableKind::kArm64},
      {"PE other", Pe(0x1C0), ExecutableKind::kNone},
      {"MZ without PE", Header("MZ"), ExecutableKind::kNone},
      {"MZ pointing past the end", Header("MZ\0\0\0\0", 0x40).replace(0x3C, 4, "\xFF\xFF\0\0"), ExecutableKind::kNone},
      {"ELF i386", Elf(3), ExecutableKind::kX86},
      {"ELF x86-64", Elf(62), ExecutableKind::kX86},
      {"ELF AArch64", Elf(183), ExecutableKind::kArm64},
      {"ELF big-endian PowerPC", Elf(20, true), ExecutableKind::kNone},
      {"Mach-O x86-64", MachO(0x01000007), ExecutableKind::kX86},
      {"Mach-O arm64", MachO(0x0100000C), ExecutableKind::kArm64},
      {"text", Header("#!/bin/sh\n"), ExecutableKind::kNone},
      {"two bytes", "MZ", ExecutableKind::kNone},
  };
  for (const auto &c : cases)
    EXPECT_EQ(ClassifyExecutable(reinterpret_cast<const uint8_t *>(c.head.data()), c.head.size()), c.kind) << c.name;
}

TEST(PackPlan, ExecutablesGetTheBranchFolderAndOthersSortByExtension) {
  test::ScratchDir dir("plan");
  test::MakePackSourceTree(dir / "tree");
  const std::vector<SourceEntry> entries = ScanSourceTree(Utf8ToUtf16((dir / "tree").string()));
  const PackPlan plan = PlanFolders(entries, true);
  const auto names = [&](const std::vector<size_t> &indexes) {
    std::vector<std::string> out;
    for (size_t i : indexes) out.push_back(Utf16ToUtf8(entries[i].archiveName));
    return out;
  };
  // An assertion rather than an expectation, because the checks below index both folders.
  ASSERT_EQ(plan.folders.size(), 2u);
  EXPECT_EQ(plan.folders[0].filter, ExecutableKind::kX86);
  EXPECT_EQ(names(plan.folders[0].files), (std::vector<std::string>{"bin/setup-helper.exe", "lib/libhelper.so"}));
  EXPECT_EQ(plan.folders[1].filter, ExecutableKind::kNone);
  EXPECT_EQ(names(plan.folders[1].files),
            (std::vector<std::string>{".hidden-settings", "docs/notes.md", "bin/start.sh", "Résumé café.txt",
                                      "docs/read-only.txt", "docs/readme.txt", "Документы/Привет мир.txt",
                                      "資料/說明書.txt"}));
  EXPECT_EQ(names(plan.itemsWithoutStream),
            (std::vector<std::string>{"empty.dat", "bin", "docs", "empty folder", "lib", "Документы", "資料"}));
  EXPECT_TRUE(PlanFolders(entries, false).folders.size() == 1) << "without filters one plain folder";
}

} // namespace
