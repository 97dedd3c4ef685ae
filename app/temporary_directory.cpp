#include "app/temporary_directory.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "base/error.h"

namespace {

// The process number in a name PREFIX-PID-XXXXXX of this prefix, or 0 for another name.
pid_t OwnerOf(const std::string &name, const std::string &prefix) {
  if (name.size() < prefix.size() + 9 || name.compare(0, prefix.size() + 1, prefix + "-") != 0)
    return 0;
  const size_t digits = prefix.size() + 1;
  const size_t dash = name.size() - 7;
  if (name[dash] != '-' || dash == digits)
    return 0;
  long long pid = 0;
  for (size_t at = digits; at < dash; at++) {
    if (name[at] < '0' || name[at] > '9' || pid > 1000000000)
      return 0;
    pid = pid * 10 + (name[at] - '0');
  }
  return pid_t(pid);
}

// Removes what runs killed before they could clean up left behind: the directories of this
// prefix, of this user, whose process is gone. A process that still runs (or whose number
// another process has taken since) keeps its directory.
void RemoveLeftovers(const std::string &folder, const std::string &prefix) {
  std::error_code error;
  for (const auto &entry : std::filesystem::directory_iterator(folder, error)) {
    const pid_t pid = OwnerOf(entry.path().filename().string(), prefix);
    struct stat info;
    if (pid <= 0 || ::lstat(entry.path().c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::getuid())
      continue;
    if (::kill(pid, 0) == 0 || errno != ESRCH)
      continue;
    std::error_code ignored;
    std::filesystem::remove_all(entry.path(), ignored);
  }
}

} // namespace

temporary_directory_c::temporary_directory_c(const char *prefix) {
  std::error_code error;
  const std::filesystem::path system = std::filesystem::temp_directory_path(error);
  const std::string folder = error ? "/tmp" : system.string();
  RemoveLeftovers(folder, prefix);
  const std::string pattern = folder + "/" + prefix + "-" + std::to_string(::getpid()) + "-XXXXXX";
  path = pattern;
  if (!mkdtemp(path.data()))
    FatalError("K-Vale", pattern.c_str(), "Unable to create temporary directory!");
}

temporary_directory_c::~temporary_directory_c() {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}
