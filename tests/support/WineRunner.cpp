#include "WineRunner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace fs = std::filesystem;

namespace selvane::test {

static void SetDefault(const char *name, const std::string &value) { setenv(name, value.c_str(), 0); }

static void EnsureWineEnvironment() {
  static bool done = false;
  if (done) return;
  done = true;
  SetDefault("WINEPREFIX", (fs::path(SELVANE_SOURCE_DIR) / "build" / "wineprefix").string());
  SetDefault("WINEDEBUG", "-all");
  SetDefault("WINEARCH", "win64");
  SetDefault("WINE", "/usr/lib/wine/wine64");
  SetDefault("WINELOADER", std::getenv("WINE"));
  SetDefault("WINEDLLOVERRIDES", "mscoree,mshtml=");
  // Shortcuts saved on the desktop or in the start menu would otherwise be
  // mirrored as menu entries and .desktop files in the host's home folder.
  const std::string overrides = std::getenv("WINEDLLOVERRIDES");
  if (overrides.find("winemenubuilder") == std::string::npos)
    setenv("WINEDLLOVERRIDES", (overrides + ";winemenubuilder.exe=d").c_str(), 1);
  SetDefault("LC_ALL", "C.UTF-8");
  // One server session for the whole run: starts are faster, and a new
  // session would carry out at once the deletions that installers schedule
  // for the next restart. A server kept by scripts/wine-env makes this a no-op.
  SetDefault("WINESERVER", "/usr/lib/wine/wineserver64");
  const std::string keep = std::string(std::getenv("WINESERVER")) + " -p60 </dev/null >/dev/null 2>&1";
  const int status = std::system(keep.c_str());  // fails when a server runs already, which is as good
  static_cast<void>(status);
}

fs::path WindowsExe() {
  const char *v = std::getenv("SELVANE_EXE");
  return (v && *v) ? fs::path(v) : fs::path(SELVANE_SOURCE_DIR) / "build" / "win64" / "selvane.exe";
}

std::string WinePath(const fs::path &p) {
  std::string s = "Z:" + fs::absolute(p).lexically_normal().string();
  for (char &c : s)
    if (c == '/') c = '\\';
  return s;
}

RunResult RunUnderWine(const fs::path &exe, const std::vector<std::string> &args, const RunOptions &options) {
  EnsureWineEnvironment();
  int in[2], out[2], err[2];
  if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC)) throw std::runtime_error("pipe");

  std::vector<std::string> argv{std::getenv("WINE"), exe.string()};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char *> cargv;
  for (auto &a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);

  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    setpgid(0, 0);
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    if (!options.workingDirectory.empty() && chdir(options.workingDirectory.c_str()) != 0) _exit(126);
    execv(cargv[0], cargv.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);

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
  int open = 2;
  while (open > 0 || inFd >= 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      result.timedOut = true;
      kill(-pid, SIGKILL);
      break;
    }
    pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {inFd, POLLOUT, 0}};
    const int n = poll(fds, inFd >= 0 ? 3 : 2, static_cast<int>(std::min<long long>(left.count(), 1000)));
    if (n < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buf[65536];
      const ssize_t r = read(fds[i].fd, buf, sizeof(buf));
      if (r > 0) {
        (i == 0 ? result.out : result.err).append(buf, static_cast<size_t>(r));
      } else {
        close(fds[i].fd);
        (i == 0 ? out[0] : err[0]) = -1;
        --open;
      }
    }
    if (inFd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
      const ssize_t w = write(inFd, input.data() + written, input.size() - written);
      if (w > 0) written += static_cast<size_t>(w);
      if (w < 0 || written == input.size()) {
        close(inFd);
        inFd = -1;
      }
    }
    if (out[0] < 0 && err[0] < 0) break;
  }
  if (out[0] >= 0) close(out[0]);
  if (err[0] >= 0) close(err[0]);
  if (inFd >= 0) close(inFd);
  int status = 0;
  waitpid(pid, &status, 0);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

} // namespace selvane::test
