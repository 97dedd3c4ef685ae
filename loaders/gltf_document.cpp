// Reading a glTF file into the parser's document model: the binary container's checks, the
// file layer under the parser, and the names of the files a glTF file refers to.

#include "loaders/gltf_document.h"

#include <cstring>
#include <map>
#include <new>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/error.h"
#include "files/fshell.h"

namespace {

const char *module = "K7R";

const uint32_t glb_magic = 0x46546C67;  // "glTF"
const uint32_t chunk_json = 0x4E4F534A; // "JSON"
const uint32_t chunk_bin = 0x004E4942;  // "BIN\0"
const size_t glb_header_size = 12, chunk_header_size = 8;

// The extensions the loader reads, so that a file may require them.
const char *const supported_extensions[] = {"KHR_lights_punctual"};

uint32_t LoadU32(const uint8_t *p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

bool IsGlb(const ifsfile_c &file) {
  return file.GetSize() >= 4 && LoadU32(file.GetData()) == glb_magic;
}

// The JSON text of a file: the whole of a text file, the first chunk of a binary one, whose
// header and chunks are checked against the sizes they give and the file's own size.
std::string_view JsonOf(const ifsfile_c &file) {
  const uint8_t *data = file.GetData();
  const size_t size = size_t(file.GetSize());
  if (!IsGlb(file))
    return std::string_view(reinterpret_cast<const char *>(data), size);
  const char *path = file.GetPath();
  if (size < glb_header_size + chunk_header_size)
    FatalError(module, path, "Unexpected end of file!");
  if (LoadU32(data + 4) != 2)
    FatalError(module, path, "Unsupported glTF version!");
  const uint64_t length = LoadU32(data + 8);
  if (length > size)
    FatalError(module, path, "Unexpected end of file!");
  const uint64_t json_length = LoadU32(data + 12);
  const uint64_t json_end = glb_header_size + chunk_header_size + json_length;
  if (json_end > length)
    FatalError(module, path, "Unexpected end of file!");
  if (LoadU32(data + 16) != chunk_json || json_length == 0)
    FatalError(module, path, "Invalid glTF file!");
  if (json_end < length) {
    // The binary chunk, the only other one the engine reads, follows the JSON directly.
    if (json_end + chunk_header_size > length ||
        json_end + chunk_header_size + LoadU32(data + json_end) > length)
      FatalError(module, path, "Unexpected end of file!");
    if (LoadU32(data + json_end + 4) != chunk_bin)
      FatalError(module, path, "Invalid glTF file!");
  }
  return std::string_view(reinterpret_cast<const char *>(data + 20), size_t(json_length));
}

// Whether the JSON text nests arrays and objects no deeper than a glTF file needs. The JSON
// library and the parser descend into nested values recursively, so a file of a few megabytes
// of brackets would otherwise exhaust the stack.
bool IsShallow(std::string_view text) {
  const int max_depth = 64;
  int depth = 0;
  bool in_string = false;
  for (size_t i = 0; i < text.size(); i++) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\')
        i++;
      else if (c == '"')
        in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > max_depth)
        return false;
    } else if (c == ']' || c == '}') {
      depth--;
    }
  }
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

// A URI's percent escapes decoded. A "+" is read as a space, as the parser reads the names of
// buffer files, so that every file a glTF file names is looked up the same way.
std::string PercentDecoded(const std::string &uri) {
  std::string decoded;
  for (size_t i = 0; i < uri.size(); i++) {
    if (uri[i] == '+') {
      decoded += ' ';
    } else if (uri[i] == '%' && i + 2 < uri.size() && HexDigit(uri[i + 1]) >= 0 &&
               HexDigit(uri[i + 2]) >= 0) {
      decoded += char(HexDigit(uri[i + 1]) * 16 + HexDigit(uri[i + 2]));
      i += 2;
    } else {
      decoded += uri[i];
    }
  }
  return decoded;
}

// A decoded relative name after the folder, with the engine's separators.
std::string EngineName(const std::string &folder, std::string name) {
  for (char &c : name)
    if (c == '/')
      c = '\\';
  return folder + name;
}

// The file layer under the parser: it reads the buffers a file names, by the decoded URI the
// parser hands over, from the glTF file's folder. A missing file is the file layer's error; a
// file shorter than its buffer's byteLength is "Unexpected end of file!", and one that is longer
// (padding) is cut to it, as the parser takes only files of exactly that size.
struct buffer_files_c {
  const char *gltf_path;
  std::string folder;
  std::map<std::string, uint64_t> lengths; // byteLength by decoded URI
};
bool Exists(const std::string &, void *) { return true; }
std::string Expand(const std::string &name, void *) { return name; }
bool WriteNothing(std::string *, const std::string &, const std::vector<unsigned char> &, void *) {
  return false;
}
bool ReadWhole(std::vector<unsigned char> *bytes, std::string *, const std::string &name,
               void *user) {
  const buffer_files_c &buffers = *static_cast<const buffer_files_c *>(user);
  ifsfile_c file(EngineName(buffers.folder, name).c_str());
  size_t size = size_t(file.GetSize());
  const auto length = buffers.lengths.find(name);
  if (length != buffers.lengths.end()) {
    if (length->second > size)
      FatalError(module, buffers.gltf_path, "Unexpected end of file!");
    size = size_t(length->second);
  }
  bytes->assign(file.GetData(), file.GetData() + size);
  return true;
}

