// selvane-build, run as the real tool: resources written into PE stubs are
// read back by an independent resource walker, existing resources survive
// but an installer's own never pass from a stub to the next installer, the
// archive follows the image, and bad inputs and installers that would not
// work are refused without leaving any output behind.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "InstallerManifest.h"
#include "Manifest.h"
#include "TestArchive.h"
#include "TestPaths.h"
#include "installer/config/DefaultConfiguration.h"

namespace fs = std::filesystem;
namespace test = selvane::test;
using selvane::build::Elevation;
using selvane::build::ManifestDocument;

namespace {

// The application manifest: type 24 (RT_MANIFEST), id 1, US English.
const std::string kManifestKey = "#24/#1/1033";

// Without the environment variable the tool is looked for one folder above the one holding this
// test program: for /b/tests/run that is /b/selvane-build. The lookup through /proc ties it to
// Linux.
fs::path Tool() {
  if (const char *env = std::getenv("SELVANE_BUILD_TOOL")) return env;
  return fs::canonical("/proc/self/exe").parent_path().parent_path() / "selvane-build";
}

struct RunResult {
  // Stays -1 when the pipe could not be opened or the command was ended by a signal, so it never
  // looks like one of the tool's own codes.
  int exitCode;
  std::string output;
};

// The line goes through the shell, so callers must quote paths themselves, as P() does. With
// withErrors the two output streams arrive as one text, which suits searches for messages; without
// it only standard output is kept, for tests that compare the output exactly.
RunResult RunTool(const std::string &arguments, bool withErrors = true) {
  const std::string command = "'" + Tool().string() + "' " + arguments + (withErrors ? " 2>&1" : " 2>/dev/null");
  RunResult r{-1, ""};
  FILE *pipe = popen(command.c_str(), "r");
  if (!pipe) return r;
  char buf[4096];
  // Reading to the end before pclose lets the tool write more than the pipe can hold. Appending by
  // length keeps zero bytes.
  for (size_t n; (n = fread(buf, 1, sizeof(buf), pipe)) > 0;) r.output.append(buf, n);
  const int status = pclose(pipe);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// Little-endian read. The step through uint8_t keeps bytes from 0x80 up from being sign-extended
// where char is signed, and at() throws on an offset past the end, so a cut-off file fails the
// test instead of yielding stray bytes.
uint32_t Get16(const std::string &b, size_t at) {
  return static_cast<uint8_t>(b.at(at)) | static_cast<uint32_t>(static_cast<uint8_t>(b.at(at + 1))) << 8;
}
uint32_t Get32(const std::string &b, size_t at) { return Get16(b, at) | Get16(b, at + 2) << 16; }
// Overwrites bytes in place, low byte first, and drops whatever lies above 16 bits. The string
// must already be long enough, as at() does not grow it.
void Put16(std::string &b, size_t at, uint32_t v) {
  b.at(at) = static_cast<char>(v);
  b.at(at + 1) = static_cast<char>(v >> 8);
}
void Put32(std::string &b, size_t at, uint32_t v) {
  Put16(b, at, v & 0xFFFF);
  Put16(b, at + 2, v >> 16);
}

// A minimal walk over a PE file: sections, then the resource tree, keyed
// "type/name/language" with numbers written as "#n". Checks the layout
// invariants a loader relies on as it goes.
struct PeView {
  // Type and name carry "#" when numeric, the language is always a bare number: "#10/#1/1033" or
  // "XML/CONFIGURE/0".
  std::map<std::string, std::string> resources;
  // File offset just past the furthest section data. Built() expects the archive to start exactly
  // here.
  uint32_t rawEnd = 0;
  uint32_t sectionCount = 0;
};

// The checks are non-fatal, so one broken rule is reported and the walk goes on. Field offsets are
// those of a 32-bit PE32 header; a 64-bit image keeps its data directories elsewhere and would be
// misread.
PeView Walk(const std::string &b) {
  PeView v;
  const size_t pe = Get32(b, 0x3C);
  EXPECT_EQ(b.substr(pe, 4), std::string("PE\0\0", 4));
  // The optional header comes after the 4-byte signature and the 20-byte file header. Its size is
  // stored in the file header, and the section table starts where it ends.
  const size_t opt = pe + 24;
  v.sectionCount = Get16(b, pe + 6);
  const size_t table = opt + Get16(b, pe + 20);
  const uint32_t sectionAlign = Get32(b, opt + 32), fileAlign = Get32(b, opt + 36);
  struct Sec {
    uint32_t va, vs, raw, ptr;
  };
  std::vector<Sec> secs;
  uint32_t vend = 0;
  for (uint32_t i = 0; i < v.sectionCount; ++i) {
    const size_t h = table + 40 * i;
    Sec s{Get32(b, h + 12), Get32(b, h + 8), Get32(b, h + 16), Get32(b, h + 20)};
    EXPECT_EQ(s.va % sectionAlign, 0u);
    // A section without file data, such as one for zeroed variables, has no meaningful file
    // pointer, so only its address is checked.
    if (s.raw) {
      EXPECT_EQ(s.ptr % fileAlign, 0u);
      EXPECT_LE(s.ptr + s.raw, b.size());
      v.rawEnd = std::max(v.rawEnd, s.ptr + s.raw);
    }
    // Comparing with the sections read so far covers each pair once. The larger of memory size and
    // file size counts as the extent.
    for (const Sec &o : secs) EXPECT_TRUE(s.va >= o.va + std::max(o.vs, o.raw) || o.va >= s.va + std::max(s.vs, s.raw));
    vend = std::max(vend, s.va + std::max(s.vs, s.raw));
    secs.push_back(s);
  }
  // The image size is the end of the last section rounded up to the section alignment. For the
  // two-section stub the end is 0x2200, which gives 0x3000.
  EXPECT_EQ(Get32(b, opt + 56), (vend + sectionAlign - 1) / sectionAlign * sectionAlign) << "SizeOfImage";
  // Turns an address in the loaded image into a file offset. With .rsrc at address 0x2000 and file
  // position 0x400, 0x2058 becomes 0x458. An address outside the file data of every section
  // records a failure and yields 0.
  auto offsetOf = [&](uint32_t rva) -> size_t {
    for (const Sec &s : secs)
      if (rva >= s.va && rva < s.va + s.raw) return s.ptr + (rva - s.va);
    ADD_FAILURE() << "rva outside sections " << rva;
    return 0;
  };
  // Data directories start 96 bytes into the header and take 8 bytes each; the resource tree is
  // the third.
  const uint32_t root = Get32(b, opt + 96 + 16);
  // No resource directory is a valid image, so the result just has an empty map; the section
  // checks have already run.
  if (root == 0) return v;
  const size_t base = offsetOf(root);
  // With the top bit set, the other 31 bits are an offset from the start of the tree to a name: a
  // 16-bit length, then UTF-16 units. Each unit is cut to one byte, so the walker is only fit for
  // plain ASCII names.
  auto key = [&](uint32_t field) {
    if (!(field & 0x80000000u)) return "#" + std::to_string(field);
    const size_t at = base + (field & 0x7FFFFFFFu);
    std::string name;
    for (uint32_t i = 0; i < Get16(b, at); ++i) name += static_cast<char>(Get16(b, at + 2 + 2 * i));
    return name;
  };
  // A directory counts its named and its numbered entries separately, and both kinds follow its
  // 16-byte header in one run of 8-byte entries. The mask removes the bit that marks a
  // subdirectory; the root is passed as 0.
  auto entries = [&](uint32_t dir) {
    std::vector<std::pair<uint32_t, uint32_t>> e;
    const size_t at = base + (dir & 0x7FFFFFFFu);
    for (uint32_t i = 0; i < Get16(b, at + 12) + Get16(b, at + 14); ++i)
      e.emplace_back(Get32(b, at + 16 + 8 * i), Get32(b, at + 20 + 8 * i));
    return e;
  };
  for (auto [typeKey, typeDir] : entries(0))
    for (auto [nameKey, nameDir] : entries(typeDir))
      for (auto [lang, data] : entries(nameDir)) {
        // Offsets inside the tree count from its start, but the data entry itself holds an image
        // address, so the content has to be located through offsetOf.
        const size_t entry = base + data;
        v.resources[key(typeKey) + "/" + key(nameKey) + "/" + std::to_string(lang)] =
            b.substr(offsetOf(Get32(b, entry)), Get32(b, entry + 4));
      }
  return v;
}

// A PE32 executable with a .text section and, when asked, a resource section
// holding RCDATA #1 (language 1033) = "stub-data", placed before or after
// the code; `overlay` follows the last section.
std::string MakeStub(bool withResources, bool resourcesLast, const std::string &overlay = "") {
  // The headers fill 0x200 bytes, one unit of file alignment, so the first section can start right
  // behind them.
  std::string b(0x200, '\0');
  b[0] = 'M';
  b[1] = 'Z';
  Put32(b, 0x3C, 0x40);
  b.replace(0x40, 4, std::string("PE\0\0", 4));
  const int sections = withResources ? 2 : 1;
  Put16(b, 0x44, 0x14C);
  Put16(b, 0x46, sections);
  // 0xE0 is the 96 fixed bytes plus 16 data directories of 8 bytes, the count written at opt + 92.
  Put16(b, 0x54, 0xE0);
  Put16(b, 0x56, 0x0102);
  const size_t opt = 0x58;
  Put16(b, opt, 0x10B);
  Put32(b, opt + 16, 0x1000);  // entry point
  Put32(b, opt + 32, 0x1000);
  Put32(b, opt + 36, 0x200);
  // One 0x1000 page for the headers and one for each section: 0x2000 or 0x3000, the value Walk()
  // works out for itself.
  Put32(b, opt + 56, 0x1000 + 0x1000 * sections);
  Put32(b, opt + 60, 0x200);
  Put16(b, opt + 68, 3);  // console
  Put32(b, opt + 92, 16);
  // Whichever section is to come first gets address 0x1000, and the other one 0x2000.
  const uint32_t codeRva = withResources && !resourcesLast ? 0x2000 : 0x1000;
  const uint32_t rsrcRva = codeRva == 0x1000 ? 0x2000 : 0x1000;
  // Writes one 40-byte section header. Names must be exactly five characters long, because a
  // replacement of another length would shift every byte behind it.
  auto section = [&](int i, const char *name, uint32_t rva, uint32_t ptr, uint32_t flags) {
    const size_t h = opt + 0xE0 + 40 * i;
    b.replace(h, 5, name);
    Put32(b, h + 8, 0x200);
    Put32(b, h + 12, rva);
    Put32(b, h + 16, 0x200);
    Put32(b, h + 20, ptr);
    Put32(b, h + 36, flags);
  };
  std::string code(0x200, '\0');
  code[0] = '\xC3';  // ret
  std::string rsrc(0x200, '\0');
  if (withResources) {
    // root -> #10 -> #1 -> 1033 -> data entry at 0x48 -> "stub-data" at 0x58
    Put16(rsrc, 14, 1);
    // Each directory has one entry and so takes 16 + 8 = 0x18 bytes, which puts the three levels
    // at 0, 0x18 and 0x30 and the data entry at 0x48. The top bit in 0x80000018 and 0x80000030
    // marks a link to a further directory.
    Put32(rsrc, 16, 10);
    Put32(rsrc, 20, 0x80000018);
    Put16(rsrc, 0x18 + 14, 1);
    Put32(rsrc, 0x18 + 16, 1);
    Put32(rsrc, 0x18 + 20, 0x80000030);
    Put16(rsrc, 0x30 + 14, 1);
    Put32(rsrc, 0x30 + 16, 1033);
    Put32(rsrc, 0x30 + 20, 0x48);
    // Unlike the links above, this is an image address: 0x2058 with resources last, 0x1058 with
    // resources first. A tool that moves the section has to rewrite it, or the walker reads the
    // wrong bytes.
    Put32(rsrc, 0x48, rsrcRva + 0x58);
    Put32(rsrc, 0x4C, 9);
    rsrc.replace(0x58, 9, "stub-data");
    Put32(b, opt + 96 + 16, rsrcRva);
    // The tree takes 0x58 bytes and its data 9 more, which makes 0x61.
    Put32(b, opt + 96 + 20, 0x61);
  }
  section(0, ".text", 0x1000, 0x200, 0x60000020);
  // The bodies must lie in header order, since header 0 points to file offset 0x200 and header 1
  // to 0x400.
  std::string body = codeRva == 0x1000 ? code : rsrc;
  if (withResources) {
    section(1, ".rsrc", 0x2000, 0x400, 0x40000040);
    body += codeRva == 0x1000 ? rsrc : code;
    // The headers were named for code first, so with resources first the two names change places
    // to match the bodies.
    if (codeRva != 0x1000) b.replace(opt + 0xE0, 5, ".rsrc"), b.replace(opt + 0xE0 + 40, 5, ".text");
  }
  return b + body + overlay;
}

// Every installer written is opened and tested, so the payload is a real archive.
std::string SampleArchive() {
  test::SevenZipWriter w;
  w.AddFile(test::U("payload.txt"), "payload bytes");
  return w.Build();
}

// Built once for the whole program, so the archive handed to the tool and the bytes Built()
// expects are the same.
const std::string kArchive = SampleArchive();

class SelvaneBuildTest : public ::testing::Test {
protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running, so a tool that was not built shows as
    // skipped tests and not as failures.
    if (!fs::exists(Tool())) GTEST_SKIP() << "build the selvane-build target first: " << Tool();
    test::WriteFileBytes(dir_ / "payload.7z", kArchive);
  }
  // Single quotes keep blanks in the path together in the shell; a name that itself holds a single
  // quote would break out of them.
  std::string P(const std::string &name) const { return "'" + (dir_ / name).string() + "'"; }
  // The extra options go into the command as they are, so any path among them must already have
  // passed through P().
  RunResult Build(const std::string &stub, const std::string &extra, const std::string &output = "setup.exe") {
    return RunTool("--stub " + P(stub) + " --archive " + P("payload.7z") + " " + extra + " --output " + P(output));
  }
  // The resources of a built installer, after checking that the archive
  // follows the image directly.
  std::map<std::string, std::string> Built(const std::string &name = "setup.exe") {
    // Everything behind the last section must equal the payload, which rules out padding, a
    // leftover overlay or a second archive. It therefore suits only installers made from
    // payload.7z.
    const std::string out = test::ReadFileBytes(dir_ / name);
    const PeView v = Walk(out);
    EXPECT_EQ(out.substr(v.rawEnd), kArchive);
    return v.resources;
  }
  // Looks only at the scratch folder itself, which is where these tests direct their output.
  bool LeftoverPartialFiles() const {
    for (const auto &e : fs::directory_iterator(dir_.path()))
      if (e.path().filename().string().find(".partial-") != std::string::npos) return true;
    return false;
  }
  test::ScratchDir dir_{"sfxbuild"};
};

TEST_F(SelvaneBuildTest, StubWithoutResourcesGetsTheDefaultConfiguration) {
  test::WriteFileBytes(dir_ / "stub.exe", MakeStub(false, false));
  const RunResult r = Build("stub.exe", "");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  const auto res = Built();
  ASSERT_EQ(res.size(), 2u);
  EXPECT_EQ(res.at("XML/CONFIGURE/0"), selvane::DefaultConfigurationDocument());
  EXPECT_EQ(res.at(kManifestKey), ManifestDocument(Elevation::kInvoker));
  // The comparison above follows the program's own document wherever it goes; the fixed length
  // makes a change of its size show up here.
  EXPECT_EQ(res.at("XML/CONFIGURE/0").size(), 737u);
}

TEST_F(SelvaneBuildTest, ExistingResourcesSurviveWhereverTheirSectionIs) {
  const std::string config = "<?xml version=\"1.0\"?><TheConfigure><Application/></TheConfigure>";
  // The explicit length is needed because the text is full of zero bytes, at the first of which a
  // plain C string would end: 2 bytes of mark and 7 letters of 2 bytes make 16.
  const std::string reg = std::string("\xFF\xFEW\0i\0n\0d\0o\0w\0s\0", 16);
  test::WriteFileBytes(dir_ / "c.xml", "\xEF\xBB\xBF" + config);
  test::WriteFileBytes(dir_ / "d.reg", reg);
  // With the resources first, the code section begins at the next page, so a grown tree may not
  // simply run on into it. The old overlay must be gone in both orders, which Built() checks.
  for (bool last : {true, false}) {
    SCOPED_TRACE(last ? "resource section last" : "resource section first");
    test::WriteFileBytes(dir_ / "stub.exe", MakeStub(true, last, "old overlay"));
    const RunResult r = Build("stub.exe", "--config " + P("c.xml") + " --registry " + P("d.reg"));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto res = Built();
    // The stub's own item, the configuration, the registry data and the manifest.
    EXPECT_EQ(res.size(), 4u);
    EXPECT_EQ(res.at("#10/#1/1033"), "stub-data");
    EXPECT_EQ(res.at("XML/CONFIGURE/0"), config) << "stored without byte-order mark";
    EXPECT_EQ(res.at("REGRES/REGDATA/0"), reg);
  }
}

// An installer used as the stub of another passes on its archive and its
// own resources to nothing: what the new one is not given, it does not have.
TEST_F(SelvaneBuildTest, RebuildingAnInstallerReplacesItsConfigurationRegistryDataAndArchive) {
  test::WriteFileBytes(dir_ / "stub.exe", MakeStub(true, true));
  test::WriteFileBytes(dir_ / "d.reg", "REGEDIT4\r\n");
  test::WriteFileBytes(dir_ / "c.xml", "<TheConfigure/>");
  // The first installer carries a configuration and registry data; the second is built from it
  // with neither, so anything of them found later could only have leaked through the stub.
  ASSERT_EQ(Build("stub.exe", "--config " + P("c.xml") + " --registry " + P("d.reg"), "first.exe").exitCode, 0);
  const RunResult r = Build("first.exe", "", "second.exe");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("dropped the stub's REGRES/REGDATA resource"), std::string::npos) << r.output;
  const auto res = Built("second.exe");
  // What remains is the stub's own item, the default configuration and a manifest.
  EXPECT_EQ(res.size(), 3u);
  EXPECT_EQ(res.at("#10/#1/1033"), "stub-data");
  EXPECT_EQ(res.at("XML/CONFIGURE/0"), selvane::DefaultConfigurationDocument());
  EXPECT_EQ(res.count("REGRES/REGDATA/0"), 0u);
  EXPECT_EQ(res.count(kManifestKey), 1u);
}

