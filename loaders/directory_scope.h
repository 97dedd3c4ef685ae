#pragma once

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "files/fshell.h"

// A file argument opened from its own directory: the text up to and including its last
// backslash (at most 130 characters) moves the current directory while the scope lives, and the
// rest is the name to open. The current directory is put back however the scope ends, so an
// error in the file leaves the directory as it was.
class directory_scope_c {
public:
  explicit directory_scope_c(const char *argument) : name(argument) {
    const char *backslash = std::strrchr(argument, '\\');
    if (!backslash)
      return;
    name = backslash + 1;
    const std::string part(argument,
                           std::min(size_t(backslash - argument) + 1, max_directory_part));
    restore.emplace(GetDirectory());
    ChangeDirectory(part.c_str());
  }
  directory_scope_c(const directory_scope_c &) = delete;
  directory_scope_c &operator=(const directory_scope_c &) = delete;

  const char *Name() const { return name; }

private:
  static constexpr size_t max_directory_part = 130;

  const char *name;
  std::optional<current_directory_scope_c> restore; // the directory before, while moved
};