// The byteLength of every buffer in a file of its own, by decoded URI.
std::map<std::string, uint64_t> BufferLengths(std::string_view text) {
  std::map<std::string, uint64_t> lengths;
  const nlohmann::json json = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  const auto buffers = json.is_object() ? json.find("buffers") : json.end();
  if (buffers == json.end() || !buffers->is_array())
    return lengths;
  for (const nlohmann::json &buffer : *buffers) {
    if (!buffer.is_object())
      continue;
    const auto uri = buffer.find("uri");
    const auto length = buffer.find("byteLength");
    if (uri != buffer.end() && uri->is_string() && length != buffer.end() &&
        length->is_number_unsigned() && !IsDataUri(uri->get<std::string>()))
      lengths[PercentDecoded(uri->get<std::string>())] = length->get<uint64_t>();
  }
  return lengths;
}

// Pictures are kept as the file holds them and decoded later by the engine. Those in buffer
// views are taken from their views once the views are checked, so the parser's pointer into
// the buffer (which it does not check) is never read.
bool KeepPicture(tinygltf::Image *image, const int, std::string *, std::string *, int, int,
                 const unsigned char *bytes, int size, void *) {
  if (image->bufferView < 0)
    image->image.assign(bytes, bytes + size);
  return true;
}

bool IsSupported(const std::string &extension) {
  for (const char *supported : supported_extensions)
    if (extension == supported)
      return true;
  return false;
}

} // namespace

bool IsDataUri(const std::string &uri) { return uri.compare(0, 5, "data:") == 0; }

std::string GltfFileName(const std::string &folder, const std::string &uri) {
  return EngineName(folder, PercentDecoded(uri));
}

std::string FolderOf(const ifsfile_c &file) {
  // The file's path is the current directory followed by the name it was opened by.
  const std::string name = file.GetPath() + std::strlen(GetDirectory());
  const size_t backslash = name.rfind('\\');
  return backslash == std::string::npos ? std::string() : name.substr(0, backslash + 1);
}

bool IsGltfFile(const ifsfile_c &file) {
  if (IsGlb(file))
    return file.GetSize() >= 8 && LoadU32(file.GetData() + 4) == 2;
  const std::string_view text = JsonOf(file);
  const size_t start = text.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos || text[start] != '{' || !IsShallow(text))
    return false;
  const nlohmann::json json = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (!json.is_object())
    return false;
  const auto asset = json.find("asset");
  if (asset == json.end() || !asset->is_object())
    return false;
  const auto version = asset->find("version");
  return version != asset->end() && version->is_string() &&
         version->get<std::string>().compare(0, 2, "2.") == 0;
}

void ParseGltf(const ifsfile_c &file, tinygltf::Model &model) {
  const char *path = file.GetPath();
  const std::string_view json = JsonOf(file);
  if (!IsShallow(json))
    FatalError(module, path, "Invalid glTF file!");
  buffer_files_c buffers{path, FolderOf(file), BufferLengths(json)};
  tinygltf::TinyGLTF parser;
  parser.SetImageLoader(KeepPicture, nullptr);
  parser.SetFsCallbacks({Exists, Expand, ReadWhole, WriteNothing, &buffers});
  std::string errors, warnings;
  bool parsed = false;
  try {
    if (IsGlb(file))
      parsed = parser.LoadBinaryFromMemory(&model, &errors, &warnings, file.GetData(),
                                           unsigned(file.GetSize()), "");
    else
      parsed = parser.LoadASCIIFromString(&model, &errors, &warnings, json.data(),
                                          unsigned(json.size()), "");
  } catch (const std::bad_alloc &) {
    FatalError(module, path, "Out of memory!");
  } catch (const fatal_error_c &) {
    throw;
  } catch (const std::exception &) {
    // The parser indexes some of its own containers with at(): an empty data URI, say.
    parsed = false;
  }
  if (!parsed)
    FatalError(module, path, "Invalid glTF file!");
  for (const std::string &extension : model.extensionsRequired)
    if (!IsSupported(extension))
      FatalError(module, path, ("Unsupported glTF extension " + extension + "!").c_str());
}

std::vector<std::string> GltfReferences(const ifsfile_c &file) {
  const std::string_view text = JsonOf(file);
  if (!IsShallow(text))
    FatalError(module, file.GetPath(), "Invalid glTF file!");
  const nlohmann::json json = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (!json.is_object())
    FatalError(module, file.GetPath(), "Invalid glTF file!");
  const std::string folder = FolderOf(file);
  std::vector<std::string> names;
  for (const char *list : {"buffers", "images"}) {
    const auto items = json.find(list);
    if (items == json.end() || !items->is_array())
      continue;
    for (const nlohmann::json &item : *items) {
      if (!item.is_object())
        continue;
      const auto uri = item.find("uri");
      if (uri != item.end() && uri->is_string() && !IsDataUri(uri->get<std::string>()))
        names.push_back(GltfFileName(folder, uri->get<std::string>()));
    }
  }
  return names;
}