TEST_F(SelvaneBuildTest, RealStubsTakeTheResources) {
  std::vector<fs::path> stubs;
  if (fs::exists(test::Win32Exe())) stubs.push_back(test::Win32Exe());
  // A stub with compiled resources, when the cross tools are at hand.
  test::WriteFileBytes(dir_ / "s.c", "int main(void) { return 0; }\n");
  test::WriteFileBytes(dir_ / "s.rc", "1 RCDATA { \"rc-data\" }\nHELLO WORLD { \"named\" }\n");
  const std::string d = dir_.path().string();
  // The status is zero only if both commands succeed. A missing compiler just leaves this stub out
  // of the list.
  if (std::system(("i686-w64-mingw32-windres '" + d + "/s.rc' -O coff -o '" + d + "/s.res' 2>/dev/null && " +
                   "i686-w64-mingw32-gcc -s -o '" + d + "/rc.exe' '" + d + "/s.c' '" + d + "/s.res' 2>/dev/null")
                      .c_str()) == 0)
    stubs.push_back(dir_ / "rc.exe");
  if (stubs.empty()) GTEST_SKIP() << "no real stub available";
  for (const fs::path &stub : stubs) {
    SCOPED_TRACE(stub.string());
    const std::map<std::string, std::string> before = Walk(test::ReadFileBytes(stub)).resources;
    const RunResult r = RunTool("--stub '" + stub.string() + "' --archive " + P("payload.7z") + " --output " +
                                P("real.exe"));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto after = Built("real.exe");
    // The configuration is added, the manifest added or replaced.
    EXPECT_EQ(after.size(), before.size() + (before.count(kManifestKey) ? 1 : 2));
    // This covers a manifest the stub already had as well. Together with the next check it means
    // such a stub passes only if its manifest equals the invoker one byte for byte.
    for (const auto &kept : before) EXPECT_EQ(after.at(kept.first), kept.second) << kept.first;
    EXPECT_EQ(after.at(kManifestKey), ManifestDocument(Elevation::kInvoker));
    if (stub.filename() == "rc.exe") {
      // The script line gives the name first and the type second, while the keys here start with
      // the type. Comparing five bytes leaves room for a terminator or padding after the text.
      EXPECT_EQ(after.at("WORLD/HELLO/1033").substr(0, 5), "named");
    }
  }
}

