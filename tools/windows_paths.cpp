#include "tools/windows_paths.h"

#include <cctype>
#include <cstring>
#include <map>

#include "base/error.h"
#include "base/strings.h"
#include "loaders/loadlwo.h"

namespace {

using reader_c = loadlwo_c::reader_c;

const size_t largest_file = 0x7FFFFFFF; // what the engine's file layer loads

void PutU16(std::vector<uint8_t> &out, uint32_t value) {
  out.push_back(uint8_t(value >> 8));
  out.push_back(uint8_t(value));
}

void PutU32(std::vector<uint8_t> &out, uint32_t value) {
  PutU16(out, value >> 16);
  PutU16(out, value & 0xFFFF);
}

void SetU32(uint8_t *p, uint32_t value) {
  for (int i = 0; i < 4; i++)
    p[i] = uint8_t(value >> (24 - 8 * i));
}

// The folder part of a stored name, with its last backslash; "" for the root.
std::string FolderOf(const std::string &name) {
  const size_t slash = name.rfind('\\');
  return slash == std::string::npos ? "" : name.substr(0, slash + 1);
}

// A surface chunk's data with its image names renamed.
std::vector<uint8_t> RenameInSurface(reader_c chunk, const error_c &errors, const std::string &from,
                                     const std::string &to, int &renamed) {
  const uint8_t *start = chunk.Take(0);
  chunk.PaddedName();
  std::vector<uint8_t> out(start, chunk.Take(0));
  while (chunk.Left() >= 6) {
    const uint8_t *header = chunk.Take(6);
    reader_c fields(header, 6, errors);
    const uint32_t id = fields.U32();
    const uint16_t size = fields.U16();
    const size_t padded = size_t(size) + (size & 1);
    const uint8_t *data = chunk.Take(padded);
    const bool image = id == loadlwo_c::Id("TIMG") || id == loadlwo_c::Id("RIMG");
    if (image && size > from.size() && std::memcmp(data, from.c_str(), from.size() + 1) == 0) {
      std::string text = to;
      text.push_back('\0');
      if (text.size() & 1)
        text.push_back('\0');
      out.insert(out.end(), header, header + 4);
      PutU16(out, uint32_t(text.size()));
      out.insert(out.end(), text.begin(), text.end());
      renamed++;
      continue;
    }
    out.insert(out.end(), header, data + padded);
  }
  const size_t left = chunk.Left(); // a remainder shorter than a sub-chunk header, kept
  const uint8_t *rest = chunk.Take(left);
  out.insert(out.end(), rest, rest + left);
  return out;
}

} // namespace

bool IsAbsoluteWindowsPath(const std::string &name) {
  return (name.size() >= 3 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':' &&
          name[2] == '\\') ||
         name.rfind("\\\\", 0) == 0;
}

int RenameLwobImages(const char *name, std::vector<uint8_t> &bytes, const std::string &from,
                     const std::string &to) {
  const error_c errors("K7R", name, true);
  reader_c whole(bytes.data(), bytes.size(), errors);
  whole.Skip(8);
  if (whole.U32() != loadlwo_c::Id("LWOB"))
    return 0;
  reader_c size_field(bytes.data() + 4, 4, errors);
  uint64_t form_size = size_field.U32();
  form_size += form_size & 1;
  if (bytes.size() < form_size + 8)
    errors.Error("Unexpected end of file!");
  reader_c form(bytes.data() + 12, form_size > 4 ? size_t(form_size - 4) : 0, errors);
  std::vector<uint8_t> out(bytes.begin(), bytes.begin() + 12);
  int renamed = 0;
  while (form.Left() >= 8) {
    const uint8_t *header = form.Take(8);
    reader_c fields(header, 8, errors);
    const uint32_t id = fields.U32();
    const uint32_t size = fields.U32();
    const uint64_t padded = uint64_t(size) + (size & 1);
    if (form.Left() < padded)
      errors.Error("Unexpected end of file!");
    reader_c data = form.Span(size);
    form.Skip(size_t(padded - size));
    if (id != loadlwo_c::Id("SURF")) {
      out.insert(out.end(), header, header + 8 + padded);
      continue;
    }
    const std::vector<uint8_t> surface = RenameInSurface(data, errors, from, to, renamed);
    out.insert(out.end(), header, header + 4);
    PutU32(out, uint32_t(surface.size()));
    out.insert(out.end(), surface.begin(), surface.end());
    if (surface.size() & 1)
      out.push_back(0);
  }
  if (!renamed)
    return 0;
  // What the form holds after its last chunk, and what the file holds after the form.
  const size_t form_end = out.size() + form.Left();
  const uint8_t *after_chunks = form.Take(form.Left());
  const uint8_t *file_end = bytes.data() + bytes.size();
  out.insert(out.end(), after_chunks, file_end);
  if (out.size() > largest_file)
    errors.Error("Out of memory!");
  SetU32(&out[4], uint32_t(form_end - 8));
  bytes.swap(out);
  return renamed;
}

int ResolveWindowsPaths(std::vector<source_file_c> &files,
                        const std::vector<missing_file_c> &missing, std::FILE *report) {
  std::map<std::string, source_file_c *> by_name; // by folded name
  for (source_file_c &file : files)
    by_name[FoldedName(file.name)] = &file;
  int resolved = 0;
  for (const missing_file_c &file : missing) {
    const auto object = by_name.find(FoldedName(file.named_by));
    if (object == by_name.end())
      continue;
    // The name as the object gives it follows the directory the engine asked from.
    size_t at = 0;
    while (at < file.name.size() && !IsAbsoluteWindowsPath(file.name.substr(at))) {
      at = file.name.find('\\', at);
      if (at == std::string::npos)
        break;
      at++;
    }
    if (at == std::string::npos || at >= file.name.size())
      continue;
    const std::string directory = file.name.substr(0, at);
    const std::string path = file.name.substr(at);
    const std::string base = path.substr(path.rfind('\\') + 1);
    if (base.empty())
      continue;
    // Names in objects count from the directory the engine asked from, with no way up: a file
    // outside it cannot be named.
    const std::string object_folder = FolderOf(object->second->name);
    for (const std::string &folder : {object_folder, std::string()}) {
      const auto found = by_name.find(FoldedName(folder + base));
      if (found == by_name.end() ||
          FoldedName(found->second->name).rfind(FoldedName(directory), 0) != 0)
        continue;
      source_file_c &source = *object->second;
      if (!source.prepared) {
        source.bytes = ReadWholeFile(source.path.string());
        source.prepared = true;
      }
      const std::string relative = found->second->name.substr(directory.size());
      if (RenameLwobImages(source.name.c_str(), source.bytes, path, relative) > 0) {
        std::fprintf(report, "%s: %s named as %s, found in %s\n", source.name.c_str(), path.c_str(),
                     relative.c_str(), folder.empty() ? "the root" : "the object's folder");
        resolved++;
      }
      break;
    }
  }
  return resolved;
}
