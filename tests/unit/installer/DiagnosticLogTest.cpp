// The diagnostic log: written only while the marker exists, UTF-16 with a
// byte-order mark on creation, one CR LF line per call.
#include <gtest/gtest.h>

#include <filesystem>

#include "FakeInstallerSystem.h"
#include "TestPaths.h"
#include "installer/actions/DiagnosticLog.h"

namespace fs = std::filesystem;
using namespace selvane;

namespace {

// Drives the log against a scratch folder with a fixed clock and compares the resulting file byte
// for byte. The tests bring the folder and the marker file into being step by step, since the log
// writes only when both are there. This helper spells the expected text as UTF-16 with the low
// byte first, independent of the byte order of the machine.
std::string Utf16Bytes(const std::u16string &text) {
  std::string out;
  for (char16_t c : text) {
    out += static_cast<char>(c & 0xFF);
    out += static_cast<char>(c >> 8);
  }
  return out;
}

TEST(DiagnosticLog, WritesOnlyWhileTheMarkerExists) {
  test::ScratchDir scratch("log");
  test::FakeInstallerSystem system(Utf8ToUtf16(scratch.path().string()));
  // Only the last part of this path names the log file: bin\setup.exe gives setup.exe.txt.
  system.modulePath = system.Path("bin\\setup.exe");
  DiagnosticLog log(system, system.Path("log\\"));

  log.Write(u"%s", {u"kAsk"});
  EXPECT_FALSE(fs::exists(scratch / "log")) << "the folder is never created";

  fs::create_directories(scratch / "log");
  // The folder alone is not enough; without the marker still no file appears.
  log.Write(u"%s", {u"kAsk"});
  EXPECT_FALSE(fs::exists(scratch / "log" / "setup.exe.txt"));

  test::WriteFileBytes(scratch / "log" / "Wrenfold.log", "");
  log.Write(u"%s", {u"kAsk"});
  log.Write(u"%s ran %d times, 100%%", {UString(u"\"C:\\t\\Tavelin47.exe\" RunDeleteFile"), 2});
  // Two writes give one byte-order mark, so the second call appends. Date and time parts carry no
  // leading zeros.
  EXPECT_EQ(test::ReadFileBytes(scratch / "log" / "setup.exe.txt"),
            Utf16Bytes(u"\uFEFF[2019-3-7 9-5-3]:kAsk\r\n"
                       u"[2019-3-7 9-5-3]:\"C:\\t\\Tavelin47.exe\" RunDeleteFile ran 2 times, 100%\r\n"));
  EXPECT_EQ(test::ReadFileBytes(scratch / "log" / "Wrenfold.log"), "") << "the marker is never written";
}

TEST(DiagnosticLog, LongMessagesAreCut) {
  test::ScratchDir scratch("log");
  test::FakeInstallerSystem system(Utf8ToUtf16(scratch.path().string()));
  system.modulePath = system.Path("setup.exe");
  fs::create_directories(scratch / "log");
  test::WriteFileBytes(scratch / "log" / "Wrenfold.log", "");
  DiagnosticLog log(system, system.Path("log\\"));
  log.Write(u"%s", {UString(5000, u'x')});
  const std::string bytes = test::ReadFileBytes(scratch / "log" / "setup.exe.txt");
  // Two bytes of mark, then two per character: the 17 of the time prefix, the cut message, and CR
  // LF. The limit thus applies to the message alone, not to the whole line.
  EXPECT_EQ(bytes.size(), 2 + 2 * (std::string("[2019-3-7 9-5-3]:").size() + DiagnosticLog::kMaxMessage + 2));
}

TEST(DiagnosticLog, FormatsTheDirectivesItKnows) {
  const UString name = u"a.exe";
  // An unknown directive and a lone percent sign at the end are copied as they stand.
  EXPECT_EQ(FormatLogText(u"%s=%d/%u %% %x %", {name, -3, 7u}), u"a.exe=-3/7 % %x %");
  // A directive without an argument left becomes empty text.
  EXPECT_EQ(FormatLogText(u"%s %s", {name}), u"a.exe ");
  // The main sequence's call, with a literal: compiles, and writes nothing
  // while the fixed folder has no marker.
  WriteDiagnosticLog(u"%s", u"kAsk");
}

} // namespace