TEST_F(SelvaneBuildTest, RefusesBadInputsAndLeavesNoOutput) {
  test::WriteFileBytes(dir_ / "stub.exe", MakeStub(false, false));
  test::WriteFileBytes(dir_ / "bad.xml", "<TheConfigure><Application>");
  test::WriteFileBytes(dir_ / "notpe.exe", "just text");
  test::WriteFileBytes(dir_ / "not7z.bin", "not an archive");
  // Three rows name an input as the output. One of them reaches stub.exe by way of the parent
  // folder, so the tool cannot find the clash by comparing the paths as typed.
  struct Case {
    std::string arguments;
    std::string message;
  } cases[] = {
      {"--stub " + P("notpe.exe") + " --archive " + P("payload.7z") + " --output " + P("o.exe"),
       "not a PE executable"},
      {"--stub " + P("stub.exe") + " --archive " + P("payload.7z") + " --config " + P("bad.xml") + " --output " +
           P("o.exe"),
       "not well-formed XML"},
      {"--stub " + P("stub.exe") + " --archive " + P("not7z.bin") + " --output " + P("o.exe"), "not a 7z archive"},
      {"--stub " + P("stub.exe") + " --archive " + P("payload.7z") + " --output " + P("stub.exe"), "also an input"},
      {"--stub " + P("stub.exe") + " --archive " + P("payload.7z") + " --output " + P("payload.7z"), "also an input"},
      {"--stub " + P("stub.exe") + " --archive " + P("payload.7z") + " --output " + P("../" +
           dir_.path().filename().string() + "/stub.exe"), "also an input"},
      {"--stub " + P("absent.exe") + " --archive " + P("payload.7z") + " --output " + P("o.exe"), "cannot read"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.arguments);
    const RunResult r = RunTool(c.arguments);
    // Exit code 1 stands for inputs that were refused, 2 for a command line that is itself wrong,
    // as in the two calls at the end.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(dir_ / "o.exe"));
    EXPECT_FALSE(LeftoverPartialFiles());
  }
  EXPECT_EQ(test::ReadFileBytes(dir_ / "stub.exe"), MakeStub(false, false)) << "inputs are never written";
  EXPECT_EQ(RunTool("--stub " + P("stub.exe")).exitCode, 2);
  EXPECT_EQ(RunTool("--frobnicate").exitCode, 2);
}

