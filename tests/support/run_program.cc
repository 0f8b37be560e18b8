#include "tests/support/run_program.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <stdexcept>

#include "platform/cp866.h"

namespace testsupport {

RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                     const RunOptions& options) {
  // Everything the child needs is made before fork: tests may run programs
  // from several threads at once, and a forked child of a threaded process
  // must not allocate. The pipe's ends close on exec, so a program started
  // meanwhile by another thread does not hold this run's console open.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  // A reader that has gone before the first byte: every console write of
  // the program meets a broken pipe.
  if (options.consoleClosed) close(pipeFds[0]);
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // The test process may itself have been started with these signals
    // ignored or blocked (some CI runners do that); the program gets the
    // defaults a shell gives.
    for (int sig : {SIGPIPE, SIGXFSZ}) signal(sig, SIG_DFL);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, SIGPIPE);
    sigaddset(&unblock, SIGXFSZ);
    sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    dup2(pipeFds[1], STDOUT_FILENO);
    int devNull = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (devNull >= 0) dup2(devNull, STDIN_FILENO);
    if (!options.workingDirectory.empty() && chdir(options.workingDirectory.c_str()) != 0) _exit(126);
    if (options.fileSizeLimit >= 0) {
      rlimit limit{static_cast<rlim_t>(options.fileSizeLimit), static_cast<rlim_t>(options.fileSizeLimit)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(pipeFds[1]);
  RunResult result;
  if (!options.consoleClosed) {
    char buffer[4096];
    for (;;) {
      ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      result.console.append(buffer, static_cast<std::size_t>(n));
    }
    close(pipeFds[0]);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::string cp866(const std::string& utf8) {
  std::string out(utf8.size(), '\0');
  bool ok = true;
  out.resize(platform::utf8ToCp866(utf8, out.data(), ok));
  if (!ok) throw std::runtime_error("no code page 866 form: " + utf8);
  return out;
}

}  // namespace testsupport
