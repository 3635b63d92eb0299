// The main sequence: service commands, switches, the own executable as the
// archive, configuration, extraction and the finishing sequence.
#include "driver/MainSequence.h"

#include "base/WindowsPath.h"
#include "console/StdOutStream.h"
#include "driver/CommandLineParser.h"
#include "driver/Failures.h"
#include "platform/FileSystem.h"
#include "platform/Startup.h"

namespace selvane {

static UString JoinArguments(int argc, char **argv) {
  AString joined;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) joined.push_back(' ');
    joined += argv[i];
  }
  return platform::ArgumentsToWide(joined);
}

int RunMain(int argc, char **argv) {
  const UString joinedArguments = JoinArguments(argc, argv);
  (void)joinedArguments;

  platform::HardenDllSearch();
  platform::UseOemCodePageForFileApis();

  std::vector<UString> words = TokenizeCommandLine(platform::ProcessCommandLine());

  UString modulePath, archivePath;
  if (!platform::GetOwnModulePath(modulePath) || !platform::MakeFullPath(modulePath, archivePath)) {
    *g_StdStream << "GetFullPathName Error";
    return NExitCode::kFatalError;
  }
  if (!words.empty()) words.erase(words.begin());

  CmdLineSwitchParser parser;
  bool parsed;
  try {
    parsed = parser.ParseSwitches(kSfxSwitches, kSwitchRowCount, words);
  } catch (...) {
    PrintUsage();
    *g_StdStream << "Incorrect command line\n";
    throw NExitCode::kUserError;
  }
  if (!parsed) {
    *g_StdStream << "Command line error:\n" << parser.ErrorMessage() << "\n" << parser.ErrorWord() << "\n";
    return NExitCode::kUserError;
  }
  if (parser[kSwitchHelp1].present || parser[kSwitchHelp2].present) {
    PrintUsage();
    return NExitCode::kSuccess;
  }

  const std::vector<UString> &plain = parser.NonSwitchWords();
  Command command = Command::Extract;
  if (!plain.empty() && !LookupCommand(plain[0], command)) {
    *g_StdStream << "ERROR: Unknown command:\n" << plain[0] << "\n";
    return NExitCode::kUserError;
  }
  for (size_t i = 1; i < plain.size(); ++i)
    if (plain[i].empty()) throw "Empty file path";

  const bool passwordDefined = parser[kSwitchPassword].present;
  const UString password = passwordDefined ? parser[kSwitchPassword].values[0] : UString();
  UString outputFolder = parser[kSwitchOutput].present ? parser[kSwitchOutput].values[0] : UString();
  EnsureTrailingSeparator(outputFolder);
  (void)password;

  if (!platform::IsExistingFile(archivePath)) throw " cannot find sfx";

  if (command == Command::List) throw CSystemException(kNotImpl);
  return NExitCode::kSuccess;
}

} // namespace selvane
