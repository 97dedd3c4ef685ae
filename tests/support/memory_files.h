#pragma once

#include <cstring>
#include <map>
#include <string>

#include "base/error.h"
#include "files/fshell.h"

// A file access over named texts in memory, current while it lives.
class memory_files_c : public illaccess_c {
public:
  std::map<std::string, std::string> files;

  int32_t FileSize(const char *path) override { return int32_t(Find(path).size()); }
  int32_t LoadFile(const char *path, void *buffer, int32_t) override {
    const std::string &bytes = Find(path);
    std::memcpy(buffer, bytes.data(), bytes.size());
    return int32_t(bytes.size());
  }

private:
  const std::string &Find(const char *path) {
    auto it = files.find(path);
    if (it == files.end())
      FatalError("FSHELL", path, "File does not exist!");
    return it->second;
  }
  file_access_scope_c installed{this};
};
