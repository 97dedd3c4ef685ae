// zar: packs a directory into an archive that the engine mounts, lists an archive and extracts
// one. Archives are read with the engine's own reader, so whatever this tool accepts the
// player accepts too.
//
//   zar c ARCHIVE DIR     every regular file below DIR, named relative to DIR with backslashes
//   zar c --prepare ARCHIVE DIR
//                         the same, with the content made ready to play first: objects
//                         triangulated, pictures resized to powers of two, and every file
//                         that a content file names looked up (an absolute Windows path of an
//                         object's picture by its file name, in the object's folder and the
//                         root); when one is missing nothing is written
//   zar t ARCHIVE         name, unpacked size and stored size of every entry
//   zar x ARCHIVE [DIR]   extracts into DIR (default: the working directory)
//
// Errors go to standard error; the exit code is 1 after an error and 2 for a bad command line.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/strings.h"
#include "files/llfile.h"
#include "files/zar.h"
#include "tools/archive_writer.h"
#include "tools/content_preparation.h"

namespace fs = std::filesystem;

namespace {

void Create(const char *archive, const char *directory, bool prepare) {
  std::vector<source_file_c> files = ListFiles(archive, directory);
  if (prepare) {
    std::string warnings;
    const std::vector<missing_file_c> missing = PrepareTree(files, stdout, warnings);
    std::fputs(warnings.c_str(), stderr);
    for (const missing_file_c &file : missing)
      std::fprintf(stderr, "zar: missing %s, named by %s\n", file.name.c_str(),
                   file.named_by.c_str());
    if (!missing.empty())
      throw tool_error_c{std::to_string(missing.size()) + " missing file" +
                         (missing.size() == 1 ? "" : "s") + ": nothing written"};
    size_t changed = 0;
    for (const source_file_c &file : files)
      changed += file.prepared;
    std::printf("%zu of %zu files prepared\n", changed, files.size());
  }
  WriteArchive(archive, files);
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
  std::fprintf(stderr,
               "usage: zar c [--prepare] ARCHIVE DIR | zar t ARCHIVE | zar x ARCHIVE [DIR]\n");
  return 2;
}

} // namespace

int main(int argc, char **argv) {
  if (argc < 3 || std::strlen(argv[1]) != 1)
    return Usage();
  try {
    switch (argv[1][0]) {
    case 'c': {
      const bool prepare = argc == 5 && std::strcmp(argv[2], "--prepare") == 0;
      if (argc != 4 + prepare)
        return Usage();
      Create(argv[2 + prepare], argv[3 + prepare], prepare);
      break;
    }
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
    std::fputs(FormatReport(error).c_str(), stderr);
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
