// zar: packs a directory into an archive that the engine mounts, lists an archive and extracts
// one. Archives are read with the engine's own reader, so whatever this tool accepts the
// player accepts too.
//
//   zar c ARCHIVE DIR     every regular file below DIR, named relative to DIR with backslashes
//   zar t ARCHIVE         name, unpacked size and stored size of every entry
//   zar x ARCHIVE [DIR]   extracts into DIR (default: the working directory)
//
// Errors go to standard error; the exit code is 1 after an error and 2 for a bad command line.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <zlib.h>

#include "base/error.h"
#include "base/strings.h"
#include "files/llfile.h"
#include "files/zar.h"

namespace fs = std::filesystem;

namespace {

// A failure of the tool itself (the engine's own failures arrive as fatal_error_c).
struct tool_error_c {
  std::string message;
};

void PutU32(uint8_t *p, uint32_t value) {
  for (int i = 0; i < 4; i++)
    p[i] = uint8_t(value >> (8 * i));
}

struct source_file_c {
  std::string name; // as stored: relative to the packed directory, backslash-separated
  fs::path path;
};

// Every regular file below the directory, sorted by stored name so that packing the same
// tree twice gives the same archive. The archive itself is left out if it lies in the tree.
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
    files.push_back({name, entry.path()});
  }
  std::sort(files.begin(), files.end(),
            [](const source_file_c &a, const source_file_c &b) { return a.name < b.name; });
  std::map<std::string, const source_file_c *> folded;
  for (const source_file_c &file : files) {
    std::string key = file.name;
    for (char &c : key)
      if (c >= 'A' && c <= 'Z')
        c = char(c - 'A' + 'a');
    auto [other, added] = folded.emplace(key, &file);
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

// The record of one entry: fixed fields, the name and its terminator, padded to 4 bytes.
uint32_t RecordLength(const std::string &name) {
  return (zar_c::record_header_size + uint32_t(name.size()) + 1 + 3) & ~3u;
}

void Create(const char *archive, const char *directory) {
  std::vector<source_file_c> files = ListFiles(archive, directory);
  uint64_t directory_size = 0;
  for (const source_file_c &file : files)
    directory_size += RecordLength(file.name);
  std::vector<uint8_t> head(zar_c::header_size + directory_size, 0);

  // The data goes behind the directory; header and directory are written last, once every
  // entry's stored size and offset are known. The archive is built under a temporary name and
  // renamed when complete, so a failure never leaves a truncated archive behind.
  std::string temporary = std::string(archive) + ".tmp";
  try {
    ollfile_c output(temporary.c_str());
    output.Write(head.data(), int32_t(head.size()));
    uint64_t offset = head.size();
    uint8_t *record = head.data() + zar_c::header_size;
    for (const source_file_c &file : files) {
      std::vector<uint8_t> bytes = ReadWholeFile(file.path.string());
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

void List(const char *archive) {
  zar_c zar(archive);
  for (const zar_entry_c &entry : zar.GetEntries())
    std::printf("%s\t%u\t%u\n", entry.name, entry.unpacked_size, entry.stored_size);
}

// The components of an entry name that stays inside the extraction directory: no empty, "."
// or ".." component, so no absolute name and no way up. Both slashes count as separators,
// since on disk either one would be taken as one.
bool SplitSafeName(const char *name, std::vector<std::string> &components) {
  components.clear();
  std::string component;
  for (const char *p = name;; p++) {
    if (*p == '\\' || *p == '/' || *p == 0) {
      if (component.empty() || component == "." || component == "..")
        return false;
      components.push_back(component);
      component.clear();
      if (*p == 0)
        return true;
    } else {
      component += *p;
    }
  }
}

// Makes the directories leading to the entry; an existing link or file in the way is refused,
// so that extraction never writes through a symbolic link to somewhere outside the directory.
fs::path PrepareTarget(const fs::path &root, const std::vector<std::string> &components) {
  fs::path path = root;
  for (size_t i = 0; i < components.size(); i++) {
    path /= components[i];
    std::error_code error;
    fs::file_status status = fs::symlink_status(path, error);
    bool last = i + 1 == components.size();
    if (fs::is_symlink(status) || (!last && fs::exists(status) && !fs::is_directory(status)) ||
        (last && fs::is_directory(status)))
      throw tool_error_c{path.string() + ": in the way of an archive entry"};
    if (!last && !fs::exists(status) && !fs::create_directory(path, error))
      throw tool_error_c{path.string() + ": " + error.message()};
  }
  return path;
}

void Extract(const char *archive, const char *directory) {
  zar_c zar(archive);
  std::vector<zar_entry_c> entries = zar.GetEntries();
  std::vector<std::string> components;
  for (const zar_entry_c &entry : entries)
    if (!SplitSafeName(entry.name, components))
      throw tool_error_c{std::string(archive) + ": refusing entry \"" + entry.name +
                         "\": its name leads outside the extraction directory"};
  std::error_code error;
  fs::create_directories(directory, error);
  if (!fs::is_directory(directory, error))
    throw tool_error_c{std::string(directory) + ": not a directory"};
  for (size_t i = 0; i < entries.size(); i++) {
    const zar_entry_c &entry = entries[i];
    // The engine reads the first of several entries with the same name; the others are dead.
    bool shadowed = false;
    for (size_t j = 0; j < i && !shadowed; j++)
      shadowed = EqualsNoCase(entries[j].name, entry.name);
    if (shadowed) {
      std::fprintf(stderr, "zar: skipping \"%s\": an earlier entry has the same name\n",
                   entry.name);
      continue;
    }
    SplitSafeName(entry.name, components);
    std::string target = PrepareTarget(directory, components).string();
    // Not a vector: the size is the archive's claim, and the memory is only touched as far
    // as the entry really fills it. Never null, even for an empty entry, since inflate refuses
    // a null output.
    std::unique_ptr<uint8_t[]> bytes(new (std::nothrow)
                                         uint8_t[std::max<uint32_t>(entry.unpacked_size, 1)]);
    if (!bytes)
      zar.Error(entry.name, "Out of memory!");
    int32_t size = zar.LoadEntry(entry, entry.name, bytes.get(), int32_t(entry.unpacked_size));
    ollfile_c output(target.c_str());
    output.Write(bytes.get(), size);
    output.Close();
  }
}

int Usage() {
  std::fprintf(stderr, "usage: zar c ARCHIVE DIR | zar t ARCHIVE | zar x ARCHIVE [DIR]\n");
  return 2;
}

} // namespace

int main(int argc, char **argv) {
  if (argc < 3 || std::strlen(argv[1]) != 1)
    return Usage();
  try {
    switch (argv[1][0]) {
    case 'c':
      if (argc != 4)
        return Usage();
      Create(argv[2], argv[3]);
      break;
    case 't':
      if (argc != 3)
        return Usage();
      List(argv[2]);
      break;
    case 'x':
      if (argc > 4)
        return Usage();
      Extract(argv[2], argc == 4 ? argv[3] : ".");
      break;
    default:
      return Usage();
    }
  } catch (const fatal_error_c &error) {
    std::fputs(error.what(), stderr);
    return 1;
  } catch (const tool_error_c &error) {
    std::fprintf(stderr, "zar: %s\n", error.message.c_str());
    return 1;
  } catch (const fs::filesystem_error &error) {
    std::fprintf(stderr, "zar: %s\n", error.what());
    return 1;
  } catch (const std::bad_alloc &) {
    std::fprintf(stderr, "zar: out of memory\n");
    return 1;
  }
  return 0;
}
