// The 3D Studio loader: the chunk walk of the editor part, named objects, the mesh chunks and
// lights with their flares. Materials are read in load3ds_material.cpp, meshes built in
// load3ds_mesh.cpp.

#include "loaders/load3ds.h"

#include <cmath>
#include <cstring>
#include <new>
#include <utility>

#include "base/constants.h"
#include "files/fshell.h"
#include "scene/camera.h"
#include "scene/envelope.h"
#include "scene/flare.h"
#include "scene/flare_params.h"
#include "scene/light.h"
#include "scene/scene.h"

namespace {

const char *module = "K7R";

enum : uint16_t {
  CHUNK_MAIN = 0x4D4D,
  CHUNK_VERSION = 0x0002,
  CHUNK_EDITOR = 0x3D3D,
  CHUNK_MESH_VERSION = 0x3D3E,
  CHUNK_MATERIAL = 0xAFFF,
  CHUNK_NAMED_OBJECT = 0x4000,
  CHUNK_TRIANGLE_MESH = 0x4100,
  CHUNK_POINTS = 0x4110,
  CHUNK_FACES = 0x4120,
  CHUNK_MATERIAL_GROUP = 0x4130,
  CHUNK_TEXTURE_COORDINATES = 0x4140,
  CHUNK_SMOOTHING_GROUPS = 0x4150,
  CHUNK_LOCAL_MATRIX = 0x4160,
  CHUNK_LIGHT = 0x4600,
  CHUNK_COLOR_FLOATS = 0x0010,
  CHUNK_COLOR_BYTES = 0x0011,
  CHUNK_SPOT = 0x4610,
  CHUNK_SPOT_ROLL = 0x4656,
  CHUNK_LIGHT_OFF = 0x4620,
  CHUNK_FLARE_INTENSITY = 0x465A,
  CHUNK_LIGHT_INTENSITY = 0x465B,
  CHUNK_CAMERA = 0x4700,
  CHUNK_KEYFRAMER = 0xB000,
};

const int32_t file_version = 3;

uint16_t LoadU16(const uint8_t *p) { return uint16_t(p[0] | (p[1] << 8)); }

uint32_t LoadU32(const uint8_t *p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

float LoadF32(const uint8_t *p) {
  const uint32_t bits = LoadU32(p);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// A file point: 3D Studio counts z up, the engine y.
vec3_c LoadPoint(const uint8_t *p) { return vec3_c(LoadF32(p), LoadF32(p + 8), LoadF32(p + 4)); }

} // namespace

uint16_t load3ds_c::reader_c::U16() { return LoadU16(Take(2)); }
uint32_t load3ds_c::reader_c::U32() { return LoadU32(Take(4)); }
float load3ds_c::reader_c::F32() { return LoadF32(Take(4)); }
vec3_c load3ds_c::reader_c::Point() { return LoadPoint(Take(12)); }

bool load3ds_c::reader_c::NextChunk(uint16_t &id, reader_c &data) {
  if (Left() < 6) {
    at = end;
    return false;
  }
  id = LoadU16(at);
  const uint32_t length = LoadU32(at + 2);
  if (length < 6 || length > Left())
    EndOfFile();
  data = reader_c(at + 6, length - 6, *errors);
  at += length;
  return true;
}

bool load3ds_c::check_header(const ifsfile_c &file) {
  return file.GetSize() >= 6 && LoadU16(file.GetData()) == CHUNK_MAIN;
}

void load3ds_c::Load(scene_c &scene, std::unique_ptr<ifsfile_c> &file, renderer_c *renderer) {
  load3ds_c loader(*file, scene, renderer);
  reader_c whole(file->GetData(), size_t(file->GetSize()), loader);
  uint16_t id;
  reader_c data;
  while (whole.NextChunk(id, data))
    if (id == CHUNK_MAIN) {
      loader.ReadMain(data);
      break; // what follows the main chunk is not part of the file
    }
}

load3ds_c::load3ds_c(const ifsfile_c &source, scene_c &target, renderer_c *owner)
    : error_c(module, source.GetPath(), true), file(source), scene(target), renderer(owner) {}

load3ds_c::~load3ds_c() = default;

void load3ds_c::ReadMain(reader_c main) {
  uint16_t id;
  reader_c data;
  std::vector<reader_c> editors, keyframers;
  // Everything but the version, the editor and the keyframer is skipped.
  while (main.NextChunk(id, data)) {
    if (id == CHUNK_VERSION) {
      if (data.U16() != file_version)
        Error("Invalid file version!");
    } else if (id == CHUNK_EDITOR) {
      editors.push_back(data);
    } else if (id == CHUNK_KEYFRAMER) {
      keyframers.push_back(data);
    }
  }
  // The keyframer's object nodes decide which meshes are read in their own space; its nodes
  // then place what the editor made.
  for (const reader_c &keyframer : keyframers)
    FindObjectNodes(keyframer);
  for (const reader_c &editor : editors)
    ReadEditor(editor);
  for (const reader_c &keyframer : keyframers)
    ReadKeyframer(keyframer);
}

void load3ds_c::ReadEditor(reader_c editor) {
  uint16_t id;
  reader_c data;
  while (editor.NextChunk(id, data)) {
    switch (id) {
    case CHUNK_MESH_VERSION:
      if (data.U16() != file_version)
        Error("Invalid file version!");
      break;
    case CHUNK_MATERIAL:
      ReadMaterial(data);
      break;
    case CHUNK_NAMED_OBJECT:
      ReadNamedObject(data);
      break;
    default:
      break;
    }
  }
}

void load3ds_c::ReadNamedObject(reader_c object) {
  const char *name = object.String();
  uint16_t id;
  reader_c data;
  // An object is one mesh, one light or one camera; a mesh without points or faces does not
  // count.
  while (object.NextChunk(id, data)) {
    if (id == CHUNK_TRIANGLE_MESH) {
      if (ReadMesh(name, data, node_names.count(FoldedName(name)) != 0)) {
        editor_item_c &item = EditorItem(name);
        item.mesh = scene.objects.Tail();
        item.mesh_chunk = data;
        return;
      }
    } else if (id == CHUNK_LIGHT) {
      ReadLight(name, data);
      return;
    } else if (id == CHUNK_CAMERA) {
      ReadCamera(name, data);
      return;
    }
  }
}

bool load3ds_c::ReadMesh(const char *object_name, reader_c mesh_chunk, bool in_own_space) {
  positions.clear();
  coordinates.clear();
  faces.clear();
  face_materials.clear();
  smoothing.clear();
  uint16_t id;
  reader_c data;
  mat34_c local; // the mesh's own space, in the file's space
  while (mesh_chunk.NextChunk(id, data)) {
    if (id == CHUNK_POINTS) {
      ReadPoints(data);
    } else if (id == CHUNK_FACES) {
      ReadFaces(data);
    } else if (id == CHUNK_TEXTURE_COORDINATES) {
      ReadTextureCoordinates(data);
    } else if (id == CHUNK_LOCAL_MATRIX) {
      // Rows x, y, z and the origin, each a file point: exchanging y and z swaps rows y and z.
      const uint8_t *rows = data.Take(48);
      const vec3_c x = LoadPoint(rows), y = LoadPoint(rows + 12), z = LoadPoint(rows + 24);
      const vec3_c origin = LoadPoint(rows + 36);
      const vec3_c *in_order[4] = {&x, &z, &y, &origin};
      for (int row = 0; row < 4; row++) {
        local.m[3 * row] = in_order[row]->x;
        local.m[3 * row + 1] = in_order[row]->y;
        local.m[3 * row + 2] = in_order[row]->z;
      }
    }
  }
  if (positions.empty() || faces.empty())
    return false;
  if (in_own_space) {
    // A local matrix that has no inverse (flattened) leaves the points where they are.
    mat34_c to_local;
    local.Invert(to_local);
    bool finite = true;
    for (float value : to_local.m)
      finite = finite && std::isfinite(value);
    if (finite) {
      for (vec3_c &point : positions)
        point.Transform(to_local);
      // A mirrored matrix (made by 3D Studio's mirror tool) turns the faces inside out in the
      // mesh's own space; the node's negative scale mirrors them back. Reversing the corners
      // keeps the normals pointing outward once placed.
      if (local.Determinant() < 0.0f)
        for (face_c &face : faces)
          std::swap(face.points[1], face.points[2]);
    }
  }
  std::unique_ptr<mesh_c> mesh(new mesh_c(object_name));
  BuildMesh(*mesh);
  mesh->Finish();
  scene.objects.Append(mesh.release());
  return true;
}

void load3ds_c::ReadPoints(reader_c data) {
  const size_t n = data.U16();
  const uint8_t *p = data.Take(n * 12);
  positions.resize(n);
  for (size_t i = 0; i < n; i++, p += 12)
    positions[i] = LoadPoint(p);
}

void load3ds_c::ReadFaces(reader_c data) {
  const size_t n = data.U16();
  const uint8_t *p = data.Take(n * 8);
  faces.resize(n);
  for (size_t i = 0; i < n; i++, p += 8)
    faces[i] = {{LoadU16(p + 4), LoadU16(p + 2), LoadU16(p)}, LoadU16(p + 6)};
  face_materials.assign(n, -1);
  smoothing.clear();
  uint16_t id;
  reader_c group;
  while (data.NextChunk(id, group)) {
    if (id == CHUNK_MATERIAL_GROUP)
      ReadMaterialGroup(group);
    else if (id == CHUNK_SMOOTHING_GROUPS)
      ReadSmoothingGroups(group);
  }
}

void load3ds_c::ReadSmoothingGroups(reader_c data) {
  const size_t n = faces.size();
  const uint8_t *p = data.Take(n * 4);
  smoothing.resize(n);
  for (size_t i = 0; i < n; i++, p += 4)
    smoothing[i] = LoadU32(p);
}

void load3ds_c::ReadMaterialGroup(reader_c data) {
  const char *name = data.String();
  const material_record_c *record = FindMaterial(name);
  if (!record)
    Error(name, "Material does not exist!");
  const size_t n = data.U16();
  const uint8_t *p = data.Take(n * 2);
  for (size_t i = 0; i < n; i++, p += 2) {
    const uint16_t face = LoadU16(p);
    if (face >= faces.size())
      Error("Face does not exist!");
    face_materials[face] = record->index;
  }
}

void load3ds_c::ReadTextureCoordinates(reader_c data) {
  const size_t n = data.U16();
  const uint8_t *p = data.Take(n * 8);
  coordinates.resize(2 * n);
  for (size_t i = 0; i < 2 * n; i++, p += 4)
    coordinates[i] = LoadF32(p);
}

void load3ds_c::ReadLight(const char *object_name, reader_c data) {
  const uint8_t *position = data.Take(12);
  light_c *light = new light_c(object_name);
  scene.lights.Append(light);
  EditorItem(object_name).light = light;
  light->position = LoadPoint(position);
  light->intensity = 1.0f;
  light->flags |= light_c::LIGHT_POINT;
  float flare_intensity = 1.0f;
  bool off = false;

  uint16_t id;
  reader_c child;
  while (data.NextChunk(id, child)) {
    switch (id) {
    case CHUNK_COLOR_FLOATS: {
      const float r = child.F32(), g = child.F32(), b = child.F32();
      light->color.Set(r, g, b);
      break;
    }
    case CHUNK_COLOR_BYTES: {
      const uint8_t *rgb = child.Take(3);
      light->color.Set(rgb[0] * color_scale, rgb[1] * color_scale, rgb[2] * color_scale);
      break;
    }
    case CHUNK_SPOT:
      ReadSpot(*light, child);
      EditorItem(object_name).target = LoadPoint(child.Take(12)); // the spot's target
      break;
    case CHUNK_LIGHT_OFF:
      off = true;
      break;
    case CHUNK_FLARE_INTENSITY:
      flare_intensity = child.F32();
      break;
    case CHUNK_LIGHT_INTENSITY:
      light->intensity = child.F32();
      break;
    default:
      break;
    }
  }

  if (off)
    light->intensity = 0.0f;
  else if (light->color.GetColor() != 0 && renderer)
    AddFlare(*light, flare_intensity);
}

void load3ds_c::ReadSpot(light_c &light, reader_c data) {
  const vec3_c target = LoadPoint(data.Take(12));
  data.F32(); // the hotspot; only the falloff is kept, as the cone angle
  const float falloff = data.F32();
  light.flags = (light.flags & ~light_c::LIGHT_POINT) | light_c::LIGHT_SPOT;
  const vec3_c d = vec3_c(target).Sub(light.position);
  light.heading = std::atan2(d.x, d.z);
  light.pitch = -std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z));
  light.cone_angle = DegreesToRadians(falloff);
  uint16_t id;
  reader_c child;
  while (data.NextChunk(id, child))
    if (id == CHUNK_SPOT_ROLL)
      light.bank = -DegreesToRadians(child.F32());
}

