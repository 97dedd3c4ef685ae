// Materials of 3D Studio files: the children of a material chunk set a record's material and
// map transform, and once the chunk ends its specular level is worked out and its image names
// become maps from the renderer's caches.

#include <new>

#include "base/constants.h"
#include "base/strings.h"
#include "loaders/load3ds.h"
#include "scene/renderer.h"

namespace {

enum : uint16_t {
  CHUNK_COLOR_BYTES = 0x0011,
  CHUNK_LINEAR_COLOR_BYTES = 0x0012,
  CHUNK_PERCENTAGE = 0x0030,
  CHUNK_MAP_PERCENTAGE = 0xA252,
  CHUNK_MATERIAL_NAME = 0xA000,
  CHUNK_COLOR = 0xA020,
  CHUNK_SPECULAR_COLOR = 0xA030,
  CHUNK_GLOSSINESS = 0xA040,
  CHUNK_SHININESS_STRENGTH = 0xA041,
  CHUNK_TRANSPARENCY = 0xA050,
  CHUNK_DOUBLE_SIDED = 0xA081,
  CHUNK_ADDITIVE = 0xA083,
  CHUNK_LUMINOSITY = 0xA084,
  CHUNK_OUTLINE = 0xA085,
  CHUNK_LINE_THICKNESS = 0xA087,
  CHUNK_KEEP_LINE_THICKNESS = 0xA08E,
  CHUNK_SHADING = 0xA100,
  CHUNK_COLOR_MAP = 0xA200,
  CHUNK_SECOND_COLOR_MAP = 0xA33A,
  CHUNK_OPACITY_MAP = 0xA210,
  CHUNK_REFLECTION_MAP = 0xA220,
  CHUNK_NO_REFLECTION_MAP = 0xA310,
  CHUNK_BUMP_MAP = 0xA230,
  CHUNK_MAP_NAME = 0xA300,
  CHUNK_MAP_U_SCALE = 0xA354,
  CHUNK_MAP_V_SCALE = 0xA356,
  CHUNK_MAP_U_OFFSET = 0xA358,
  CHUNK_MAP_V_OFFSET = 0xA35A,
};

} // namespace

// What one material chunk gathers for the end of the chunk.
struct load3ds_c::material_chunk_c {
  vec3_c specular_color;
  float shininess_strength = 0.0f;
  bool keep_line_thickness = false;
  const char *color_map = nullptr; // image names, inside the file
  const char *opacity_map = nullptr;
  const char *reflection_map = nullptr;
};

void load3ds_c::ReadMaterial(reader_c material) {
  material_chunk_c chunk;
  material_record_c *record = nullptr; // children before the name have nothing to act on
  uint16_t id;
  reader_c data;
  while (material.NextChunk(id, data)) {
    if (id == CHUNK_MATERIAL_NAME)
      record = SelectMaterial(data.String());
    else if (record)
      ReadMaterialValue(id, data, *record, chunk);
  }
  if (record)
    EndMaterial(*record, chunk);
}

load3ds_c::material_record_c *load3ds_c::SelectMaterial(const char *material_name) {
  material_record_c *record = FindMaterial(material_name);
  return record ? record : &AppendMaterial(material_name);
}

load3ds_c::material_record_c *load3ds_c::FindMaterial(const char *material_name) const {
  auto found = material_names.find(FoldedName(material_name));
  return found != material_names.end() ? found->second : nullptr;
}

load3ds_c::material_record_c &load3ds_c::AppendMaterial(const char *material_name) {
  material_record_c *record = new material_record_c(material_name, materials.Count());
  materials.Append(record);
  material_order.push_back(record);
  material_names.emplace(FoldedName(material_name), record);
  return *record;
}

