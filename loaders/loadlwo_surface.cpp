// Surface descriptions of LightWave objects: the sub-chunks of "SURF" set a surface's material
// and texture mapping, and its image names become maps from the renderer's caches.

#include <cstring>
#include <new>

#include "base/constants.h"
#include "loaders/loadlwo.h"
#include "scene/renderer.h"

namespace {

const float fraction = 0.00390625f; // 16-bit fractions count 1/256

// The texture a texture sub-chunk belongs to; what "TIMG", "TFLG" and the rest apply to.
enum texture_kind_e { TEXTURE_IGNORED, TEXTURE_COLOR, TEXTURE_TRANSPARENCY, TEXTURE_BUMP };

// "(none)" names no image.
const char *ImageName(const char *text) {
  return std::strcmp(text, "(none)") == 0 ? nullptr : text;
}

// The mapping type a colour texture names; 0 for none of the four.
int32_t MappingType(const char *text) {
  if (std::strcmp(text, "Planar Image Map") == 0)
    return texture_mapping_c::MAPPING_PLANAR;
  if (std::strcmp(text, "Cylindrical Image Map") == 0)
    return texture_mapping_c::MAPPING_CYLINDRICAL;
  if (std::strcmp(text, "Spherical Image Map") == 0)
    return texture_mapping_c::MAPPING_SPHERICAL;
  if (std::strcmp(text, "Cubic Image Map") == 0)
    return texture_mapping_c::MAPPING_CUBIC;
  return 0;
}

// The material flags and luminosity of a "FLAG" word.
void SetFlags(material_c &material, uint16_t bits) {
  int32_t flags = 0;
  if (bits & 0x0001)
    material.luminosity = 1.0f;
  if (bits & 0x0002)
    flags |= material_c::MATERIAL_DOUBLE_SIDED | material_c::MATERIAL_OUTLINE;
  if (bits & 0x0004)
    flags |= material_c::MATERIAL_SMOOTHING;
  if (bits & 0x0008)
    flags |= material_c::MATERIAL_COLOR_HIGHLIGHTS;
  if (bits & 0x0100)
    flags |= material_c::MATERIAL_DOUBLE_SIDED;
  if (bits & 0x0200)
    flags |= material_c::MATERIAL_ADDITIVE;
  material.flags = flags;
}

} // namespace

// What a "SURF" chunk names rather than sets: the texture its texture sub-chunks apply to, its
// images and how they are to be made.
struct loadlwo_c::surface_images_c {
  texture_kind_e kind = TEXTURE_IGNORED; // until the first texture sub-chunk
  const char *color = nullptr;
  const char *transparency = nullptr;
  const char *reflection = nullptr;
  int32_t reflection_mode = 3;
  bool filtering = false; // pixel blending of the colour texture
};

loadlwo_c::surface_c::surface_c(const char *surface_name)
    : virtual_dl_item_c<surface_c>(surface_name) {
  if (std::strcmp(surface_name, "Default") == 0) {
    const float grey = 200.0f * color_scale;
    material.color.Set(grey, grey, grey);
    material.diffusion = 1.0f;
  }
}

void loadlwo_c::ReadSurface(reader_c chunk) {
  const char *name = chunk.PaddedName();
  surface_c *surface = surfaces.Find(name);
  if (!surface)
    Error(name, "Material does not exist!");
  surface_images_c images;
  uint32_t id;
  reader_c data;
  while (chunk.NextChunk(2, id, data)) {
    if (!ReadMaterialValue(id, data, surface->material))
      ReadTextureValue(id, data, *surface, images);
  }
  AcquireMaps(*surface, images);
}

bool loadlwo_c::ReadMaterialValue(uint32_t id, reader_c &data, material_c &material) {
  switch (id) {
  case Id("COLR"): {
    const uint8_t *rgb = data.Take(3); // the fourth byte means nothing
    material.color.Set(rgb[0] * color_scale, rgb[1] * color_scale, rgb[2] * color_scale);
    return true;
  }
  case Id("FLAG"):
    SetFlags(material, data.U16());
    return true;
  case Id("LUMI"):
    material.luminosity = data.U16() * fraction;
    return true;
  case Id("VLUM"):
    material.luminosity = data.F32();
    return true;
  case Id("DIFF"):
    material.diffusion = data.U16() * fraction;
    return true;
  case Id("VDIF"):
    material.diffusion = data.F32();
    return true;
  case Id("SPEC"):
    material.specularity = data.U16() * fraction;
    return true;
  case Id("VSPC"):
    material.specularity = data.F32();
    return true;
  case Id("REFL"):
    material.reflection = data.U16() * fraction;
    return true;
  case Id("VRFL"):
    material.reflection = data.F32();
    return true;
  case Id("TRAN"):
    material.transparency = data.U16() * fraction;
    return true;
  case Id("VTRN"):
    material.transparency = data.F32();
    return true;
  case Id("GLOS"):
    material.glossiness = data.U16() * 0.125f;
    return true;
  default:
    return false;
  }
}

