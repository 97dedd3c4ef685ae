#include "tools/tree_access.h"

#include <cstring>

#include "base/error.h"
#include "base/strings.h"

tree_access_c::tree_access_c(const std::vector<source_file_c> &files) {
  for (const source_file_c &file : files)
    by_name.emplace(FoldedName(file.name), &file);
}

bool tree_access_c::Has(const std::string &path) const {
  return by_name.count(FoldedName(path)) != 0;
}

void tree_access_c::Note(const std::string &path, const std::string &named_by) {
  for (const missing_file_c &known : missing)
    if (EqualsNoCase(known.name.c_str(), path.c_str()) && known.named_by == named_by)
      return;
  missing.push_back({path, named_by});
}

int32_t tree_access_c::FileSize(const char *path) { return int32_t(Load(path).size()); }

int32_t tree_access_c::LoadFile(const char *path, void *buffer, int32_t buffer_size) {
  const std::vector<uint8_t> &bytes = Load(path);
  if (buffer_size < 0 || size_t(buffer_size) < bytes.size())
    FatalError("FSHELL", path, "Out of buffer!");
  if (!bytes.empty())
    std::memcpy(buffer, bytes.data(), bytes.size());
  return int32_t(bytes.size());
}

const std::vector<uint8_t> &tree_access_c::Load(const char *path) {
  if (loaded_name == path)
    return loaded;
  loaded_name.clear();
  loaded.clear();
  const auto found = by_name.find(FoldedName(path));
  if (found == by_name.end()) {
    if (!naming)
      FatalError("FSHELL", path, "File does not exist!");
    Note(path, naming);
    return loaded;
  }
  const source_file_c &file = *found->second;
  loaded = file.prepared ? file.bytes : ReadWholeFile(file.path.string());
  loaded_name = path;
  return loaded;
}
