// measure [-n RUNS] [-w WARMUPS] [-o FILE] [-r FILE]... [-a] -- PROGRAM ARGS...
//
// Runs PROGRAM as a whole process RUNS times (after WARMUPS unmeasured runs,
// which bring the files into the page cache) and prints one line:
//   median_seconds min_seconds peak_rss_kib
// The wall time of each run spans fork to wait; the peak resident memory is the
// largest ru_maxrss of the runs, taken from wait4 for that child alone. Standard
// output goes to FILE (default /dev/null), standard input is /dev/null; standard
// error is kept, so failures show. Each -r FILE is removed before every run,
// outside the timing, so that every program writes a new file: emptying an
// existing one costs differently on some file systems (ext4 starts writing a
// truncated file back at its close). A run that fails ends the measuring with
// status 1; with -a, a run that exits with any status counts (a program that
// reports complaints about its input in its status, but still writes its
// output), and only one killed by a signal or not started fails.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Run {
  double seconds = 0;
  long rssKib = 0;
  bool ok = false;
};

Run runOnce(char** argv, const char* outputPath, const std::vector<const char*>& removals, bool anyStatus) {
  Run run;
  for (const char* path : removals) unlink(path);
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid < 0) {
    std::perror("fork");
    return run;
  }
  if (pid == 0) {
    int in = open("/dev/null", O_RDONLY);
    int out = open(outputPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0) _exit(126);
    close(in);
    close(out);
    execvp(argv[0], argv);
    std::fprintf(stderr, "measure: cannot run %s: %s\n", argv[0], std::strerror(errno));
    _exit(127);
  }
  int status = 0;
  rusage usage {};
  while (wait4(pid, &status, 0, &usage) < 0) {
    if (errno != EINTR) {
      std::perror("wait4");
      return run;
    }
  }
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.rssKib = usage.ru_maxrss;
  run.ok = WIFEXITED(status) && (WEXITSTATUS(status) == 0 || (anyStatus && WEXITSTATUS(status) < 126));
  if (!run.ok) std::fprintf(stderr, "measure: %s failed (status %d)\n", argv[0], status);
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  int warmups = 1;
  const char* outputPath = "/dev/null";
  bool anyStatus = false;
  std::vector<const char*> removals;
  int i = 1;
  for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    if (std::strcmp(argv[i], "-a") == 0) {
      anyStatus = true;
      continue;
    }
    if (i + 1 >= argc) break;
    if (std::strcmp(argv[i], "-n") == 0) {
      runs = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "-w") == 0) {
      warmups = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "-o") == 0) {
      outputPath = argv[++i];
    } else if (std::strcmp(argv[i], "-r") == 0) {
      removals.push_back(argv[++i]);
    } else {
      break;
    }
  }
  if (i >= argc || std::strcmp(argv[i], "--") != 0 || i + 1 >= argc || runs < 1) {
    std::fprintf(stderr, "usage: measure [-n RUNS] [-w WARMUPS] [-o FILE] [-r FILE]... [-a] -- PROGRAM ARGS...\n");
    return 2;
  }
  char** command = argv + i + 1;

  for (int w = 0; w < warmups; ++w)
    if (!runOnce(command, outputPath, removals, anyStatus).ok) return 1;
  std::vector<double> times;
  long peak = 0;
  for (int r = 0; r < runs; ++r) {
    Run run = runOnce(command, outputPath, removals, anyStatus);
    if (!run.ok) return 1;
    times.push_back(run.seconds);
    peak = std::max(peak, run.rssKib);
  }
  std::sort(times.begin(), times.end());
  std::size_t n = times.size();
  double median = n % 2 == 1 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
  std::printf("%.6f %.6f %ld\n", median, times.front(), peak);
  return 0;
}
