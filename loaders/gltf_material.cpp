// glTF materials as the engine's: the lighting coefficients, and the pictures of their colour
// maps from files, data URIs and buffer views, resized to powers of two where they need it.

#include "loaders/gltf_material.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "base/strings.h"
#include "files/fshell.h"
#include "image/decoders.h"
#include "image/image.h"
#include "image/image_preparation.h"
#include "image/png_encoder.h"
#include "scene/renderer.h"

// Serves pictures held in memory under names of their own, and every other name from the file
// access it was made over.
class gltf_materials_c::picture_access_c : public illaccess_c {
public:
  // The file access current at construction becomes the fallback for every name not held in
  // memory.
  picture_access_c() : under(GetFileAccess()) {}

  // Keyed by the path a file of that name opens as, so a later lookup by the engine's path for the
  // same name matches. Adding a name twice keeps both entries, and Find returns the first.
  void Add(const std::string &name, std::vector<uint8_t> bytes) {
    const fsfile_c file(name.c_str());
    served.emplace_back(file.GetPath(), std::move(bytes));
  }

  int32_t FileSize(const char *path) override {
    const std::vector<uint8_t> *bytes = Find(path);
    return bytes ? int32_t(bytes->size()) : under->FileSize(path);
  }

  // Copies at most buffer_size bytes and returns the count copied. A 10-byte picture read into a
  // 4-byte buffer yields its first 4 bytes and 4.
  int32_t LoadFile(const char *path, void *buffer, int32_t buffer_size) override {
    const std::vector<uint8_t> *bytes = Find(path);
    if (!bytes)
      return under->LoadFile(path, buffer, buffer_size);
    const int32_t size = int32_t(std::min(bytes->size(), size_t(buffer_size)));
    if (size > 0) // an empty picture has no data to copy
      std::memcpy(buffer, bytes->data(), size_t(size));
    return size;
  }

  // A linear search that ignores case, so "A.PNG" and "a.png" find the same picture.
  const std::vector<uint8_t> *Find(const char *path) const {
    for (const auto &entry : served)
      if (EqualsNoCase(entry.first.c_str(), path))
        return &entry.second;
    return nullptr;
  }

private:
  illaccess_c *under;
  std::vector<std::pair<std::string, std::vector<uint8_t>>> served;
};

namespace {

// Clamps before narrowing, so 1.3 gives 1.0 and -0.2 gives 0.0.
float Clamped(double value) { return float(std::clamp(value, 0.0, 1.0)); }

} // namespace

gltf_materials_c::gltf_materials_c(const gltf_reader_c &document_reader, renderer_c *owner,
                                   std::string file_folder, std::string file_name)
    : reader(document_reader), renderer(owner), folder(std::move(file_folder)),
      name(std::move(file_name)), pictures(new picture_access_c) {}

gltf_materials_c::~gltf_materials_c() = default;

std::string gltf_materials_c::NameOf(int index) const {
  if (index < 0)
    return "Default";
  const std::string &own = reader.model.materials[size_t(index)].name;
  return own.empty() ? "Material " + std::to_string(index) : own;
}

const material_c &gltf_materials_c::Get(int index) {
  if (index < 0) {
    if (!default_material) {
      // The format's default: white, fully metallic and rough.
      tinygltf::Material standard;
      // Made on first request and kept, so every primitive without a material shares this one
      // instance.
      default_material.reset(new material_c);
      Make(*default_material, standard);
    }
    return *default_material;
  }
  // The result is discarded. The call is made only for its handling of an index outside the
  // document's materials, before the list below is indexed directly with it.
  reader.At(reader.model.materials, index);
  // Made before the document is read, the list takes its size on first use.
  materials.resize(reader.model.materials.size());
  std::unique_ptr<material_c> &material = materials[size_t(index)];
  if (!material) {
    material.reset(new material_c);
    Make(*material, reader.model.materials[size_t(index)]);
  }
  return *material;
}