// The tool opens what it wrote as the installer will: an archive it cannot
// find in the search window, cannot load or that does not test clean makes
// no installer, and says why.
TEST_F(SelvaneBuildTest, RefusesInstallersThatWouldNotWorkAndLeavesNoOutput) {
  test::WriteFileBytes(dir_ / "stub.exe", MakeStub(false, false));
  std::string damaged = kArchive;
  // The 7z signature header takes 32 bytes and the stored content follows it, so this flips one
  // bit in the fourth byte of "payload bytes". The structure stays intact: the archive still
  // opens, and only the checksum of the item can reveal the change.
  damaged[32 + 3] ^= 0x01;  // inside the stored content of payload.txt
  // The 7z directory sits at the end of the file, so the signature is still found but the archive
  // cannot be opened.
  test::WriteFileBytes(dir_ / "truncated.7z", kArchive.substr(0, kArchive.size() - 10));
  test::WriteFileBytes(dir_ / "damaged.7z", damaged);
  // Registry data large enough to push the archive past the first 8 MiB.
  test::WriteFileBytes(dir_ / "big.reg", "REGEDIT4\r\n" + std::string(8u << 20, ';'));
  // The last row shows that --no-verify leaves the search limit in force.
  struct Case {
    std::string archive, extra, message;
  } cases[] = {
      {"truncated.7z", "", "finds its archive but cannot open it: Unexpected end of archive"},
      {"damaged.7z", "", "does not test clean: item \"payload.txt\": CRC Failed"},
      {"payload.7z", "--registry " + P("big.reg"), "past the first 8388608 bytes the installer searches"},
      {"payload.7z", "--no-verify --registry " + P("big.reg"), "past the first 8388608 bytes"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.archive + " " + c.extra);
    const RunResult r = RunTool("--stub " + P("stub.exe") + " --archive " + P(c.archive) + " " + c.extra +
                                " --output " + P("o.exe"));
    EXPECT_EQ(r.exitCode, 1);
    // Each refusal must carry both the common wording and its own reason, so a failure for some
    // other cause does not pass.
    EXPECT_NE(r.output.find("would not work: " ), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(dir_ / "o.exe"));
    EXPECT_FALSE(LeftoverPartialFiles());
  }
  // Without the folder test, the damaged content is not looked at.
  const RunResult unchecked = RunTool("--stub " + P("stub.exe") + " --archive " + P("damaged.7z") +
                                      " --no-verify --output " + P("o.exe"));
  EXPECT_EQ(unchecked.exitCode, 0) << unchecked.output;
}

