// The child leads a session of its own with the terminal as its controlling
// terminal, so a time limit ends it with everything it started. As with
// pipes, a run ends when the child does, whatever it left running.
#include "TerminalRunner.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <string>

#include "ProgramRunner.h"

namespace selvane::test {

std::string TerminalText(const std::string &raw) {
  std::string text;
  for (size_t i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    if (c == '\r') continue;
    if (c != '\x1b' || i + 1 == raw.size()) {
      text += c;
      continue;
    }
    if (raw[i + 1] == '[') {  // control sequence: up to a final byte from '@' to '~'
      const size_t start = i + 2;
      i = start;
      while (i < raw.size() && !(raw[i] >= '@' && raw[i] <= '~')) ++i;
      // A console draws spaces by moving the cursor forward over them.
      if (i < raw.size() && raw[i] == 'C') text.append(i == start ? 1 : std::stoul(raw.substr(start, i - start)), ' ');
    } else if (raw[i + 1] == ']') {  // operating system command: up to BEL or ESC backslash
      i += 2;
      while (i < raw.size() && raw[i] != '\a' && !(raw[i] == '\x1b' && i + 1 < raw.size() && raw[i + 1] == '\\')) ++i;
      if (i < raw.size() && raw[i] == '\x1b') ++i;
    } else {
      ++i;  // a two-byte sequence
    }
  }
  return text;
}

TerminalRun RunInTerminal(const std::vector<std::string> &programArgv, const std::vector<TypedAnswer> &answers,
                          const std::filesystem::path &workingDirectory, std::chrono::seconds timeout) {
  int master = -1, slave = -1;
  winsize size{25, 120, 0, 0};
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty");
  fcntl(master, F_SETFD, FD_CLOEXEC);

  std::vector<std::string> argv = programArgv;
  std::vector<char *> cargv = ExecArguments(argv);

  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    for (int fd = 0; fd < 3; ++fd) dup2(slave, fd);
    if (slave > 2) close(slave);
    if (!workingDirectory.empty() && chdir(workingDirectory.c_str()) != 0) _exit(126);
    execv(cargv[0], cargv.data());
    _exit(127);
  }
  close(slave);
  fcntl(master, F_SETFL, O_NONBLOCK);

  TerminalRun run;
  int status = 0;
  bool exited = false;
  size_t nextAnswer = 0;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // An answer is typed once its question shows and the console has taken
    // the terminal over (no line editing of its own): keys typed before that
    // would be echoed and held back by the terminal's line discipline.
    if (nextAnswer < answers.size() &&
        TerminalText(run.output).find(answers[nextAnswer].after) != std::string::npos) {
      termios mode{};
      if (tcgetattr(master, &mode) == 0 && !(mode.c_lflag & ICANON)) {
        const std::string &keys = answers[nextAnswer++].text;
        if (write(master, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size()))
          throw std::runtime_error("typing into the terminal");
      }
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      run.timedOut = true;
      kill(-pid, SIGKILL);
      break;
    }
    pollfd fd{master, POLLIN, 0};
    const int n = poll(&fd, 1, static_cast<int>(std::min<long long>(left.count(), 50)));
    if (n < 0 && errno != EINTR) break;
    exited = waitpid(pid, &status, WNOHANG) == pid;
    ssize_t r;
    char buf[65536];
    while ((r = read(master, buf, sizeof buf)) > 0) run.output.append(buf, static_cast<size_t>(r));
    // EIO: every holder of the terminal's other side has closed it.
    if (exited || r == 0 || (r < 0 && errno != EAGAIN && errno != EINTR)) break;
  }
  close(master);
  if (!exited) waitpid(pid, &status, 0);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

} // namespace selvane::test