float load3ds_c::LensZoom(float lens) { return lens / (0.5f * film_height); }

void load3ds_c::ReadCamera(const char *object_name, reader_c data) {
  const vec3_c position = LoadPoint(data.Take(12));
  const vec3_c target = LoadPoint(data.Take(12));
  const float roll = data.F32();
  const float lens = data.F32();
  camera_c *camera = new camera_c(object_name);
  scene.cameras.Append(camera);
  editor_item_c &item = EditorItem(object_name);
  item.camera = camera;
  item.target = target;
  camera->position = position;
  const vec3_c d = vec3_c(target).Sub(position);
  camera->heading = std::atan2(d.x, d.z);
  // Subtracted from 0, so that a level camera dumps as 0 degrees, not -0.
  camera->pitch = 0.0f - std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z));
  // The exchange of y and z mirrors the file, so its roll turns the other way here.
  camera->bank = 0.0f - DegreesToRadians(roll);
  // A lens of 0 or less (or not a number) has no field of view: the camera keeps its default.
  if (lens > 0.0f && std::isfinite(lens))
    camera->zoom = LensZoom(lens);
}

void load3ds_c::AddFlare(light_c &light, float intensity) {
  flare_params_c params;
  params.color = params.glow_color = light.color.GetColor();
  params.scale = 1.5f;
  flare_c *flare = new flare_c(light.GetName());
  scene.objects.Append(flare);
  flare->parent = &light;
  flare->color_map.reset(new (std::nothrow) flare_map_c(renderer, params));
  flare->intensity = intensity;
  flare->SetItemFlag(flare_c::FLARE_FADE_WITH_DISTANCE | flare_c::FLARE_GLOW_BEHIND_OBJECTS, true);
}