TEST_F(SelvaneBuildTest, ShowConfigListsTheSharedTableCases) {
  const fs::path cases = test::SourceDir() / "tests" / "data" / "installer" / "config-cases";
  for (const auto &e : fs::directory_iterator(cases)) {
    if (e.path().extension() != ".xml") continue;
    fs::path expected = e.path();
    expected.replace_extension(".expected");
    // The output is compared as a whole, so messages on the error stream are left out.
    const RunResult r = RunTool("--show-config '" + e.path().string() + "'", false);
    EXPECT_EQ(r.exitCode, 0);
    const std::string store = test::ReadFileBytes(expected);
    // The line breaks on both sides make this match a whole line, so a longer value that merely
    // begins with ProgramFiles does not count. The .expected files hold only the settings; the
    // manifest part is derived from them here.
    const bool programFiles = store.find("\nSoftChoosePath=ProgramFiles\n") != std::string::npos;
    EXPECT_EQ(r.output, store + "[Manifest]\nrequestedExecutionLevel=" +
                            (programFiles ? "requireAdministrator" : "asInvoker") + "\n")
        << e.path().filename();
  }
}

TEST_F(SelvaneBuildTest, TheManifestCarriesTheChosenOrTheTargetsExecutionLevel) {
  test::WriteFileBytes(dir_ / "stub.exe", MakeStub(false, false));
  test::WriteFileBytes(dir_ / "pf.xml", "<TheConfigure><Application><SoftChoosePath>ProgramFiles</SoftChoosePath>"
                                        "</Application></TheConfigure>");
  test::WriteFileBytes(dir_ / "pflower.xml", "<TheConfigure><Application><SoftChoosePath>programfiles"
                                             "</SoftChoosePath></Application></TheConfigure>");
  // Without the option the level follows the configured target, and an explicit --elevation wins
  // over it, even when it asks for less.
  struct Case {
    std::string extra;
    const char *level;
  } cases[] = {
      {"", "asInvoker"},
      {"--elevation highest", "highestAvailable"},
      {"--elevation admin", "requireAdministrator"},
      {"--config " + P("pf.xml"), "requireAdministrator"},
      {"--config " + P("pf.xml") + " --elevation invoker", "asInvoker"},
      {"--config " + P("pflower.xml"), "asInvoker"},  // values are case-sensitive
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.extra);
    // Each pass writes setup.exe again, so this also relies on the tool replacing an earlier
    // output.
    ASSERT_EQ(Build("stub.exe", c.extra).exitCode, 0);
    const std::string installer = test::ReadFileBytes(dir_ / "setup.exe");
    const std::string manifest = test::ManifestOf(installer);  // through the PE reader
    EXPECT_EQ(manifest, Built().at(kManifestKey));              // and the independent walker
    EXPECT_EQ(test::ExecutionLevelOf(manifest), c.level);
    // Only the level differs from the program's own manifest.
    std::string level = manifest;
    // Puts the invoker level back in place of the chosen one, so the rest can be compared as a
    // whole. If the level is not in the text, find gives npos and replace throws, which fails the
    // test.
    level.replace(level.find(c.level), std::string(c.level).size(), "asInvoker");
    EXPECT_EQ(level, ManifestDocument(Elevation::kInvoker));
  }
  // The listing must show the level a build would use: pf.xml alone would ask for
  // requireAdministrator, but the option overrides it.
  const RunResult shown = RunTool("--show-config " + P("pf.xml") + " --elevation highest", false);
  EXPECT_EQ(shown.output, "[Application]\nSoftChoosePath=ProgramFiles\n[Manifest]\n"
                          "requestedExecutionLevel=highestAvailable\n");
  const RunResult wrong = Build("stub.exe", "--elevation root");
  EXPECT_EQ(wrong.exitCode, 2);
  EXPECT_NE(wrong.output.find("--elevation takes invoker, highest or admin"), std::string::npos) << wrong.output;
}

// Needs no fixture, as it reads the finished program and never starts the tool.
TEST(ProductManifest, The32BitProgramRunsAsInvokerOnWindows7To11WithoutUiAccess) {
  if (!fs::exists(test::Win32Exe())) GTEST_SKIP() << "no 32-bit program: " << test::Win32Exe();
  const std::string manifest = test::ManifestOf(test::ReadFileBytes(test::Win32Exe()));
  EXPECT_EQ(manifest, ManifestDocument(Elevation::kInvoker));
  EXPECT_EQ(test::ExecutionLevelOf(manifest), "asInvoker");
  // Four ids are enough for Windows 7, 8, 8.1, 10 and 11, because Windows 11 shares the id of
  // Windows 10.
  for (const char *os : {"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}", "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",
                         "{1f676c76-80e1-4239-95bb-83d0f6d0da78}", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"})
    EXPECT_NE(manifest.find(std::string("<supportedOS Id=\"") + os + "\"/>"), std::string::npos) << os;
}

} // namespace
