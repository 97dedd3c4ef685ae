#pragma once

#include <cstdint>

// Low-level disk files over the POSIX handle functions. Every failure is a fatal error with
// module "FSHELL", the file's name as item and a message naming the cause. Names use backslashes
// as separators, as everywhere in the engine; they become slashes on disk.
class llfile_c {
public:
  enum origin_e { FROM_START, FROM_CURRENT, FROM_END };

  llfile_c(const llfile_c &) = delete;
  llfile_c &operator=(const llfile_c &) = delete;
  virtual ~llfile_c(); // closes the handle, ignoring failure

  int32_t Seek(int32_t offset, origin_e origin);
  int32_t Read(void *buffer, int32_t count);
  int32_t Write(const void *buffer, int32_t count);
  // Writes at the offset from the start, leaving the position where it was.
  void WriteAt(int64_t offset, const void *buffer, int32_t count);
  void Close();

protected:
  explicit llfile_c(const char *file_name) : name(file_name) {}
  const char *name; // kept by reference, used in messages only
  int handle = -1;
};

// Opens an existing file for reading. Folders and file name match on disk in any letter case,
// as in an archive (the given case first; of several others, the first in byte order, with a
// warning that names it, unless warn_on_case is off).
class illfile_c : public llfile_c {
public:
  explicit illfile_c(const char *file_name, bool warn_on_case = true);
};

// Creates a file for writing, truncating an existing one, readable and writable.
class ollfile_c : public llfile_c {
public:
  explicit ollfile_c(const char *file_name);
};
