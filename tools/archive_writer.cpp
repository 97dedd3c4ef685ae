#include "tools/archive_writer.h"

#include <algorithm>
#include <cstring>
#include <map>

#include <zlib.h>

#include "base/strings.h"
#include "files/llfile.h"
#include "files/zar.h"

namespace fs = std::filesystem;

namespace {

void PutU32(uint8_t *p, uint32_t value) {
  for (int i = 0; i < 4; i++)
    p[i] = uint8_t(value >> (8 * i));
}

// The record of one entry: fixed fields, the name and its terminator, padded to 4 bytes.
uint32_t RecordLength(const std::string &name) {
  return (zar_c::record_header_size + uint32_t(name.size()) + 1 + 3) & ~3u;
}

} // namespace

// The engine looks names up without regard to case and reads only the first of names that
// differ in case alone, so such a pair is refused rather than packed with one file unreachable.
std::vector<source_file_c> ListFiles(const char *archive, const char *directory) {
  std::error_code error;
  if (!fs::is_directory(directory, error))
    throw tool_error_c{std::string(directory) + ": not a directory"};
  std::vector<source_file_c> files;
  for (const fs::directory_entry &entry : fs::recursive_directory_iterator(directory)) {
    if (!entry.is_regular_file())
      continue;
    if (fs::exists(archive, error) && fs::equivalent(entry.path(), archive, error))
      continue;
    std::string name = entry.path().lexically_relative(directory).generic_string();
    // On disk a backslash is an ordinary character; in an archive it separates components,
    // so such a name could not come back out as the same file.
    if (name.find('\\') != std::string::npos)
      throw tool_error_c{entry.path().string() + ": file name contains a backslash"};
    std::replace(name.begin(), name.end(), '/', '\\');
    files.push_back({name, entry.path(), false, {}});
  }
  std::sort(files.begin(), files.end(),
            [](const source_file_c &a, const source_file_c &b) { return a.name < b.name; });
  std::map<std::string, const source_file_c *> folded;
  for (const source_file_c &file : files) {
    auto [other, added] = folded.emplace(FoldedName(file.name), &file);
    if (!added)
      throw tool_error_c{other->second->path.string() + " and " + file.path.string() +
                         ": names that differ only in case cannot both be read from an archive"};
  }
  if (files.empty())
    throw tool_error_c{std::string(directory) + ": no files to pack"};
  return files;
}

std::vector<uint8_t> ReadWholeFile(const std::string &path) {
  illfile_c file(path.c_str());
  int32_t size = file.Seek(0, llfile_c::FROM_END);
  file.Seek(0, llfile_c::FROM_START);
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  file.Read(bytes.data(), size);
  return bytes;
}

void WriteArchive(const char *archive, const std::vector<source_file_c> &files) {
  uint64_t directory_size = 0;
  for (const source_file_c &file : files)
    directory_size += RecordLength(file.name);
  std::vector<uint8_t> head(zar_c::header_size + directory_size, 0);

  // The data goes behind the directory; header and directory are written last, once every
  // entry's stored size and offset are known.
  std::string temporary = std::string(archive) + ".tmp";
  try {
    ollfile_c output(temporary.c_str());
    output.Write(head.data(), int32_t(head.size()));
    uint64_t offset = head.size();
    uint8_t *record = head.data() + zar_c::header_size;
    for (const source_file_c &file : files) {
      std::vector<uint8_t> read;
      if (!file.prepared)
        read = ReadWholeFile(file.path.string());
      const std::vector<uint8_t> &bytes = file.prepared ? file.bytes : read;
      uLongf packed_size = compressBound(uLong(bytes.size()));
      std::vector<uint8_t> packed(packed_size);
      int result = compress2(packed.data(), &packed_size, bytes.data(), uLong(bytes.size()),
                             Z_BEST_COMPRESSION);
      if (result != Z_OK)
        throw tool_error_c{file.path.string() + ": compression failed"};
      // The reader takes an entry whose stored size equals its unpacked size for a stored
      // one, so only a strictly smaller stream is kept.
      const std::vector<uint8_t> &data = packed_size < bytes.size() ? packed : bytes;
      uint32_t stored_size =
          packed_size < bytes.size() ? uint32_t(packed_size) : uint32_t(bytes.size());
      if (offset + stored_size > uint64_t(INT32_MAX))
        throw tool_error_c{std::string(archive) + ": archive would exceed 2 GiB"};
      output.Write(data.data(), int32_t(stored_size));
      uint32_t length = RecordLength(file.name);
      PutU32(record, length);
      PutU32(record + 4, uint32_t(bytes.size()));
      PutU32(record + 8, stored_size);
      PutU32(record + 12, uint32_t(offset));
      std::memcpy(record + zar_c::record_header_size, file.name.c_str(), file.name.size() + 1);
      record += length;
      offset += stored_size;
    }
    std::memcpy(head.data(), "ZAR4", 4);
    PutU32(head.data() + 4, uint32_t(offset));
    PutU32(head.data() + 8, uint32_t(directory_size));
    PutU32(head.data() + 12, uint32_t(files.size()));
    output.Seek(0, llfile_c::FROM_START);
    output.Write(head.data(), int32_t(head.size()));
    output.Close();
  } catch (...) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
    throw;
  }
  std::error_code error;
  fs::rename(temporary, archive, error);
  if (error)
    throw tool_error_c{std::string(archive) + ": " + error.message()};
}
