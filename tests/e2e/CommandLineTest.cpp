// The program's answers to its command line, byte for byte, under Wine.
#include <gtest/gtest.h>

#include "WineRunner.h"

using namespace selvane::test;

namespace {

// Compared whole with the program's output, so each space and line break counts, including the
// empty first line.
const char kUsage[] =
    "\nUsage: Selvane [<command>] [<switches>...] [<file_name>...]\n"
    "\n"
    "<Commands>\n"
    "  t: Test integrity of archive\n"
    "  x: eXtract files with full pathname (default)\n"
    "<Switches>\n"
    "  -o{Directory}: set Output directory\n"
    "  -p{Password}: set Password\n"
    "  -y: assume Yes on all queries\n";

} // namespace

// The extra "-y" and "x" show that a help switch wins over a valid command: the usage is printed
// and nothing is extracted.
TEST(CommandLineE2E, HelpSwitchesPrintTheUsageAndExitZero) {
  for (const char *sw : {"-?", "-h", "-H"}) {
    const RunResult r = RunUnderWine(WindowsExe(), {sw, "-y", "x"});
    EXPECT_EQ(r.exitCode, 0) << sw;
    EXPECT_EQ(r.out, kUsage) << sw;
    EXPECT_EQ(r.err, "") << sw;
  }
}

// These reports are expected on standard output, and each ends with the offending switch as it was
// typed. "-yes" is too long because -y takes nothing after it, while "-o" is too short because it
// needs a directory.
TEST(CommandLineE2E, SwitchErrorsPrintTheThreeLineReportAndExitSeven) {
  struct Case { std::vector<std::string> args; std::string out; } cases[] = {
      {{"-y", "-y"}, "Command line error:\nMultiple instances for switch:\n-y\n"},
      {{"-yes"}, "Command line error:\nToo long switch:\n-yes\n"},
      {{"-o"}, "Command line error:\nToo short switch:\n-o\n"},
      {{"-x"}, "Command line error:\nUnknown switch:\n-x\n"},
      {{"-"}, "Command line error:\nUnknown switch:\n-\n"},
      {{"-?", "-q"}, "Command line error:\nUnknown switch:\n-q\n"},  // reported before the usage
  };
  for (const auto &c : cases) {
    const RunResult r = RunUnderWine(WindowsExe(), c.args);
    EXPECT_EQ(r.exitCode, 7) << c.args[0];
    EXPECT_EQ(r.out, c.out);
  }
}

// After "--", the word "-y" is no longer a switch and is read as the command. In each case the
// rejected word is the last argument, which is why args.back() gives the expected text.
TEST(CommandLineE2E, UnknownCommandsExitSeven) {
  for (const std::vector<std::string> &args : {std::vector<std::string>{"xx"}, {"/?"}, {"--", "-y"}, {"extract"}}) {
    const RunResult r = RunUnderWine(WindowsExe(), args);
    EXPECT_EQ(r.exitCode, 7) << r.out << r.err;
    EXPECT_EQ(r.out, "ERROR: Unknown command:\n" + args.back() + "\n");
  }
}

TEST(CommandLineE2E, ListCommandIsASystemErrorForNotImplemented) {
  const RunResult r = RunUnderWine(WindowsExe(), {"l"});
  EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
  EXPECT_EQ(r.out, "");
  // Searching backwards from position 0 can match only at the start, so this checks the prefix and
  // leaves the system's message after it open.
  EXPECT_EQ(r.err.rfind("\n\nSystem ERROR:\n", 0), 0u) << r.err;
  // Without its first letter the text matches both "Not implemented" and "not implemented", as the
  // wording comes from the system.
  EXPECT_NE(r.err.find("ot implemented"), std::string::npos) << r.err;
}

TEST(CommandLineE2E, EmptyFilterWordIsAnError) {
  // An empty argument reaches the program as a pair of double quotes.
  const RunResult r = RunUnderWine(WindowsExe(), {"x", ""});
  // Unlike the switch errors, which exit with 7 and report on standard output, this one exits with
  // 2 and reports on standard error.
  EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
  EXPECT_EQ(r.err, "\n\nERROR:\nEmpty file path\n");
}