void load3ds_c::ReadMaterialValue(uint16_t id, reader_c &data, material_record_c &record,
                                  material_chunk_c &chunk) {
  material_c &material = record.material;
  int16_t percentage;
  switch (id) {
  case CHUNK_COLOR:
    ReadColor(data, material.color);
    material.diffusion = 1.0f;
    break;
  case CHUNK_SPECULAR_COLOR:
    ReadColor(data, chunk.specular_color);
    break;
  case CHUNK_GLOSSINESS:
    material.glossiness = ReadPercentage(data) * 0.2f;
    break;
  case CHUNK_SHININESS_STRENGTH:
    chunk.shininess_strength = ReadPercentage(data) * 0.01f;
    break;
  case CHUNK_TRANSPARENCY:
    material.transparency = ReadPercentage(data) * 0.01f;
    break;
  case CHUNK_LUMINOSITY:
    material.luminosity = ReadPercentage(data) * 0.01f;
    break;
  case CHUNK_DOUBLE_SIDED:
    material.flags |= material_c::MATERIAL_DOUBLE_SIDED;
    break;
  case CHUNK_ADDITIVE:
    material.flags |= material_c::MATERIAL_ADDITIVE;
    break;
  case CHUNK_OUTLINE:
    material.flags |= material_c::MATERIAL_OUTLINE;
    break;
  case CHUNK_LINE_THICKNESS:
    if (!chunk.keep_line_thickness)
      material.line_thickness = data.F32();
    break;
  case CHUNK_KEEP_LINE_THICKNESS:
    chunk.keep_line_thickness = true;
    break;
  case CHUNK_SHADING:
    // 0 wire frame and 1 flat are drawn flat; Gouraud, Phong and metal are smoothed.
    if (data.U16() > 1)
      material.flags |= material_c::MATERIAL_SMOOTHING;
    break;
  case CHUNK_SECOND_COLOR_MAP:
    if (chunk.color_map)
      break;
    [[fallthrough]];
  case CHUNK_COLOR_MAP:
    chunk.color_map = ReadMap(data, record, percentage);
    material.diffusion = percentage * 0.01f;
    break;
  case CHUNK_OPACITY_MAP:
    chunk.opacity_map = ReadMap(data, record, percentage);
    break;
  case CHUNK_REFLECTION_MAP:
    chunk.reflection_map = ReadMap(data, record, percentage);
    material.reflection = percentage * 0.01f;
    break;
  case CHUNK_NO_REFLECTION_MAP:
    chunk.reflection_map = nullptr;
    break;
  case CHUNK_BUMP_MAP:
    ReadMap(data, record, percentage); // the bump picture itself is not drawn
    material.bump_amplitude = percentage * 0.01f;
    break;
  default:
    break;
  }
}

void load3ds_c::ReadColor(reader_c data, vec3_c &color) {
  uint16_t id;
  reader_c child;
  // A gamma-corrected 0x0011 wins over a linear 0x0012 wherever it stands.
  while (data.NextChunk(id, child)) {
    if (id != CHUNK_COLOR_BYTES && id != CHUNK_LINEAR_COLOR_BYTES)
      continue;
    const uint8_t *rgb = child.Take(3);
    color.Set(rgb[0] * color_scale, rgb[1] * color_scale, rgb[2] * color_scale);
    if (id == CHUNK_COLOR_BYTES)
      return;
  }
}

int16_t load3ds_c::ReadPercentage(reader_c data) {
  uint16_t id;
  reader_c child;
  while (data.NextChunk(id, child))
    if (id == CHUNK_PERCENTAGE)
      return child.S16();
  return 0;
}

const char *load3ds_c::ReadMap(reader_c data, material_record_c &record, int16_t &percentage) {
  const char *name = nullptr;
  percentage = 100;
  uint16_t id;
  reader_c child;
  while (data.NextChunk(id, child)) {
    switch (id) {
    case CHUNK_PERCENTAGE:
    case CHUNK_MAP_PERCENTAGE:
      percentage = child.S16();
      break;
    case CHUNK_MAP_NAME: {
      const char *text = child.String();
      if (*text)
        name = text;
      break;
    }
    case CHUNK_MAP_U_SCALE:
      record.u_scale = child.F32();
      break;
    case CHUNK_MAP_V_SCALE:
      record.v_scale = child.F32();
      break;
    case CHUNK_MAP_U_OFFSET:
      record.u_offset = child.F32();
      break;
    case CHUNK_MAP_V_OFFSET:
      record.v_offset = child.F32();
      break;
    default:
      break;
    }
  }
  // A map of no strength is no map.
  return percentage == 0 ? nullptr : name;
}

void load3ds_c::EndMaterial(material_record_c &record, const material_chunk_c &chunk) {
  material_c &material = record.material;
  const vec3_c &specular = chunk.specular_color;
  if (chunk.color_map) {
    // The texture gives the colour: a tinted highlight takes the material colour instead.
    if (specular.x != specular.y || specular.y != specular.z) {
      material.color = specular;
      material.flags |= material_c::MATERIAL_COLOR_HIGHLIGHTS;
      material.specularity = chunk.shininess_strength;
    } else {
      material.specularity = specular.x * chunk.shininess_strength;
    }
  } else {
    material.specularity =
        (0.59f * specular.y + 0.30f * specular.x + 0.11f * specular.z) * chunk.shininess_strength;
  }
  if (!renderer)
    return;
  if (chunk.color_map)
    material.color_map.reset(new (std::nothrow) image_map_c(
        renderer, chunk.color_map, chunk.opacity_map, false, true, true, false));
  if (material.HasFlag(material_c::MATERIAL_SMOOTHING) && material.specularity != 0.0f &&
      (renderer->quality_flags & renderer_c::QUALITY_SPECULAR_MAPS))
    material.specular_map.reset(new (std::nothrow) specular_map_c(renderer, material.glossiness));
  if (chunk.reflection_map && material.reflection != 0.0f)
    material.reflection_map.reset(new (std::nothrow) image_map_c(
        renderer, chunk.reflection_map, nullptr, false, true, true, false));
}
