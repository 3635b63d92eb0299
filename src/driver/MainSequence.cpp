// The main sequence: service commands, switches, the own executable as the
// archive, configuration, extraction and the finishing sequence.
#include "driver/MainSequence.h"

#include "base/WindowsPath.h"
#include "codecs/Codecs.h"
#include "console/ExtractCallbackConsole.h"
#include "console/StdInLineReader.h"
#include "console/StdOutStream.h"
#include "driver/CommandDispatcher.h"
#include "driver/CommandLineParser.h"
#include "driver/Failures.h"
#include "driver/ItemFilter.h"
#include "extract/ExtractionOptions.h"
#include "extract/ExtractionRun.h"
#include "installer/actions/DiagnosticLog.h"
#include "installer/actions/InstallerActions.h"
#include "installer/config/InstallerConfig.h"
#include "platform/FileSystem.h"
#include "platform/Startup.h"

namespace selvane {

// The arguments after the program's own path, joined with single spaces, for
// the service commands. They come from the wide command line: narrow
// arguments pass through the ANSI code page, whose best-fit replacements
// could turn the installer's path handed to RunDeleteFile into the name of
// some other file.
static UString JoinArguments(const std::vector<UString> &words) {
  UString joined;
  for (size_t i = 1; i < words.size(); ++i) {
    if (i > 1) joined += u' ';
    joined += words[i];
  }
  return joined;
}

// Overwrite and update policies as the installer configuration names them.
// Anything else (a lower-case spelling too) reads as absent.
static UpdateMode UpdateModeFromConfig(const UString &value) {
  if (value == u"UpdateFile") return UpdateMode::kUpdateNewer;
  if (value == u"OnlyUpdateExistFile") return UpdateMode::kUpdateExistingOnly;
  return UpdateMode::kReplaceAll;
}

static OverwriteMode OverwriteModeFromConfig(const UString &value) {
  if (value == u"CoverAllFile") return OverwriteMode::kOverwriteAll;
  if (value == u"CoverSkipExistFile") return OverwriteMode::kSkipExisting;
  if (value != u"CoverBeforeCoverage") WriteDiagnosticLog(u"%s", u"kAsk");
  return OverwriteMode::kAsk;
}

int RunMain(int, char **) {
  // The arguments are read back from the process command line (see JoinArguments).
  // Lives until RunMain returns on every path: it owns the command registry.
  CommandDispatcher dispatcher;
  std::vector<UString> words = TokenizeCommandLine(platform::ProcessCommandLine());
  if (dispatcher.Dispatch(JoinArguments(words))) return NExitCode::kSuccess;

  platform::HardenDllSearch();
  platform::UseOemCodePageForFileApis();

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
  ItemFilter filter;
  for (size_t i = 1; i < plain.size(); ++i) filter.AddWord(true, plain[i], true, true);
  if (plain.size() <= 1) filter.AddWord(true, u"*", true, true);
  filter.Finalise();

  const bool passwordDefined = parser[kSwitchPassword].present;
  const UString password = passwordDefined ? parser[kSwitchPassword].values[0] : UString();
  UString outputFolder = parser[kSwitchOutput].present ? parser[kSwitchOutput].values[0] : UString();
  EnsureTrailingSeparator(outputFolder);

  if (!platform::IsExistingFile(archivePath)) throw " cannot find sfx";

  CMyComPtr<CCodecs> codecs = MakeObject<CCodecs>();
  const HRESULT loaded = codecs->LoadFormats();
  if (loaded != kOk) throw CSystemException(loaded);

  if (command == Command::List) throw CSystemException(kNotImpl);

  CMyComPtr<CExtractCallbackConsole> console =
      MakeObject<CExtractCallbackConsole>(g_StdStream, g_ErrStream, g_StdStream, StandardInputLines());
  console->SetPassword(passwordDefined, password);

  ExtractionOptions options;
  options.yesToAll = parser[kSwitchYes].present;
  options.testMode = command == Command::Test;
  options.outputFolder = outputFolder;

  InstallerConfig &config = InstallerConfig::Instance();
  config.Load(nullptr);
  InstallerActions::Instance().RunBeforeExtractPrograms();
  options.updateMode = UpdateModeFromConfig(config.GetValue(u"SoftUpdateMode"));
  options.overwriteMode = OverwriteModeFromConfig(config.GetValue(u"SoftCoverMode"));

  // The configured target folder, not -o, decides where files go.
  UString target = config.GetTargetFolder();
  UString fullTarget;
  if (platform::MakeFullPath(target, fullTarget)) target = fullTarget;
  EnsureTrailingSeparator(target);
  options.outputFolder = target;

  UString errorMessage;
  ExtractionStats stats;
  HRESULT result = RunExtraction(*codecs, {archivePath}, *filter.FirstRoot(), options, console.get(), console.get(),
                                 errorMessage, stats);
  console->ClosePercents();

  // Exactly the runs that end with exit code 0.
  const bool succeeded = result == kOk && errorMessage.empty() && console->NumArchivesWithErrors() == 0 &&
                         console->NumItemErrors() == 0 && console->NumArchivesFailedToOpen() == 0;
  InstallerActions::Instance().FinishInstall(succeeded && !options.testMode);
  if (succeeded) return NExitCode::kSuccess;

  if (!errorMessage.empty()) {
    *g_StdStream << "\nError: " << errorMessage;
    if (result == kOk) result = kFail;
  }
  // A break (Ctrl+C, the answer q, input ending at a question) is reported
  // as a break even though the interrupted archive was counted as failed.
  if (result == kAbort) throw CSystemException(kAbort);
  if (console->NumArchivesWithErrors() == 0 && console->NumItemErrors() == 0) {
    if (result != kOk) throw CSystemException(result);
    // Left: an archive that could not be opened. It was already reported and
    // is not counted among archives with errors, but nothing was installed,
    // so the run must not end as a success.
    return NExitCode::kFatalError;
  }
  if (console->NumArchivesWithErrors() != 0) *g_StdStream << "\nArchive Errors\n";
  if (console->NumItemErrors() != 0) *g_StdStream << "\nSub items Errors: " << console->NumItemErrors() << "\n";
  return NExitCode::kFatalError;
}

} // namespace selvane