void loadlwo_c::ReadTextureValue(uint32_t id, reader_c &data, surface_c &surface,
                                 surface_images_c &images) {
  texture_mapping_c &mapping = surface.mapping;
  const bool color = images.kind == TEXTURE_COLOR;
  switch (id) {
  case Id("RFLT"):
    images.reflection_mode = data.U16();
    break;
  case Id("RIMG"):
    images.reflection = ImageName(data.String());
    break;
  case Id("CTEX"): {
    images.kind = TEXTURE_COLOR;
    const int32_t type = MappingType(data.String());
    if (type == 0)
      Error(surface.GetName(), "Unsupported map type!");
    mapping.flags = (mapping.flags & ~texture_mapping_c::MAPPING_TYPES) | type;
    break;
  }
  case Id("TTEX"):
    images.kind = TEXTURE_TRANSPARENCY;
    break;
  case Id("BTEX"):
    images.kind = TEXTURE_BUMP;
    break;
  case Id("DTEX"):
  case Id("LTEX"):
  case Id("RTEX"):
  case Id("STEX"):
    images.kind = TEXTURE_IGNORED;
    break;
  case Id("TIMG"):
    if (color)
      images.color = ImageName(data.String());
    else if (images.kind == TEXTURE_TRANSPARENCY)
      images.transparency = ImageName(data.String());
    break;
  case Id("TFLG"):
    if (color) {
      const uint16_t bits = data.U16();
      const int32_t axis = bits & 0x1   ? texture_mapping_c::MAPPING_AXIS_X
                           : bits & 0x2 ? texture_mapping_c::MAPPING_AXIS_Y
                           : bits & 0x4 ? texture_mapping_c::MAPPING_AXIS_Z
                                        : 0;
      if (axis == 0)
        Error(surface.GetName(), "Invalid axis!");
      mapping.flags = (mapping.flags & ~texture_mapping_c::MAPPING_AXES) | axis;
      images.filtering = (bits & 0x20) != 0;
    }
    break;
  case Id("TSIZ"):
    if (color) {
      const float x = data.F32(), y = data.F32(), z = data.F32();
      mapping.size.Set(x * 1.01f, y * 1.01f, z * 1.01f);
    }
    break;
  case Id("TCTR"):
    if (color) {
      const float x = data.F32(), y = data.F32(), z = data.F32();
      mapping.center.Set(x, y, z);
    }
    break;
  case Id("TFP0"):
    mapping.width_wrap = data.F32(); // of whichever texture came last
    break;
  case Id("TFP1"):
    mapping.height_wrap = data.F32();
    break;
  case Id("TAMP"):
    if (images.kind == TEXTURE_BUMP)
      surface.material.bump_amplitude = data.F32();
    break;
  default:
    break;
  }
}

void loadlwo_c::AcquireMaps(surface_c &surface, const surface_images_c &images) {
  material_c &material = surface.material;
  // A transparency image takes the place of the transparency level.
  if (images.transparency)
    material.transparency = 0.0f;
  if (images.color)
    material.color_map.reset(new (std::nothrow) image_map_c(
        renderer, images.color, images.transparency, true, true, images.filtering, false));
  if (material.HasFlag(material_c::MATERIAL_SMOOTHING) && material.specularity != 0.0f &&
      (renderer->quality_flags & renderer_c::QUALITY_SPECULAR_MAPS))
    material.specular_map.reset(new (std::nothrow) specular_map_c(renderer, material.glossiness));
  if (images.reflection && material.reflection != 0.0f &&
      (images.reflection_mode == 2 || images.reflection_mode == 3))
    material.reflection_map.reset(new (std::nothrow) image_map_c(
        renderer, images.reflection, nullptr, false, true, true, false));
}
