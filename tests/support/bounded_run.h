#pragma once

// Runs an action in a child process with bounded resources, so that a test of a file that
// could make the engine allocate gigabytes or run for minutes fails instead of taking the
// machine down. The child gets 512 MiB more address space than the test already has (not under
// AddressSanitizer, whose shadow memory takes terabytes of address space; there the peak
// growth of resident memory is what the caller checks) and a time limit.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

struct bounded_result_c {
  std::string text;      // what the action returned; empty when the child died
  long growth_kib = 0;   // how far the child's peak resident memory grew during the action
  double seconds = 0.0;  // wall time of the child
  bool finished = false; // the child ran the action to its end and exited
};

template <class action_t>
bounded_result_c RunBounded(action_t action, unsigned time_limit_seconds = 20) {
  int channel[2];
  if (pipe(channel) != 0)
    return {};
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    close(channel[0]);
#if !defined(__SANITIZE_ADDRESS__)
    long pages = 0;
    if (FILE *statm = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(statm, "%ld", &pages) != 1)
        pages = 0;
      std::fclose(statm);
    }
    rlim_t limit = rlim_t(pages) * sysconf(_SC_PAGESIZE) + (rlim_t(512) << 20);
    rlimit address_space = {limit, limit};
    setrlimit(RLIMIT_AS, &address_space);
#endif
    alarm(time_limit_seconds);
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    std::string text = action();
    getrusage(RUSAGE_SELF, &after);
    text = std::to_string(after.ru_maxrss - before.ru_maxrss) + "\n" + text;
    ssize_t written = write(channel[1], text.data(), text.size());
    _exit(written == ssize_t(text.size()) ? 0 : 1);
  }
  close(channel[1]);
  std::string output;
  char buffer[4096];
  for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;)
    output.append(buffer, size_t(n));
  close(channel[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  bounded_result_c result;
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  result.finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  size_t line_end = output.find('\n');
  if (result.finished && line_end != std::string::npos) {
    result.growth_kib = std::stol(output.substr(0, line_end));
    result.text = output.substr(line_end + 1);
  }
  return result;
}
