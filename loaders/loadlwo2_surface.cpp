// Surfaces of LightWave 6 objects: the sub-chunks of "SURF" set a surface's material, its
// smoothing angle and its colour image layer, whose clip becomes a map from the renderer's
// caches once the whole file is read.
//
// Every level is a float followed by the index of an envelope, which is not followed: the level
// is the constant value.

#include <cmath>
#include <new>

#include "loaders/loadlwo2.h"
#include "scene/renderer.h"

namespace {

using reader_c = loadlwo_c::reader_c;
constexpr uint32_t Id(const char (&text)[5]) { return loadlwo_c::Id(text); }

// An image layer ("BLOK" with an "IMAP" header) as the file gives it.
struct image_layer_c {
  uint32_t channel = 0;
  bool enabled = true;
  uint16_t projection = 0;
  uint16_t axis = 0;
  bool has_clip = false;
  uint32_t clip = 0;
  std::string uv_map;
  bool filtering = false;
  vec3_c center, size{1.0f, 1.0f, 1.0f}, rotation; // rotation: heading, pitch, bank
  float width_wrap = 1.0f, height_wrap = 1.0f;
};

// The projection types of "PROJ" the engine's mapping draws, by number; UV is 5, front
// projection (4) is not drawn.
const int32_t projections[] = {
    texture_mapping_c::MAPPING_PLANAR, texture_mapping_c::MAPPING_CYLINDRICAL,
    texture_mapping_c::MAPPING_SPHERICAL, texture_mapping_c::MAPPING_CUBIC};
const int32_t axes[] = {texture_mapping_c::MAPPING_AXIS_X, texture_mapping_c::MAPPING_AXIS_Y,
                        texture_mapping_c::MAPPING_AXIS_Z};
const uint16_t uv_projection = 5;

vec3_c Vector(reader_c &data) {
  const float x = data.F32(), y = data.F32(), z = data.F32();
  return vec3_c(x, y, z);
}

// The block header's sub-chunks after its ordinal: the channel and whether it is enabled.
void ReadBlockHeader(reader_c header, image_layer_c &layer) {
  header.PaddedName();
  uint32_t id;
  reader_c data;
  while (header.NextChunk(2, id, data)) {
    if (id == Id("CHAN"))
      layer.channel = data.U32();
    else if (id == Id("ENAB"))
      layer.enabled = data.U16() != 0;
  }
}

// The position, size and rotation of "TMAP".
void ReadTextureMap(reader_c tmap, image_layer_c &layer) {
  uint32_t id;
  reader_c data;
  while (tmap.NextChunk(2, id, data)) {
    if (id == Id("CNTR"))
      layer.center = Vector(data);
    else if (id == Id("SIZE"))
      layer.size = Vector(data);
    else if (id == Id("ROTA"))
      layer.rotation = Vector(data);
  }
}

} // namespace

void loadlwo2_c::ReadSurface(reader_c chunk) {
  const std::string name = chunk.PaddedName();
  const std::string source = chunk.PaddedName();
  // A surface of the name takes the description; one that no tag names yet waits for its tag.
  const uint32_t k = SurfaceNamed(name);
  // The source surface, described before, is the base the description changes.
  const auto base = surface_numbers.find(source);
  if (base != surface_numbers.end() && base->second != k && surfaces[base->second].described) {
    material_c &to = surfaces[k].material;
    const material_c &from = surfaces[base->second].material;
    to.color = from.color;
    to.luminosity = from.luminosity;
    to.diffusion = from.diffusion;
    to.specularity = from.specularity;
    to.glossiness = from.glossiness;
    to.reflection = from.reflection;
    to.transparency = from.transparency;
    to.flags = from.flags;
    surfaces[k].smoothing_angle = surfaces[base->second].smoothing_angle;
  }
  surface_c &surface = surfaces[k];
  surface.described = true;
  material_c &material = surface.material;

  uint32_t id;
  reader_c data;
  while (chunk.NextChunk(2, id, data)) {
    switch (id) {
    case Id("COLR"):
      material.color = Vector(data);
      break;
    case Id("LUMI"):
      material.luminosity = data.F32();
      break;
    case Id("DIFF"):
      material.diffusion = data.F32();
      break;
    case Id("SPEC"):
      material.specularity = data.F32();
      break;
    case Id("REFL"):
      material.reflection = data.F32();
      break;
    case Id("TRAN"):
      material.transparency = data.F32();
      break;
    case Id("GLOS"):
      // LightWave 6 glossiness g stands for the highlight exponent 2^(10 g + 2) (its 20, 40, 60
      // and 80 % are LightWave 5's 16, 64, 256 and 1024); the engine keeps an eighth of that.
      material.glossiness = std::exp2(10.0f * data.F32() - 1.0f);
      break;
    case Id("SIDE"):
      if (data.U16() & 2)
        material.flags |= material_c::MATERIAL_DOUBLE_SIDED;
      else
        material.flags &= ~material_c::MATERIAL_DOUBLE_SIDED;
      break;
    case Id("SMAN"):
      surface.smoothing_angle = data.F32();
      if (surface.smoothing_angle > 0.0f)
        material.flags |= material_c::MATERIAL_SMOOTHING;
      else
        material.flags &= ~material_c::MATERIAL_SMOOTHING;
      break;
    case Id("BLOK"):
      ReadBlock(data, surface);
      break;
    default:
      break;
    }
  }
}

