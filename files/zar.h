#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "base/error.h"
#include "files/fshell.h"
#include "files/llfile.h"

// One entry of an archive's directory, as the directory records it.
struct zar_entry_c {
  const char *name; // backslash-separated path below the archive root; lives in the directory
  uint32_t unpacked_size;
  uint32_t stored_size; // equal to unpacked_size for a stored entry, else a zlib stream
  uint32_t data_offset; // from the start of the archive
};

// A mounted "ZAR4" archive: reads the directory once, then serves the file access interface,
// so that every file the engine loads while it is mounted comes from the archive. Mounting
// makes it the current file access; destroying it puts the previous access back, so mounts
// must be released in reverse order. Module "ZAR", item the archive's file name.
//
// Layout (all numbers unsigned 32-bit little-endian): a 16-byte header ("ZAR4", archive size,
// directory size, number of entries), the directory of back-to-back records (record length,
// unpacked size, stored size, data offset, NUL-terminated name), and the entries' data.
class zar_c : public illaccess_c, public illfile_c, public error_c {
public:
  // The name is kept by reference and must outlive the archive.
  explicit zar_c(const char *file_name);
  ~zar_c() override;

  int32_t FileSize(const char *path) override;
  int32_t LoadFile(const char *path, void *buffer, int32_t buffer_size) override;

  int32_t GetEntryCount() const { return entry_count; }
  // Every entry in directory order, for tools that list or extract an archive.
  std::vector<zar_entry_c> GetEntries() const;
  // Fills the buffer with the entry's unpacked bytes and returns their number; item is the
  // name used in messages.
  int32_t LoadEntry(const zar_entry_c &entry, const char *item, void *buffer, int32_t buffer_size);

  static const uint32_t header_size = 16;
  static const uint32_t record_header_size = 16;
  static const int32_t staging_size = 131072;
  // The largest factor by which deflate can shrink data.
  static const uint32_t max_inflation = 1032;

private:
  zar_entry_c ReadRecord(uint32_t offset, uint32_t *record_length) const;
  void CheckDirectory(uint32_t file_length) const;
  zar_entry_c Find(const char *path) const;
  int32_t Inflate(const zar_entry_c &entry, const char *item, void *buffer);

  std::optional<file_access_scope_c> mounted; // once the directory has been checked
  uint8_t *directory = nullptr;
  uint32_t directory_size = 0;
  int32_t entry_count = 0;
};
