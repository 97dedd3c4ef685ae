#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "files/fshell.h"
#include "tools/archive_writer.h"

// A file that a content file names and the tree does not hold.
struct missing_file_c {
  std::string name;     // as the engine would ask for it: its current directory and the name
  std::string named_by; // the content file that names it, as the engine would have opened it
};

// A tree about to be packed as the engine's file access: its files by their stored names, any
// case, with the bytes they will be stored with (prepared bytes where a file has them). It is
// the current access while it lives. While an engine loader reads a content file (naming set to
// that file), a file the tree lacks reads as empty and is noted against the content file, so
// that one load finds every map the file names; at any other time it is the disk's
// "File does not exist!" (module "FSHELL").
class tree_access_c : public illaccess_c {
public:
  explicit tree_access_c(const std::vector<source_file_c> &files);
  tree_access_c(const tree_access_c &) = delete;
  tree_access_c &operator=(const tree_access_c &) = delete;
  ~tree_access_c() override = default;

  bool Has(const std::string &path) const;
  // Adds the file to the missing ones, unless it is there already for the same content file.
  void Note(const std::string &path, const std::string &named_by);

  int32_t FileSize(const char *path) override;
  int32_t LoadFile(const char *path, void *buffer, int32_t buffer_size) override;

  const char *naming = nullptr;
  std::vector<missing_file_c> missing; // in the order they were met

private:
  // The bytes of the file; the last file read is kept, since the engine asks for the size and
  // then for the bytes.
  const std::vector<uint8_t> &Load(const char *path);

  std::map<std::string, const source_file_c *> by_name; // by folded name
  file_access_scope_c installed{this};
  std::string loaded_name;
  std::vector<uint8_t> loaded;
};
