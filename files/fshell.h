#pragma once

#include <cstdint>
#include <string>

#include "base/scoped_setting.h"

// The virtual file layer: every content file is read whole into memory through the current
// file access (the mounted archive, or the disk), named relative to the current directory.
// Failures are fatal errors with module "FSHELL".

// The current directory: at most 130 characters, empty or ending with a backslash. A
// current_directory_scope_c makes a text (cut to fit, a backslash added) the current directory.
class directory_setting_c {
  friend class scoped_setting_c<directory_setting_c>;
  using value_t = std::string;
  static std::string Install(const std::string &directory);
};
using current_directory_scope_c = scoped_setting_c<directory_setting_c>;
// Moves the current directory by a relative text: leading "." and ".." components are
// interpreted, the rest is appended.
void ChangeDirectory(const char *relative);
const char *GetDirectory();

// The file access interface, and its disk implementation.
class illaccess_c {
public:
  virtual ~illaccess_c() = default;
  // Size in bytes of the named file.
  virtual int32_t FileSize(const char *path);
  // Copies the whole file into the buffer and returns its size.
  virtual int32_t LoadFile(const char *path, void *buffer, int32_t buffer_size);
};

// The current file access: the disk access until a file_access_scope_c installs another (null
// installs the disk access). Mounting an archive installs it for the archive's lifetime, so
// mounts nest like a stack.
illaccess_c *GetFileAccess();
class file_access_setting_c {
  friend class scoped_setting_c<file_access_setting_c>;
  using value_t = illaccess_c *;
  static illaccess_c *Install(illaccess_c *access);
};
using file_access_scope_c = scoped_setting_c<file_access_setting_c>;

// A resolved file name: the current directory followed by the given name.
class fsfile_c {
public:
  explicit fsfile_c(const char *name);
  fsfile_c(const fsfile_c &) = delete;
  fsfile_c &operator=(const fsfile_c &) = delete;
  virtual ~fsfile_c();
  const char *GetPath() const { return path; }

private:
  char *path;
};

// A whole file in memory, read through the current file access.
class ifsfile_c : public fsfile_c {
public:
  explicit ifsfile_c(const char *name);
  ~ifsfile_c() override;
  const uint8_t *GetData() const { return data; }
  int32_t GetSize() const { return size; }

private:
  uint8_t *data = nullptr;
  int32_t size = 0;
};
