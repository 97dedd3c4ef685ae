/*
 * Keeps one process-wide current directory, a backslash-separated prefix of at most 130
 * characters, and one current file access object. directory_setting_c::Install and
 * file_access_setting_c::Install replace a setting and return the previous one, so the caller can
 * restore it. ChangeDirectory edits the directory relative to itself. fsfile_c joins the directory
 * and a name into its path; ifsfile_c then asks the current access for the file's size and loads
 * the whole file into a buffer it owns.
 */
#include "files/fshell.h"

#include <cstring>
#include <new>

#include "base/error.h"
#include "files/llfile.h"

namespace {

const char *module = "FSHELL";
const size_t max_directory = 130;

char directory[max_directory + 1] = "";

illaccess_c disk_access;
// A null access given to Install falls back to disk_access, so this pointer never becomes null.
illaccess_c *current_access = &disk_access;

// Appends text to the directory as far as the total stays within the limit.
void AppendToDirectory(const char *text) {
  size_t length = std::strlen(directory);
  size_t room = max_directory - length;
  size_t count = std::min(room, std::strlen(text));
  std::memcpy(directory + length, text, count);
  directory[length + count] = 0;
}

// Drops the last component: removes the final backslash, then cuts after the previous one.
void DropLastComponent() {
  size_t length = std::strlen(directory);
  // Example: "a\b\" loses its final backslash to become "a\b", then is cut after the previous
  // backslash to "a\"; "a\" becomes empty.
  if (length && directory[length - 1] == '\\')
    directory[--length] = 0;
  char *previous = std::strrchr(directory, '\\');
  if (previous)
    previous[1] = 0;
  else
    directory[0] = 0;
}

} // namespace

std::string directory_setting_c::Install(const std::string &new_directory) {
  std::string previous = directory;
  const char *text = new_directory.c_str();
  size_t length = std::strlen(text);
  if (length == 0 || text[length - 1] == '\\') {
    std::strncpy(directory, text, max_directory);
    directory[max_directory] = 0;
  } else {
    // One place is kept for the added backslash, so 129 characters plus the backslash fill the 130
    // allowed.
    length = std::min(length, max_directory - 1);
    std::memcpy(directory, text, length);
    directory[length] = '\\';
    directory[length + 1] = 0;
  }
  return previous;
}

void ChangeDirectory(const char *text) {
  // Example: "..\x" drops a component, steps onto the second dot, skips ".\" and appends "x\"; "."
  // alone leaves the directory as it was.
  while (*text == '.') {
    if (text[1] == '.') {
      if (!directory[0])
        FatalError(module, text, "Invalid path!");
      DropLastComponent();
      text++;
    }
    // text is at the remaining "."; look at what follows it.
    if (text[1] == '\\') {
      text += 2;
      continue;
    }
    if (text[1] == 0)
      return;
    FatalError(module, text, "Invalid path!");
  }
  if (!*text)
    return;
  if (*text == '\\')
    FatalError(module, text, "Invalid path!");
  AppendToDirectory(text);
  size_t length = std::strlen(directory);
  if (length && directory[length - 1] != '\\')
    AppendToDirectory("\\");
}

const char *GetDirectory() { return directory; }

illaccess_c *GetFileAccess() { return current_access; }

illaccess_c *file_access_setting_c::Install(illaccess_c *access) {
  illaccess_c *previous = current_access;
  current_access = access ? access : &disk_access;
  return previous;
}

int32_t illaccess_c::FileSize(const char *path) {
  illfile_c file(path, false); // the LoadFile that follows warns of a name in another case
  return file.Seek(0, llfile_c::FROM_END);
}

int32_t illaccess_c::LoadFile(const char *path, void *buffer, int32_t buffer_size) {
  illfile_c file(path);
  int32_t size = file.Seek(0, llfile_c::FROM_END);
  if (buffer_size < size)
    FatalError(module, path, "Out of buffer!");
  file.Seek(0, llfile_c::FROM_START);
  file.Read(buffer, size);
  file.Close();
  return size;
}

fsfile_c::fsfile_c(const char *name) {
  size_t directory_length = std::strlen(directory);
  size_t name_length = std::strlen(name);
  path = new (std::nothrow) char[directory_length + name_length + 1];
  if (!path)
    FatalError(module, name, "Out of memory!");
  std::memcpy(path, directory, directory_length);
  std::memcpy(path + directory_length, name, name_length + 1);
}

fsfile_c::~fsfile_c() { delete[] path; }

ifsfile_c::ifsfile_c(const char *name) : fsfile_c(name) {
  size = GetFileAccess()->FileSize(GetPath());
  // At least one byte is asked for, so an empty file still gets a buffer.
  data = new (std::nothrow) uint8_t[size > 0 ? size : 1];
  if (!data)
    FatalError(module, GetPath(), "Out of memory!");
  try {
    size = GetFileAccess()->LoadFile(GetPath(), data, size);
  } catch (...) {
    delete[] data;
    throw;
  }
}

ifsfile_c::~ifsfile_c() { delete[] data; }
