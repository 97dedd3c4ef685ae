#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/error.h"
#include "base/lists.h"
#include "loaders/byte_reader.h"
#include "scene/material.h"
#include "scene/mesh.h"
#include "scene/vecmath.h"

class ifsfile_c;
class light_c;
class renderer_c;
class scene_c;

// Reads the editor part of a 3D Studio file (chunks of a 16-bit identifier and a 32-bit length
// that counts its 6 header bytes, all little-endian, the main chunk 0x4D4D first) into a scene:
// every triangle mesh becomes a mesh named after its object, split into one element per
// material over its own range of points; every light becomes a point or spot light, and a
// coloured light that is on also gets a lens flare. The file's y and z are exchanged (3D Studio
// counts z up) and every face's corners are reversed, which keeps the faces turned outward.
// Materials come with their colour, opacity and reflection maps from the renderer's caches.
// Every camera becomes a camera of the scene in file order, so the first one shows: placed at
// its position, aimed at its target, banked by its roll, its zoom from its lens (LensZoom).
// Keyframe data and every other chunk are skipped, so the scene is static.
//
// Errors are fatal with module "K7R" and the file's full name as item (a material group's own
// name for "Material does not exist!"). Every read is bounds-checked: a chunk that runs past its
// parent, and a name, count, array or number that runs past its chunk, is "Unexpected end of
// file!"; face and point indices are checked before use.
class load3ds_c : public error_c {
public:
  // At least 6 bytes, the first two the identifier 0x4D4D.
  static bool check_header(const ifsfile_c &file);
  // 3D Studio's lenses are focal lengths in millimetres over a frame 36 mm wide and, on the
  // engine's 4:3 screen, 27 mm high; the engine's zoom is the distance to a screen whose half
  // height is 1, so zoom = lens / 13.5 (a 48 mm lens, 3D Studio's default: zoom 3.56, a field
  // of view 41.1 degrees wide).
  static float LensZoom(float lens);
  // Loads the file into the scene; the renderer (which may be null: no maps, no flares) gives
  // the image maps and the flare pictures. The file stays with the caller.
  static void Load(scene_c &scene, std::unique_ptr<ifsfile_c> &file, renderer_c *renderer);

private:
  static constexpr const char *end_of_file = "Unexpected end of file!";
  static constexpr float film_height = 27.0f; // millimetres

  // Little-endian reads over one chunk's data.
  class reader_c : public byte_reader_c {
  public:
    using byte_reader_c::byte_reader_c;
    uint16_t U16();
    int16_t S16() { return int16_t(U16()); }
    float F32();
    // The next child chunk. False once fewer than 6 bytes are left: the chunk ends there. A
    // child shorter than its header or longer than what is left is "Unexpected end of file!".
    bool NextChunk(uint16_t &id, reader_c &data);
  };

  // A material of the file, found by name by the material groups of the meshes. Elements keep
  // copies of its material.
  class material_record_c : public virtual_dl_item_c<material_record_c> {
  public:
    // The material's defaults, maps unscaled and not moved.
    material_record_c(const char *material_name, int32_t list_index)
        : virtual_dl_item_c<material_record_c>(material_name), index(list_index) {}

    material_c material;
    float u_scale = 1.0f, v_scale = 1.0f;
    float u_offset = 0.0f, v_offset = 0.0f;
    int32_t index; // in list order
    // While a mesh is built: its faces of this material, and its range of mesh points.
    int32_t face_count = 0;
    int32_t first_face = 0; // in the faces grouped by material
    int32_t first_point = 0;
    int32_t point_count = 0;
  };

  // A face as the file gives it, corners already reversed.
  struct face_c {
    uint16_t points[3];
    uint16_t flags; // bit 3: u wraps
  };

  struct material_chunk_c;

  load3ds_c(const ifsfile_c &file, scene_c &scene, renderer_c *renderer);

  void ReadMain(reader_c data);
  void ReadEditor(reader_c data);
  void ReadNamedObject(reader_c data);

  // Material chunks, in load3ds_material.cpp.
  void ReadMaterial(reader_c data);
  material_record_c *SelectMaterial(const char *material_name);
  material_record_c &AppendMaterial(const char *material_name);
  // The first material of the name, compared as the engine compares names; null for none.
  material_record_c *FindMaterial(const char *material_name) const;
  void ReadMaterialValue(uint16_t id, reader_c &data, material_record_c &record,
                         material_chunk_c &chunk);
  void EndMaterial(material_record_c &record, const material_chunk_c &chunk);
  // The colour of a colour chunk; a chunk without a colour leaves it as it was.
  static void ReadColor(reader_c data, vec3_c &color);
  // The value of a percentage chunk's first 0x0030 child; 0 without one.
  static int16_t ReadPercentage(reader_c data);
  // The image name of a map chunk (null for none) and its percentage; the map transform goes
  // into the record.
  static const char *ReadMap(reader_c data, material_record_c &record, int16_t &percentage);

  // True when the mesh had points and faces and joined the scene.
  bool ReadMesh(const char *object_name, reader_c data);
  void ReadPoints(reader_c data);
  void ReadFaces(reader_c data);
  void ReadMaterialGroup(reader_c data);
  void ReadTextureCoordinates(reader_c data);
  void ReadLight(const char *object_name, reader_c data);
  static void ReadSpot(light_c &light, reader_c data);
  void ReadCamera(const char *object_name, reader_c data);
  void AddFlare(light_c &light, float intensity);

  // Building a mesh, in load3ds_mesh.cpp: "Point does not exist!" for a corner past the points,
  // the normals, the faces grouped by material (those without one get "Default"), the split of
  // the points and the elements.
  void BuildMesh(mesh_c &mesh);
  void ComputeNormals();
  void GroupFaces();
  int32_t NumberPoints();
  void BuildElement(mesh_c &mesh, material_record_c &record);

  const ifsfile_c &file;
  scene_c &scene;
  renderer_c *renderer;
  virtual_dl_node_c<material_record_c> materials;  // owned
  std::vector<material_record_c *> material_order; // the list again, by index
  // The list by folded name, so that files of many materials load in linear time.
  std::unordered_map<std::string, material_record_c *> material_names;

  // The mesh being read; kept between meshes so that their memory is reused.
  std::vector<vec3_c> positions;  // y and z already exchanged
  std::vector<float> coordinates; // u, v of each point
  std::vector<face_c> faces;
  std::vector<int32_t> face_materials; // list index, -1 for none yet
  std::vector<vec3_c> normals;
  std::vector<vec3_c> face_normals;
  std::vector<int32_t> grouped;       // face indices, grouped by material in list order
  std::vector<int32_t> corner_points; // the mesh point of each corner of each face
  std::vector<int32_t> owner;         // per file point: the material that numbered it last
  std::vector<int32_t> number;        // and the number it got
};
