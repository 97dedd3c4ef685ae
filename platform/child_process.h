#pragma once

#include <string>
#include <vector>

// Other programs run beside the player (the video encoder). They are started directly from an
// argument vector, never through a shell, so no argument is ever read as shell syntax.

// The path of the executable file name in the directories of PATH, searched in order as a shell
// searches them; a name with a slash is taken as it stands. Empty when there is none.
std::string FindProgram(const char *name);

// A program running beside the player. Its standard input is a pipe the player writes to, or
// nothing (it reads end of file at once); its standard output and standard error both go to a
// log file. The program gets no other open file of the player's. A program that has not been
// waited for when its object is destroyed is killed. Failing to start it is the fatal error
// "Unable to start program!" with module "K-Vale" and the program as item; a program that
// starts but cannot be run writes why into its log and exits with status 127. Once a program
// has been started, the player ignores SIGPIPE: a write to a program that stopped
// reading fails instead of ending the player.
class child_process_c {
public:
  // Runs program with arguments (argument 0, the program's name, is added in front).
  child_process_c(const std::string &program, const std::vector<std::string> &arguments,
                  const std::string &log_file_name, bool with_input);
  child_process_c(const child_process_c &) = delete;
  child_process_c &operator=(const child_process_c &) = delete;
  ~child_process_c();

  // Writes all of data to the program's standard input; false when it no longer reads it
  // (it closed its input or ended).
  bool Write(const void *data, size_t size);

  // Closes the program's standard input and waits until it ends: its exit code, or minus the
  // number of the signal that ended it.
  int Wait();

private:
  int process = -1; // process id while the program has not been waited for
  int input = -1;   // the writing end of its standard input
};
