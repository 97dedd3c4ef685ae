#include "files/llfile.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "base/error.h"
#include "base/strings.h"

namespace {

const char *module = "FSHELL";

std::string DiskPath(const char *name) {
  std::string path(name);
  for (char &c : path)
    if (c == '\\')
      c = '/';
  return path;
}

bool Exists(const std::string &path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

// The names in the folder (the current one for "") that equal name ignoring case, in byte order.
std::vector<std::string> NamesInAnyCase(const std::string &folder, const std::string &name) {
  std::vector<std::string> found;
  DIR *listing = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!listing)
    return found;
  while (const dirent *entry = ::readdir(listing))
    if (EqualsNoCase(entry->d_name, name.c_str()))
      found.push_back(entry->d_name);
  ::closedir(listing);
  std::sort(found.begin(), found.end());
  return found;
}

// The path on disk of a file to read, whose folders and name may be given in another case than
// the disk has them, as content made on Windows gives them: a component missing in the given
// case is the one of its folder that equals it ignoring case; of several such, the first in
// byte order, with a warning that names it when warn is set. Without any, the path stays as
// given.
std::string ReadPath(const char *name, bool warn) {
  const std::string path = DiskPath(name);
  if (Exists(path))
    return path;
  std::string resolved;
  size_t at = 0;
  while (at <= path.size()) {
    size_t end = path.find('/', at);
    if (end == std::string::npos)
      end = path.size();
    const std::string component = path.substr(at, end - at);
    const std::string folder = resolved;
    if (!component.empty() && component != "." && component != ".." &&
        !Exists(folder + component)) {
      const std::vector<std::string> found = NamesInAnyCase(folder, component);
      if (found.empty())
        return path;
      if (found.size() > 1 && warn)
        Warning(module, (folder + found.front()).c_str(),
                "Several files match this name in any case: the first in byte order is read!");
      resolved += found.front();
    } else {
      resolved += component;
    }
    if (end < path.size())
      resolved += '/';
    at = end + 1;
  }
  return resolved;
}

// Ends with the message for errno after a failed write.
[[noreturn]] void WriteFailed(const char *name) {
  if (errno == EBADF)
    FatalError(module, name, "Invalid file handle!");
  if (errno == ENOSPC)
    FatalError(module, name, "Disk full!");
  FatalError(module, name, "Unable to write file!");
}

// Writes all of the bytes, at the offset from the start, or at the file's position (which moves
// past them) when the offset is negative; a failure is fatal.
void WriteAll(int handle, const char *name, const void *buffer, int32_t count, int64_t offset) {
  int32_t done = 0;
  while (done < count) {
    const char *from = static_cast<const char *>(buffer) + done;
    const size_t left = size_t(count - done);
    ssize_t n = offset < 0 ? ::write(handle, from, left)
                           : ::pwrite(handle, from, left, off_t(offset + done));
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      WriteFailed(name);
    if (n == 0)
      FatalError(module, name, "Disk full!");
    done += int32_t(n);
  }
}

// Ends with the message for errno after a failed open: a missing file or folder, refused
// access and too many open files read alike both ways; the rest differ by direction.
[[noreturn]] void OpenFailed(const char *name, const char *missing, const char *other) {
  switch (errno) {
  case ENOENT:
  case ENOTDIR:
    FatalError(module, name, missing);
  case EACCES:
  case EPERM:
  case EROFS:
    FatalError(module, name, "Access denied!");
  case EMFILE:
  case ENFILE:
    FatalError(module, name, "Too many open files!");
  default:
    FatalError(module, name, other);
  }
}

} // namespace

llfile_c::~llfile_c() {
  if (handle != -1)
    ::close(handle);
}

int32_t llfile_c::Seek(int32_t offset, origin_e origin) {
  static const int whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  off_t position = ::lseek(handle, offset, whence[origin]);
  if (position < 0) {
    if (errno == EBADF)
      FatalError(module, name, "Invalid file handle!");
    if (errno == EINVAL)
      FatalError(module, name, "Invalid function arguments!");
    FatalError(module, name, "Unable to seek file!");
  }
  if (position > INT32_MAX)
    FatalError(module, name, "Unable to seek file!"); // beyond what a 32-bit size can describe
  return int32_t(position);
}

int32_t llfile_c::Read(void *buffer, int32_t count) {
  int32_t done = 0;
  while (done < count) {
    ssize_t n = ::read(handle, static_cast<char *>(buffer) + done, size_t(count - done));
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      FatalError(module, name, "Invalid file handle!");
    if (n == 0)
      FatalError(module, name, "Unable to read file!");
    done += int32_t(n);
  }
  return done;
}

int32_t llfile_c::Write(const void *buffer, int32_t count) {
  WriteAll(handle, name, buffer, count, -1);
  return count;
}

void llfile_c::WriteAt(int64_t offset, const void *buffer, int32_t count) {
  WriteAll(handle, name, buffer, count, offset);
}

void llfile_c::Close() {
  int result = ::close(handle);
  handle = -1;
  if (result != 0)
    FatalError(module, name, "Invalid file handle!");
}

illfile_c::illfile_c(const char *file_name, bool warn_on_case) : llfile_c(file_name) {
  handle = ::open(ReadPath(file_name, warn_on_case).c_str(), O_RDONLY | O_CLOEXEC);
  if (handle == -1)
    OpenFailed(name, "File does not exist!", "Unable to open file!");
  // A directory opens for reading on Linux but has no bytes to give.
  struct stat info;
  if (::fstat(handle, &info) != 0 || !S_ISREG(info.st_mode))
    FatalError(module, name, "Unable to open file!");
}

ollfile_c::ollfile_c(const char *file_name) : llfile_c(file_name) {
  handle = ::open(DiskPath(file_name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (handle == -1)
    OpenFailed(name, "Invalid path!", "Unable to create file!");
}
