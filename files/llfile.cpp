#include "files/llfile.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "base/error.h"

namespace {

const char *module = "FSHELL";

std::string DiskPath(const char *name) {
  std::string path(name);
  for (char &c : path)
    if (c == '\\')
      c = '/';
  return path;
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
  int32_t done = 0;
  while (done < count) {
    ssize_t n = ::write(handle, static_cast<const char *>(buffer) + done, size_t(count - done));
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0) {
      if (errno == EBADF)
        FatalError(module, name, "Invalid file handle!");
      if (errno == ENOSPC)
        FatalError(module, name, "Disk full!");
      FatalError(module, name, "Unable to write file!");
    }
    if (n == 0)
      FatalError(module, name, "Disk full!");
    done += int32_t(n);
  }
  return done;
}

void llfile_c::Close() {
  int result = ::close(handle);
  handle = -1;
  if (result != 0)
    FatalError(module, name, "Invalid file handle!");
}

illfile_c::illfile_c(const char *file_name) : llfile_c(file_name) {
  handle = ::open(DiskPath(file_name).c_str(), O_RDONLY | O_CLOEXEC);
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
