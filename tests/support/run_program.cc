#include "tests/support/run_program.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <utility>

#include "platform/cp866.h"

extern char** environ;

namespace testsupport {

namespace {

std::string environmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

// The full path of a command named without one, as a shell finds it.
std::string findCommand(const std::string& command) {
  if (command.find('/') != std::string::npos) return command;
  std::string path = environmentValue("PATH");
  for (std::size_t start = 0; start <= path.size();) {
    std::size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    std::string candidate = (end > start ? path.substr(start, end - start) : ".") + "/" + command;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  throw std::runtime_error("command not found: " + command);
}

std::vector<std::string> changedEnvironment(const std::vector<std::string>& changes) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) entries.emplace_back(*entry);
  for (const std::string& change : changes) {
    const std::string name = change.substr(0, change.find('='));
    std::erase_if(entries, [&](const std::string& entry) { return entry.compare(0, name.size() + 1, name + "=") == 0; });
    if (change.size() > name.size()) entries.push_back(change);
  }
  return entries;
}

// Redirected output of a Windows program in the form the Linux build writes:
// each CR LF as LF, when every line end is CR LF; otherwise as it came.
std::string withLinuxLineEnds(const std::string& raw) {
  std::string out;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const bool crBeforeLf = raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n';
    if ((raw[i] == '\r' && !crBeforeLf) || (raw[i] == '\n' && (i == 0 || raw[i - 1] != '\r'))) return raw;
    if (!crBeforeLf) out += raw[i];
  }
  return out;
}

// A new pseudo-terminal: the controller's end and the name of the program's.
int openTerminal(std::string& programSide) {
  int controller = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (controller < 0 || grantpt(controller) != 0 || unlockpt(controller) != 0)
    throw std::runtime_error("no pseudo-terminal");
  char name[128];
  if (ptsname_r(controller, name, sizeof name) != 0) throw std::runtime_error("no pseudo-terminal name");
  programSide = name;
  return controller;
}

}  // namespace

ProgramUnderTest programUnderTest(const std::string& name, const std::string& builtPath) {
  const std::string windowsBuild = environmentValue("KIVRA_TEST_WINDOWS_BUILD");
  if (windowsBuild.empty()) return {builtPath, "", false};
  std::string launcher = environmentValue("KIVRA_TEST_LAUNCHER");
  return {windowsBuild + "/" + name + ".exe", launcher.empty() ? "wine" : launcher, true};
}

RunResult runProgram(const ProgramUnderTest& program, const std::vector<std::string>& args,
                     const RunOptions& options) {
  // Everything the child needs is made before fork: tests may run programs
  // from several threads at once, and a forked child of a threaded process
  // must not allocate. The pipe's ends close on exec, so a program started
  // meanwhile by another thread does not hold this run's console open.
  std::vector<std::string> command;
  if (!program.launcher.empty()) command.push_back(findCommand(program.launcher));
  command.push_back(program.path);
  command.insert(command.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& word : command) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<std::string> environment = changedEnvironment(options.environment);
  std::vector<char*> envp;
  for (auto& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  int readEnd = -1;
  int writeEnd = -1;
  if (options.terminal) {
    std::string programSide;
    readEnd = openTerminal(programSide);
    writeEnd = open(programSide.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (writeEnd < 0) throw std::runtime_error("cannot open " + programSide);
    termios settings{};
    tcgetattr(writeEnd, &settings);
    settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    tcsetattr(writeEnd, TCSANOW, &settings);
    winsize window{};
    window.ws_row = 25;
    window.ws_col = 80;
    ioctl(writeEnd, TIOCSWINSZ, &window);
  } else {
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    readEnd = pipeFds[0];
    writeEnd = pipeFds[1];
  }
  // A reader that has gone before the first byte: every console write of
  // the program meets a broken pipe.
  if (options.consoleClosed) close(readEnd);
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // The test process may itself have been started with these signals
    // ignored or blocked (some CI runners do that); the program gets the
    // defaults a shell gives.
    sigset_t unblock;
    sigemptyset(&unblock);
    for (int sig : {SIGPIPE, SIGXFSZ, SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
      signal(sig, SIG_DFL);
      sigaddset(&unblock, sig);
    }
    sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    for (int sig : options.ignoredSignals) signal(sig, SIG_IGN);
    if (options.terminal) {
      // A session of its own with the terminal as its controlling one, as a
      // shell in a terminal window would have.
      setsid();
      ioctl(writeEnd, TIOCSCTTY, 0);
      dup2(writeEnd, STDIN_FILENO);
    } else if (options.inputFile.empty()) {
      int devNull = open("/dev/null", O_RDONLY | O_CLOEXEC);
      if (devNull >= 0) dup2(devNull, STDIN_FILENO);
    } else {
      int input = open(options.inputFile.c_str(), O_RDONLY | O_CLOEXEC);
      if (input < 0 || dup2(input, STDIN_FILENO) < 0) _exit(126);
    }
    dup2(writeEnd, STDOUT_FILENO);
    const std::pair<const std::string*, int> redirections[] = {{&options.outputFile, STDOUT_FILENO},
                                                               {&options.errorFile, STDERR_FILENO}};
    for (auto [path, fd] : redirections) {
      if (path->empty()) continue;
      int file = open(path->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      if (file < 0 || dup2(file, fd) < 0) _exit(126);
    }
    if (!options.workingDirectory.empty() && chdir(options.workingDirectory.c_str()) != 0) _exit(126);
    // A program a test ends by SIGQUIT leaves no core file among the files
    // the test checks.
    rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    if (options.fileSizeLimit >= 0) {
      rlimit limit{static_cast<rlim_t>(options.fileSizeLimit), static_cast<rlim_t>(options.fileSizeLimit)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(writeEnd);
  std::thread acting;
  if (options.whileRunning) acting = std::thread(options.whileRunning, static_cast<int>(pid));
  RunResult result;
  if (!options.consoleClosed) {
    char buffer[4096];
    for (;;) {
      ssize_t n = read(readEnd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      // A terminal whose last user has closed it reads as an error (EIO).
      if (n <= 0) break;
      result.rawConsole.append(buffer, static_cast<std::size_t>(n));
    }
    close(readEnd);
  }
  if (acting.joinable()) acting.join();
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.endedBySignal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  result.console = program.windows && !options.terminal ? withLinuxLineEnds(result.rawConsole) : result.rawConsole;
  return result;
}

bool skipRowOnWindows(const ProgramUnderTest& program, const char* row, const char* notOnWindows) {
  if (!program.windows || notOnWindows == nullptr) return false;
  std::printf("[ SKIPPED  ] row \"%s\" on Windows: %s\n", row, notOnWindows);
  return true;
}

std::string cp866(const std::string& utf8) {
  std::string out(utf8.size(), '\0');
  bool ok = true;
  out.resize(platform::utf8ToCp866(utf8, out.data(), ok));
  if (!ok) throw std::runtime_error("no code page 866 form: " + utf8);
  return out;
}

}  // namespace testsupport