// Worked example: roughness 0.5 gives smoothness 0.5, specularity 0.5 and glossiness 2 + 126 ×
// 0.25 = 33.5. Emissive (0.2, 0.8, 0.1) gives luminosity 0.8. A BLEND alpha of 0.25 gives
// transparency 0.75. OPAQUE leaves transparency as material_c holds it.
void gltf_materials_c::Make(material_c &material, const tinygltf::Material &source) {
  const tinygltf::PbrMetallicRoughness &pbr = source.pbrMetallicRoughness;
  // A material made here for primitives without one has the format's defaults.
  const std::vector<double> base =
      pbr.baseColorFactor.empty() ? std::vector<double>{1, 1, 1, 1} : pbr.baseColorFactor;
  const std::vector<double> emissive =
      source.emissiveFactor.empty() ? std::vector<double>{0, 0, 0} : source.emissiveFactor;
  // Only factors the file gives can have the wrong count. A three-element base colour, for one, is
  // an invalid file.
  if (base.size() != 4 || emissive.size() != 3)
    reader.Error("Invalid glTF file!");
  material.color.Set(Clamped(base[0]), Clamped(base[1]), Clamped(base[2]));
  material.diffusion = 1.0f;
  material.luminosity =
      std::max({Clamped(emissive[0]), Clamped(emissive[1]), Clamped(emissive[2])});
  const float smoothness = 1.0f - Clamped(pbr.roughnessFactor);
  material.specularity = smoothness;
  material.glossiness = 2.0f + 126.0f * smoothness * smoothness;
  material.flags = material_c::MATERIAL_SMOOTHING;
  // A metallic factor of 0.5 turns on coloured highlights; 0.49 does not.
  if (pbr.metallicFactor >= 0.5)
    material.flags |= material_c::MATERIAL_COLOR_HIGHLIGHTS;
  if (source.doubleSided)
    material.flags |= material_c::MATERIAL_DOUBLE_SIDED;
  if (source.alphaMode == "BLEND" || source.alphaMode == "MASK")
    material.transparency = 1.0f - Clamped(base[3]);
  // Without a renderer only the coefficients are set.
  if (!renderer)
    return;
  if (pbr.baseColorTexture.index >= 0) {
    const std::string picture = PictureName(pbr.baseColorTexture.index);
    // The engine takes a colour map's alpha from a picture of its own: a blended material's
    // PNG with an alpha channel gets that channel served as one.
    std::string alpha;
    if (source.alphaMode == "BLEND" || source.alphaMode == "MASK")
      alpha = AlphaName(picture);
    // The map is built inside this scope so that its picture names are looked up through the
    // picture access. That access serves the in-memory pictures and passes every other name on.
    const file_access_scope_c serving(pictures.get());
    // With std::nothrow, a failed allocation leaves color_map null instead of throwing.
    material.color_map.reset(new (std::nothrow) image_map_c(renderer, picture.c_str(),
                                                            alpha.empty() ? nullptr : alpha.c_str(),
                                                            false, true, true, false));
  }
  // A specular map is made only when the surface has some highlight and the renderer's quality
  // flags ask for such maps.
  if (material.specularity != 0.0f && (renderer->quality_flags & renderer_c::QUALITY_SPECULAR_MAPS))
    material.specular_map.reset(new (std::nothrow) specular_map_c(renderer, material.glossiness));
}

std::string gltf_materials_c::AlphaName(const std::string &picture) {
  // Only pictures PictureName has already added can be found, so this must follow it.
  const std::vector<uint8_t> *bytes = pictures->Find(fsfile_c(picture.c_str()).GetPath());
  if (!bytes || bytes->size() < 8 || !StartsLikePng(bytes->data(), 8))
    return std::string();
  image_c colour, alpha;
  // Splits the PNG into colour and alpha images. Only the alpha one is kept, re-encoded as a PNG
  // of its own.
  DecodePngWithAlpha(colour, alpha, picture.c_str(), bytes->data(), int32_t(bytes->size()));
  if (!alpha.pixels)
    return std::string();
  std::vector<uint8_t> png;
  EncodePng(alpha, picture.c_str(), png);
  const std::string name = picture + "#alpha";
  pictures->Add(name, std::move(png));
  return name;
}

std::string gltf_materials_c::PictureName(int texture) {
  // Both lookups run before the cache is consulted, so the texture and image indices are checked
  // even on a hit.
  const int index = reader.At(reader.model.textures, texture).source;
  const tinygltf::Image &image = reader.At(reader.model.images, index);
  const auto made = picture_names.find(index);
  // Cached by image index, so textures sharing one image share a single served picture.
  if (made != picture_names.end())
    return made->second;

  std::string picture;
  std::vector<uint8_t> bytes;
  const bool is_file = image.bufferView < 0 && !image.uri.empty() && !IsDataUri(image.uri);
  if (is_file) {
    picture = GltfFileName(folder, image.uri);
    const ifsfile_c file(picture.c_str());
    bytes.assign(file.GetData(), file.GetData() + file.GetSize());
  } else {
    // A picture with no file of its own is named after the glTF file and its image index. Image 2
    // of "car.gltf" becomes "car.gltf#image2".
    picture = name + "#image" + std::to_string(index);
    if (image.bufferView >= 0) {
      size_t length;
      const uint8_t *view = reader.View(image.bufferView, length);
      bytes.assign(view, view + length);
    } else {
      bytes = image.image;
    }
  }
  // A resized file gets its own cache name, so it differs from the file's own name, which other
  // maps open unresized.
  if (PrepareImage(picture.c_str(), bytes).resized && is_file)
    picture += "#resized";
  pictures->Add(picture, std::move(bytes));
  picture_names[index] = picture;
  return picture;
}
