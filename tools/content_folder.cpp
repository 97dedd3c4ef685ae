#include "tools/content_folder.h"

#include <cstdio>
#include <map>

#include "base/error.h"
#include "tools/content_preparation.h"
#include "tools/tree_access.h"

namespace fs = std::filesystem;

content_folder_c::content_folder_c(const char *folder) : directory(folder) {}

void content_folder_c::Take() {
  held_c fresh;
  int32_t read = 0;
  try {
    fresh.files = ListFiles("", directory.c_str());
    std::map<std::string, size_t> before;
    if (held)
      for (size_t i = 0; i < held->files.size(); i++)
        before.emplace(held->files[i].name, i);
    for (source_file_c &file : fresh.files) {
      fresh.sizes.push_back(fs::file_size(file.path));
      fresh.times.push_back(fs::last_write_time(file.path));
      const auto found = before.find(file.name);
      if (found != before.end() && held->sizes[found->second] == fresh.sizes.back() &&
          held->times[found->second] == fresh.times.back())
        file = held->files[found->second];
      else
        read++;
    }
    std::string warnings;
    const std::vector<missing_file_c> missing = PrepareTree(fresh.files, stdout, warnings);
    std::fputs(warnings.c_str(), stderr);
    for (const missing_file_c &file : missing)
      std::fprintf(stderr, "k-vale: missing %s, named by %s\n", file.name.c_str(),
                   file.named_by.c_str());
    // Every file is held in memory from here on, prepared or as it is.
    for (source_file_c &file : fresh.files)
      if (!file.prepared) {
        file.bytes = ReadWholeFile(file.path.string());
        file.prepared = true;
      }
  } catch (const tool_error_c &error) {
    FatalError("ZAR", error.message.c_str(), "Unable to open file!");
  } catch (const fs::filesystem_error &error) {
    FatalError("ZAR", error.what(), "Unable to open file!");
  }
  previous = std::move(held);
  held = std::move(fresh);
  files_read = read;
}

void content_folder_c::Restore() {
  if (previous)
    held = std::move(previous);
  previous.reset();
}

std::unique_ptr<illaccess_c> content_folder_c::Mount() const {
  if (!held)
    return nullptr;
  return std::make_unique<tree_access_c>(held->files);
}
