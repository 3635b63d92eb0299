// POSIX form of process start: the Windows command line is split into
// arguments by the Windows rules and the program is found on PATH. There is
// no shell association and no Windows folder.
#include "platform/Process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

extern char **environ;

namespace selvane::platform {

// Splits like the Microsoft C runtime: white space separates, double quotes
// group, 2n backslashes before a quote give n and the quote toggles, 2n+1 give
// n and a literal quote.
static std::vector<std::string> SplitCommandLine(const std::string &line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i == line.size()) break;
    std::string word;
    bool quoted = false;
    while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
      size_t slashes = 0;
      while (i < line.size() && line[i] == '\\') ++slashes, ++i;
      if (i < line.size() && line[i] == '"') {
        word.append(slashes / 2, '\\');
        if (slashes % 2) word += '"';
        else quoted = !quoted;
        ++i;
      } else {
        word.append(slashes, '\\');
        if (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) word += line[i++];
      }
    }
    words.push_back(word);
  }
  return words;
}

static bool WaitFor(pid_t pid, int32_t timeLimitMs) {
  int status = 0;
  if (timeLimitMs <= 0) {
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    return true;
  }
  for (int32_t waited = 0; waited < timeLimitMs; waited += 10) {
    if (waitpid(pid, &status, WNOHANG) != 0) return true;
    struct timespec ts{0, 10 * 1000 * 1000};
    nanosleep(&ts, nullptr);
  }
  return true;
}

bool StartProcess(const UString &commandLine, bool wait, int32_t timeLimitMs) {
  std::vector<std::string> words = SplitCommandLine(Utf16ToUtf8(commandLine));
  if (words.empty()) return false;
  std::vector<char *> argv;
  for (std::string &w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  // A child nobody waits for is reaped by init once this short-lived process ends.
  if (wait) return WaitFor(pid, timeLimitMs);
  return true;
}

intptr_t ShellOpen(const UString &) { return 2; }  // no file associations: "file not found"

UString GetWindowsFolder() { return UString(); }

std::vector<UString> GetProcessArguments(int argc, char **argv) {
  std::vector<UString> args;
  for (int i = 0; i < argc; ++i) args.push_back(Utf8ToUtf16(argv[i]));
  return args;
}

} // namespace selvane::platform
