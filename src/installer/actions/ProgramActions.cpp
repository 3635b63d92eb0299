// Programs started before and after extraction, and the process helpers.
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
  for (const UString &item : SplitText(list, u";")) {
    const size_t slash = item.find(u'\\');
    const UString first = slash == UString::npos ? UString() : item.substr(0, slash);
    if (!first.empty() && system_.PathExists(first)) {
      RunOrOpen(item);
      continue;
    }
    // The item names something in the target folder, perhaps followed by
    // arguments. The target folder may hold spaces, so the program path is
    // quoted: it is the quoted part of the item, the whole item when that is
    // an existing file, or else the item up to its first space.
    UString program = item, arguments;
    if (!item.empty() && item[0] == u'"') {
      const size_t close = item.find(u'"', 1);
      program = item.substr(1, close == UString::npos ? UString::npos : close - 1);
      const size_t start = close == UString::npos ? UString::npos : item.find_first_not_of(u' ', close + 1);
      if (start != UString::npos) arguments = item.substr(start);
    } else if (!system_.PathExists(target + item)) {
      const size_t space = item.find(u' ');
      if (space != UString::npos) {
        program = item.substr(0, space);
        arguments = item.substr(space + 1);
      }
    }
    const UString command = QuoteProgram(target + program) + (arguments.empty() ? UString() : u" " + arguments);
    RunOrOpen(command, target + (arguments.empty() ? program : item));
  }
}

} // namespace selvane
