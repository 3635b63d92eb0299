// The control-event routine: log-off passes, the first break asks for an
// orderly stop, the second lets the system end the process.
#include <gtest/gtest.h>

#include <cstdlib>

#include "console/BreakHandler.h"
#include "console/ExtractCallbackConsole.h"
#include "platform/ConsoleControl.h"

using namespace selvane;

namespace {

// Runs in a child process: the counter only grows, and the other tests of
// this process must not see a break.
void BreakInChild() {
  ASSERT_EQ(NConsoleClose::CtrlBreakCount(), 0);
  EXPECT_TRUE(NConsoleClose::ConsoleBreakHandler(platform::kConsoleLogoffEvent));
  EXPECT_EQ(NConsoleClose::CtrlBreakCount(), 0);

  AString out, err;
  CStdOutStream outStream(&out), errStream(&err);
  StdInLineReader input([](void *, uint32_t, uint32_t &read) { read = 0; return true; });
  CMyComPtr<CExtractCallbackConsole> console =
      MakeObject<CExtractCallbackConsole>(&outStream, &errStream, &outStream, input, false);
  EXPECT_EQ(console->PollBreak(), kOk);

  EXPECT_TRUE(NConsoleClose::ConsoleBreakHandler(0));  // Ctrl+C
  EXPECT_EQ(console->PollBreak(), kAbort);
  EXPECT_EQ(console->BeginArchive(u"a", false), kAbort);
  EXPECT_EQ(out, "");  // nothing printed once the break is seen
  int32_t answer = -1;
  EXPECT_EQ(console->ConfirmOverwrite(u"a", nullptr, nullptr, u"a", nullptr, nullptr, &answer, nullptr), kAbort);
  EXPECT_EQ(console->ReportProgress(nullptr), kAbort);
  EXPECT_FALSE(NConsoleClose::ConsoleBreakHandler(1));  // Ctrl+Break: the second event
  if (!::testing::Test::HasFailure()) std::exit(0);
  std::exit(1);
}

} // namespace

TEST(BreakHandlerDeathTest, FirstBreakStopsInOrderSecondEndsTheProcess) {
  EXPECT_EXIT(BreakInChild(), ::testing::ExitedWithCode(0), "");
}
