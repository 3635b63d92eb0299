// The child runs in its own process group, so a time limit kills it with
// everything it started. A run ends when the child does: programs it started
// and left running may hold its output pipes open for as long as they live
// (under Wine, a browser that the shell opened for an unknown program name,
// or the session's desktop process), and are neither waited for nor killed.
#include "ProgramRunner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace selvane::test {

std::vector<char *> ExecArguments(std::vector<std::string> &argv) {
  std::vector<char *> pointers;
  for (std::string &a : argv) pointers.push_back(a.data());
  pointers.push_back(nullptr);
  return pointers;
}

RunResult RunProgram(const std::vector<std::string> &programArgv, const RunOptions &options) {
  int in[2], out[2], err[2];
  if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC)) throw std::runtime_error("pipe");

  std::vector<std::string> argv = programArgv;
  std::vector<char *> cargv = ExecArguments(argv);

  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    setpgid(0, 0);
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    if (!options.workingDirectory.empty() && chdir(options.workingDirectory.c_str()) != 0) _exit(126);
    if (options.fileSizeLimit) {
      const rlimit limit{*options.fileSizeLimit, *options.fileSizeLimit};
      signal(SIGXFSZ, SIG_IGN);  // an ignored signal stays ignored across exec
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(125);
    }
    execv(cargv[0], cargv.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  fcntl(out[0], F_SETFL, O_NONBLOCK);
  fcntl(err[0], F_SETFL, O_NONBLOCK);

  RunResult result;
  size_t written = 0;
  const std::string &input = options.standardInput;
  int inFd = in[1];
  if (input.empty()) {
    close(inFd);
    inFd = -1;
  } else {
    fcntl(inFd, F_SETFL, O_NONBLOCK);
  }
  signal(SIGPIPE, SIG_IGN);

  const auto deadline = std::chrono::steady_clock::now() + options.timeout;
  int status = 0;
  bool exited = false;
  while (out[0] >= 0 || err[0] >= 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      result.timedOut = true;
      kill(-pid, SIGKILL);
      break;
    }
    pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {inFd, POLLOUT, 0}};
    const int n = poll(fds, inFd >= 0 ? 3 : 2, static_cast<int>(std::min<long long>(left.count(), 50)));
    if (n < 0 && errno != EINTR) break;
    // Asked before reading: once the child has ended, everything it wrote is
    // in the pipes, and the reads below take it all.
    exited = waitpid(pid, &status, WNOHANG) == pid;
    for (int i = 0; i < 2; ++i) {
      int &fd = i == 0 ? out[0] : err[0];
      if (fd < 0 || !(exited || (fds[i].revents & (POLLIN | POLLHUP | POLLERR)))) continue;
      for (;;) {
        char buf[65536];
        const ssize_t r = read(fd, buf, sizeof(buf));
        if (r > 0) {
          (i == 0 ? result.out : result.err).append(buf, static_cast<size_t>(r));
          continue;
        }
        if (r < 0 && errno == EINTR) continue;
        if (r == 0 || errno != EAGAIN) {
          close(fd);
          fd = -1;
        }
        break;
      }
    }
    if (exited) break;
    if (inFd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
      const ssize_t w = write(inFd, input.data() + written, input.size() - written);
      if (w > 0) written += static_cast<size_t>(w);
      if (w < 0 || written == input.size()) {
        close(inFd);
        inFd = -1;
      }
    }
  }
  if (out[0] >= 0) close(out[0]);
  if (err[0] >= 0) close(err[0]);
  if (inFd >= 0) close(inFd);
  if (!exited) waitpid(pid, &status, 0);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

} // namespace selvane::test
