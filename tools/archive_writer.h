#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// A failure of a tool itself (the engine's own failures arrive as fatal_error_c).
struct tool_error_c {
  std::string message;
};

// One file of a directory being packed: its name as the archive stores it (relative to the
// directory, backslash-separated) and where it is on disk. A prepared file carries the bytes to
// store in place of the file's own; the file on disk is never changed.
struct source_file_c {
  std::string name;
  std::filesystem::path path;
  bool prepared = false;
  std::vector<uint8_t> bytes; // the prepared bytes, when prepared
};

// Every regular file below the directory, sorted by stored name so that packing the same tree
// twice gives the same archive. The archive itself is left out if it lies in the tree. Names
// that differ only in case, names with a backslash and an empty tree are refused.
std::vector<source_file_c> ListFiles(const char *archive, const char *directory);

// The whole of a disk file.
std::vector<uint8_t> ReadWholeFile(const std::string &path);

// Writes the archive of the files, in their order: each compressed with zlib when that makes it
// smaller, stored as it is otherwise. The archive is written under a temporary name and renamed
// when complete, so a failure never leaves a truncated archive behind.
void WriteArchive(const char *archive, const std::vector<source_file_c> &files);
