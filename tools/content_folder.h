#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "files/fshell.h"
#include "tools/archive_writer.h"

// A content folder as the author's window plays it: the tree that zar c --prepare would pack,
// read into memory and prepared by the same code (PrepareTree), and served as the engine's file
// access under the names an archive of it would serve (any case, backslashes between folders).
//
// Take reads the folder again: a file whose size and time of change are those it had when it was
// last read is taken over as it was, prepared bytes and all; only the others are read and
// prepared again. The files held before stay until Keep drops them or Restore takes them back,
// so that a reload that fails can go back to the tree that played. Missing files are listed on
// standard error, as zar lists them, and the content plays on until it reaches one. A fatal error
// of an engine loader ends Take with the files held before; so does a folder that could not be
// packed ("Unable to open file!", module "ZAR", the reason as item).
class content_folder_c {
public:
  explicit content_folder_c(const char *directory);

  void Take();
  void Keep() { previous.reset(); }
  void Restore();

  // Makes the files the current file access while the result lives; null while no Take has
  // succeeded.
  std::unique_ptr<illaccess_c> Mount() const;
  const std::string &GetDirectory() const { return directory; }
  // How many files the last Take read from disk.
  int32_t GetFilesRead() const { return files_read; }

private:
  struct held_c {
    std::vector<source_file_c> files; // each with its bytes
    std::vector<std::uintmax_t> sizes;
    std::vector<std::filesystem::file_time_type> times;
  };

  std::string directory;
  std::optional<held_c> held, previous;
  int32_t files_read = 0;
};
