/* Runs a program and writes its peak resident memory in KiB to a file:
 *   report-peak-memory REPORT PROGRAM [ARGUMENTS...]
 * A program started straight from a large test process would count the pages
 * it shared with that process until exec among its own; started from this
 * small one, its figure is its own. Ends with the program's exit code, or by
 * the signal that ended it. */
#include <signal.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char **argv) {
  if (argc < 3) return 125;
  const pid_t pid = fork();
  if (pid < 0) return 125;
  if (pid == 0) {
    execv(argv[2], argv + 2);
    _exit(127);
  }
  int status = 0;
  struct rusage usage;
  if (wait4(pid, &status, 0, &usage) != pid) return 125;
  FILE *report = fopen(argv[1], "w");
  if (!report) return 125;
  fprintf(report, "%ld\n", usage.ru_maxrss);
  fclose(report);
  if (WIFSIGNALED(status)) {
    signal(WTERMSIG(status), SIG_DFL);
    raise(WTERMSIG(status));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 125;
}
