#include "platform/child_process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/error.h"

std::string FindProgram(const char *name) {
  auto executable = [](const std::string &path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
           access(path.c_str(), X_OK) == 0;
  };
  std::string program(name);
  if (program.find('/') != std::string::npos)
    return executable(program) ? program : "";
  const char *path = std::getenv("PATH");
  std::string directories = path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  for (;;) {
    size_t end = directories.find(':', start);
    std::string directory = directories.substr(start, end - start);
    std::string candidate = (directory.empty() ? "." : directory) + "/" + program;
    if (executable(candidate))
      return candidate;
    if (end == std::string::npos)
      return "";
    start = end + 1;
  }
}

child_process_c::child_process_c(const std::string &program,
                                 const std::vector<std::string> &arguments,
                                 const std::string &log_file_name, bool with_input) {
  // Everything the new process needs is made here: between fork and exec it may only make
  // system calls, since another thread (the sound) may hold a lock of the allocator.
  std::vector<char *> argv;
  argv.push_back(const_cast<char *>(program.c_str()));
  for (const std::string &argument : arguments)
    argv.push_back(const_cast<char *>(argument.c_str()));
  argv.push_back(nullptr);
  const std::string failure = "Unable to run " + program + "\n";

  // The program's standard input: the reading end of a pipe whose writing end stays here, or
  // /dev/null.
  int pipe_ends[2] = {-1, -1};
  if (with_input ? pipe2(pipe_ends, O_CLOEXEC) != 0
                 : (pipe_ends[0] = open("/dev/null", O_RDONLY | O_CLOEXEC)) < 0)
    pipe_ends[0] = pipe_ends[1] = -1;
  const int source = pipe_ends[0];
  const int log_fd = open(log_file_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (log_fd >= 0 && source >= 0) {
    // A program that stops reading must not end the player: its writes fail with EPIPE instead.
    std::signal(SIGPIPE, SIG_IGN);
    process = fork();
  }
  if (process == 0) {
    std::signal(SIGPIPE, SIG_DFL); // an ignored signal would stay ignored in the program
    if (dup2(source, 0) < 0 || dup2(log_fd, 1) < 0 || dup2(log_fd, 2) < 0)
      _exit(127);
    close_range(3, ~0u, 0);
    execv(argv[0], argv.data());
    ssize_t written = write(2, failure.data(), failure.size());
    (void)written; // nothing more can be done about a failed report
    _exit(127);
  }
  if (log_fd >= 0)
    close(log_fd);
  if (source >= 0)
    close(source);
  if (process < 0) {
    if (pipe_ends[1] >= 0)
      close(pipe_ends[1]);
    FatalError("K-Vale", program.c_str(), "Unable to start program!");
  }
  input = pipe_ends[1];
}

child_process_c::~child_process_c() {
  if (process > 0)
    kill(process, SIGKILL);
  Wait();
}

bool child_process_c::Write(const void *data, size_t size) {
  const char *bytes = static_cast<const char *>(data);
  while (size > 0) {
    ssize_t written = input >= 0 ? write(input, bytes, size) : -1;
    if (written < 0 && errno == EINTR)
      continue;
    if (written <= 0)
      return false;
    bytes += written;
    size -= size_t(written);
  }
  return true;
}

int child_process_c::Wait() {
  if (input >= 0)
    close(input);
  input = -1;
  if (process <= 0)
    return 0;
  int status = 0;
  while (waitpid(process, &status, 0) < 0 && errno == EINTR) {
  }
  process = -1;
  return WIFSIGNALED(status) ? -WTERMSIG(status) : WEXITSTATUS(status);
}