void loadlwo2_c::ReadBlock(reader_c block, surface_c &surface) {
  image_layer_c layer;
  uint32_t id;
  reader_c data;
  if (!block.NextChunk(2, id, data))
    return;
  if (id != Id("IMAP"))
    return; // procedural, gradient and shader layers are not drawn
  ReadBlockHeader(data, layer);
  while (block.NextChunk(2, id, data)) {
    switch (id) {
    case Id("TMAP"):
      ReadTextureMap(data, layer);
      break;
    case Id("PROJ"):
      layer.projection = data.U16();
      break;
    case Id("AXIS"):
      layer.axis = data.U16();
      break;
    case Id("IMAG"):
      layer.clip = Index(data);
      layer.has_clip = true;
      break;
    case Id("WRAP"):
      // Width and height wrap modes: the engine's textures repeat in every mode.
      data.U16();
      data.U16();
      break;
    case Id("WRPW"):
      layer.width_wrap = data.F32();
      break;
    case Id("WRPH"):
      layer.height_wrap = data.F32();
      break;
    case Id("VMAP"):
      layer.uv_map = data.PaddedName();
      break;
    case Id("PIXB"):
      layer.filtering = (data.U16() & 1) != 0;
      break;
    default:
      break;
    }
  }
  // The first enabled image layer of the colour channel colours the surface.
  if (layer.channel != Id("COLR") || !layer.enabled || surface.textured || !layer.has_clip)
    return;
  if (layer.projection == uv_projection) {
    surface.uv = true;
    surface.uv_map = layer.uv_map;
  } else {
    if (layer.projection >= 4)
      Error(surface.name.c_str(), "Unsupported map type!");
    if (layer.axis >= 3)
      Error(surface.name.c_str(), "Invalid axis!");
    texture_mapping_c &mapping = surface.mapping;
    mapping.flags = projections[layer.projection] | axes[layer.axis];
    mapping.size = layer.size;
    mapping.center = layer.center;
    mapping.width_wrap = layer.width_wrap;
    mapping.height_wrap = layer.height_wrap;
    // Corners are moved into the texture's own axes about its centre before they are mapped:
    // the inverse of the layer's rotation, applied about the centre.
    mat34_c to_centre, rotation, inverse, from_centre;
    to_centre.SetTranslation(vec3_c(layer.center).Scale(-1.0f));
    rotation.SetRotation(layer.rotation.x, layer.rotation.y, layer.rotation.z);
    rotation.Invert(inverse);
    from_centre.SetTranslation(layer.center);
    surface.texture_space.SetProduct(to_centre, inverse).Multiply(from_centre);
  }
  surface.textured = true;
  surface.clip = layer.clip;
  surface.filtering = layer.filtering;
}

void loadlwo2_c::AcquireMaps() {
  for (surface_c &surface : surfaces) {
    material_c &material = surface.material;
    if (!surface.described) {
      // An undescribed surface is drawn as the default one, under its own name.
      material.color = surfaces[0].material.color;
      material.diffusion = surfaces[0].material.diffusion;
    }
    if (surface.textured) {
      const auto clip = clips.find(surface.clip);
      if (clip == clips.end())
        Error(surface.name.c_str(), "Index out of range!");
      if (!clip->second.empty())
        material.color_map.reset(new (std::nothrow) image_map_c(
            renderer, clip->second.c_str(), nullptr, true, true, surface.filtering, false));
    }
    if (material.HasFlag(material_c::MATERIAL_SMOOTHING) && material.specularity != 0.0f &&
        (renderer->quality_flags & renderer_c::QUALITY_SPECULAR_MAPS))
      material.specular_map.reset(new (std::nothrow) specular_map_c(renderer, material.glossiness));
  }
}
