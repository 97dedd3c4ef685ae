#include "files/zar.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include <zlib.h>

#include "base/strings.h"

namespace {

uint32_t ReadU32(const uint8_t *p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// An inflate stream that is ended on every way out, including a fatal error while reading.
class inflate_stream_c {
public:
  bool Init() {
    open = inflateInit(&stream) == Z_OK;
    return open;
  }
  int End() {
    open = false;
    return inflateEnd(&stream);
  }
  ~inflate_stream_c() {
    if (open)
      inflateEnd(&stream);
  }
  z_stream stream{};

private:
  bool open = false;
};

} // namespace

zar_c::zar_c(const char *file_name) : illfile_c(file_name), error_c("ZAR", file_name) {
  int32_t file_length = Seek(0, FROM_END);
  Seek(0, FROM_START);
  uint8_t header[header_size];
  Read(header, header_size);
  if (std::memcmp(header, "ZAR4", 4) != 0)
    Error("Not a ZAR file!");
  if (uint32_t(file_length) < ReadU32(header + 4))
    Error("Unexpected end of file!");
  directory_size = ReadU32(header + 8);
  uint32_t count = ReadU32(header + 12);
  if (directory_size == 0 || count == 0)
    Error("Empty archive!");
  // The header is not trusted. A directory reaching past the end of the file cannot be read
  // whole: that is the short read it would be, raised before anything is allocated for it. A
  // directory too small to hold that many records is no archive the reader could follow.
  if (uint64_t(header_size) + directory_size > uint32_t(file_length))
    FatalError("FSHELL", file_name, "Unable to read file!");
  if (count > directory_size / (record_header_size + 1))
    Error("Invalid archive!");
  directory = new (std::nothrow) uint8_t[directory_size];
  if (!directory)
    Error("Out of memory!");
  entry_count = int32_t(count);
  try {
    Read(directory, int32_t(directory_size));
    CheckDirectory(uint32_t(file_length));
  } catch (...) {
    delete[] directory;
    throw;
  }
  mounted.emplace(this);
}

zar_c::~zar_c() { delete[] directory; }

// Decodes the record at the offset. Every record has been checked at mounting, so the
// record, its name and its data lie inside the directory and the file.
zar_entry_c zar_c::ReadRecord(uint32_t offset, uint32_t *record_length) const {
  const uint8_t *record = directory + offset;
  *record_length = ReadU32(record);
  return {reinterpret_cast<const char *>(record + record_header_size), ReadU32(record + 4),
          ReadU32(record + 8), ReadU32(record + 12)};
}

// Walks every record once so that no later look-up or read can leave the directory or the
// file: each record must hold its fixed fields and a NUL-terminated name within its length and
// within the directory, and its data range must lie inside the file.
void zar_c::CheckDirectory(uint32_t file_length) const {
  uint64_t offset = 0;
  for (int32_t i = 0; i < entry_count; i++) {
    if (offset + record_header_size + 1 > directory_size)
      Error("Invalid archive!");
    const uint8_t *record = directory + offset;
    uint32_t length = ReadU32(record);
    if (length < record_header_size + 1 || offset + length > directory_size ||
        !std::memchr(record + record_header_size, 0, length - record_header_size))
      Error("Invalid archive!");
    uint32_t unpacked_size = ReadU32(record + 4);
    uint32_t stored_size = ReadU32(record + 8);
    uint32_t data_offset = ReadU32(record + 12);
    if (unpacked_size > uint32_t(INT32_MAX) || uint64_t(data_offset) + stored_size > file_length)
      Error("Invalid archive!");
    // Deflate gives at most 1032 bytes for each byte of its stream: a compressed entry that
    // claims more cannot inflate to its size, and believing it would make a few bytes of
    // archive cost gigabytes of buffer.
    if (stored_size != unpacked_size && unpacked_size / max_inflation > stored_size)
      Error("Invalid archive!");
    offset += length;
  }
}

std::vector<zar_entry_c> zar_c::GetEntries() const {
  std::vector<zar_entry_c> entries;
  uint32_t offset = 0;
  for (int32_t i = 0; i < entry_count; i++) {
    uint32_t length;
    entries.push_back(ReadRecord(offset, &length));
    offset += length;
  }
  return entries;
}

zar_entry_c zar_c::Find(const char *path) const {
  uint32_t offset = 0;
  for (int32_t i = 0; i < entry_count; i++) {
    uint32_t length;
    zar_entry_c entry = ReadRecord(offset, &length);
    if (EqualsNoCase(entry.name, path))
      return entry;
    offset += length;
  }
  Error(path, "File does not exist!");
}

int32_t zar_c::FileSize(const char *path) { return int32_t(Find(path).unpacked_size); }

int32_t zar_c::LoadFile(const char *path, void *buffer, int32_t buffer_size) {
  return LoadEntry(Find(path), path, buffer, buffer_size);
}

int32_t zar_c::LoadEntry(const zar_entry_c &entry, const char *item, void *buffer,
                         int32_t buffer_size) {
  if (buffer_size < 0 || uint32_t(buffer_size) < entry.unpacked_size)
    Error(item, "Out of buffer!");
  Seek(int32_t(entry.data_offset), FROM_START);
  if (entry.stored_size == entry.unpacked_size)
    return Read(buffer, int32_t(entry.unpacked_size));
  return Inflate(entry, item, buffer);
}

// Inflates a compressed entry straight into the caller's buffer, reading the stored data in
// chunks of at most staging_size bytes.
int32_t zar_c::Inflate(const zar_entry_c &entry, const char *item, void *buffer) {
  inflate_stream_c inflater;
  if (!inflater.Init())
    Error(item, "Out of memory!");
  int32_t staging_length = int32_t(std::min<uint32_t>(entry.stored_size, staging_size));
  std::unique_ptr<uint8_t[]> staging(new (std::nothrow) uint8_t[std::max(staging_length, 1)]);
  if (!staging)
    Error(item, "Out of memory!");
  z_stream &stream = inflater.stream;
  stream.next_out = static_cast<Bytef *>(buffer);
  stream.avail_out = entry.unpacked_size;
  uint32_t remaining = entry.stored_size;
  for (;;) {
    int32_t chunk = int32_t(std::min<uint32_t>(remaining, uint32_t(staging_length)));
    Read(staging.get(), chunk);
    stream.next_in = staging.get();
    stream.avail_in = uInt(chunk);
    int result = inflate(&stream, Z_NO_FLUSH);
    if (result == Z_STREAM_END)
      break;
    if (result == Z_MEM_ERROR) {
      inflater.End();
      Error(item, "Out of memory!");
    }
    if (result != Z_OK) {
      inflater.End();
      Error("Invalid archive!");
    }
    remaining -= uint32_t(chunk);
    if (remaining == 0)
      break;
  }
  if (inflater.End() != Z_OK || stream.total_in != entry.stored_size ||
      stream.total_out != entry.unpacked_size)
    Error("Invalid archive!");
  return int32_t(stream.total_out);
}
