// Programs started before and after extraction, and the process helpers.
#include "installer/actions/AfterRunItem.h"
#include "installer/actions/CommandLineQuoting.h"
#include "installer/actions/InstallerActions.h"
#include "installer/actions/SplitText.h"

namespace selvane {

InstallerActions::InstallerActions(const InstallerConfig &config, InstallerSystem &system, DiagnosticLog &log)
    : config_(config), system_(system), log_(log) {}

InstallerActions &InstallerActions::Instance() {
  static InstallerActions actions(InstallerConfig::Instance(), InstallerSystem::Platform(), DiagnosticLog::Process());
  return actions;
}

bool InstallerActions::StartProcess(const UString &program, const std::optional<UString> &arguments, bool wait,
                                    int32_t timeLimitMs) {
  const UString line = (!arguments || arguments->empty()) ? program : QuoteProgram(program) + u" " + *arguments;
  return system_.StartProcess(line, wait, timeLimitMs);
}

bool InstallerActions::RunCommandLine(const UString &commandLine) {
  if (commandLine.empty()) return false;
  return StartProcess(commandLine, std::nullopt, false, 0);
}

bool InstallerActions::OpenWithShell(const UString &text) {
  if (text.empty()) return false;
  if (system_.ShellOpen(text) <= 32) {
    const UString drive = system_.GetWindowsFolder().substr(0, 2);
    RunCommandLine(QuoteProgram(drive + u"\\Program Files\\Internet Explorer\\iexplore.exe") + u" " +
                   QuoteArgument(text));
  }
  return true;
}

void InstallerActions::RunOrOpen(const UString &commandLine, const std::optional<UString> &document) {
  if (!RunCommandLine(commandLine)) OpenWithShell(document.value_or(commandLine));
}

void InstallerActions::RunBeforeExtractPrograms() {
  const UString list = config_.GetValue(u"ExtractBeforeRun");
  if (list.empty()) return;
  for (const UString &item : SplitText(list, u";")) RunOrOpen(item);
}

void InstallerActions::RunAfterExtractPrograms() {
  const UString list = config_.GetValue(u"ExtractAfterRun");
  if (list.empty()) return;
  const UString &target = config_.GetTargetFolder();
  const auto isFile = [this](const UString &path) { return system_.FileExists(path); };
  for (const UString &item : SplitText(list, u";")) {
    const UString resolved = ResolveAfterRunItem(item, target);
    const std::optional<ProgramCall> call = FindAfterRunProgram(item, target, isFile);
    if (!call) {
      // No file to start (a folder, such as the target folder an empty item
      // names, or a missing program): the shell opens what it can.
      OpenWithShell(resolved);
      continue;
    }
    // The program path may hold spaces (the target folder's, its own), so it
    // is quoted and can never be read as a shorter program plus arguments.
    const UString command =
        QuoteProgram(call->program) + (call->arguments.empty() ? UString() : u" " + call->arguments);
    // A file that is no program (readme.txt) opens with its associated one.
    RunOrOpen(command, call->arguments.empty() ? call->program : resolved);
  }
}

} // namespace selvane
