#pragma once

#include <string>

// A directory of the program's own in the system's temporary directory ($TMPDIR, else /tmp),
// named PREFIX-PID-XXXXXX: the prefix, the process number and six random characters.
// Destruction removes it with everything in it, so an owner that fails halfway through its
// construction leaves nothing behind; and construction first removes the directories of the
// same prefix that this user's runs whose process is gone (killed) left behind. A directory that
// cannot be made is the fatal error "Unable to create temporary directory!" with module "K-Vale"
// and the directory's name pattern as item.
class temporary_directory_c {
public:
  explicit temporary_directory_c(const char *prefix);
  temporary_directory_c(const temporary_directory_c &) = delete;
  temporary_directory_c &operator=(const temporary_directory_c &) = delete;
  ~temporary_directory_c();

  const std::string &GetPath() const { return path; }

private:
  std::string path;
};
