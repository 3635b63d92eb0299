// Program entry: sets the console streams, refuses systems it cannot run on,
// and runs the main sequence inside the one place where every failure
// becomes a message on the error stream and an exit code.
#include "driver/ProgramEntry.h"

#include <new>
#include <string>

#include "console/BreakHandler.h"
#include "console/StdOutStream.h"
#include "driver/Failures.h"
#include "driver/MainSequence.h"
#include "platform/FileSystem.h"
#include "platform/Startup.h"

using namespace selvane;

namespace {

// Starts an error report: two line feeds, the heading and a line feed.
void ReportHeading(const char *heading) {
  if (g_ErrStream) *g_ErrStream << "\n\n" << heading << "\n";
}

void ReportText(const char *heading, const UString &text) {
  ReportHeading(heading);
  if (g_ErrStream) *g_ErrStream << text << "\n";
}

void ReportText(const char *heading, const AString &text) {
  ReportHeading(heading);
  if (g_ErrStream) *g_ErrStream << text << "\n";
}

int ReportInternalError(int number) {
  if (g_ErrStream) *g_ErrStream << "\n\nInternal Error #" << std::to_string(number) << "\n";
  return number;
}

int RunGuarded(int argc, char **argv) {
  try {
    return RunMain(argc, argv);
  } catch (const std::bad_alloc &) {
    ReportHeading("ERROR: Can't allocate required memory!");
    return NExitCode::kMemoryError;
  } catch (const NConsoleClose::CCtrlBreakException &) {
    ReportHeading("Break signaled");
    return NExitCode::kUserBreak;
  } catch (const CMessagePathException &e) {
    ReportText("Command Line Error:", e.message);
    return NExitCode::kUserError;
  } catch (const CSystemException &e) {
    if (e.errorCode == kOutOfMemory) {
      ReportHeading("ERROR: Can't allocate required memory!");
      return NExitCode::kMemoryError;
    }
    if (e.errorCode == kAbort) {
      ReportHeading("Break signaled");
      return NExitCode::kUserBreak;
    }
    ReportText("System ERROR:", platform::GetSystemErrorText(static_cast<uint32_t>(e.errorCode)));
    return NExitCode::kFatalError;
  } catch (NExitCode::EEnum code) {
    ReportInternalError(code);
    return code;
  } catch (const UString &text) {
    ReportText("ERROR:", text);
    return NExitCode::kFatalError;
  } catch (const AString &text) {
    ReportText("ERROR:", text);
    return NExitCode::kFatalError;
  } catch (const char *text) {
    ReportText("ERROR:", AString(text));
    return NExitCode::kFatalError;
  } catch (const char16_t *text) {
    ReportText("ERROR:", UString(text));
    return NExitCode::kFatalError;
  } catch (int number) {
    ReportInternalError(number);
    return NExitCode::kFatalError;
  } catch (...) {
    ReportHeading("Unknown Error");
    return NExitCode::kFatalError;
  }
}

} // namespace

int ProgramEntry(int argc, char **argv) {
  g_StdStream = &StdOut();
  g_ErrStream = &StdErr();
  platform::RememberArguments(argc, argv);
  if (!platform::IsNtPlatform()) {
    *g_StdStream << "Unsupported Windows version";
    return NExitCode::kFatalError;
  }
  try {
    // Registered for the whole main sequence, removed on every path.
    NConsoleClose::CCtrlHandlerSetter breakHandler;
    return RunGuarded(argc, argv);
  } catch (const char *text) {
    ReportText("ERROR:", AString(text));
    return NExitCode::kFatalError;
  }
}
