#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/error.h"
#include "base/lists.h"
#include "base/strings.h"
#include "loaders/byte_reader.h"
#include "scene/material.h"
#include "scene/mesh.h"
#include "scene/vecmath.h"

class camera_c;
class envelope_c;
class frame_clock_c;
class ifsfile_c;
class light_c;
class object_c;
class transformation_c;
class renderer_c;
class scene_c;

// Reads a 3D Studio file (chunks of a 16-bit identifier and a 32-bit length
// that counts its 6 header bytes, all little-endian, the main chunk 0x4D4D first) into a scene:
// every triangle mesh becomes a mesh named after its object, split into one element per
// material over its own range of points; every light becomes a point or spot light, and a
// coloured light that is on also gets a lens flare. The file's y and z are exchanged (3D Studio
// counts z up) and every face's corners are reversed, which keeps the faces turned outward.
// Materials come with their colour, opacity and reflection maps from the renderer's caches.
// Every camera becomes a camera of the scene in file order, so the first one shows: placed at
// its position, aimed at its target, banked by its roll, its zoom from its lens (LensZoom).
//
// The keyframer part (0xB000) animates them on a frame clock of 30 frames a second over its
// segment (0xB008; without one, from frame 0 to the last key). Its nodes place what they name:
// an object node a mesh (the mesh's points carried into its own space by the inverse of its
// local matrix 0x4160, then placed by the node's pivot, scale, rotation and position; a second
// node of the same mesh builds a copy under its instance name; "$$$DUMMY" is a null object), a
// camera node a camera, a target node a null object the camera is aimed at, light and spot
// nodes the lights and a spot's target node a null object the spot is aimed at. A node's parent
// number (the node number of 0xB030, else its place among the nodes) becomes its parent link.
// A parent's pivot places only its own mesh, not its children. Tracks: position, rotation
// (angle-axis keys, each turning on from the one before in the parent's axes, the short way,
// and turned through about the key's axis between keys), scale, camera field of view (as the
// zoom of LensZoom's rule) and roll, light colour and spot falloff (the hotspot is checked and
// not used); a track of one key sets the value. Keys carry the tension, continuity, bias and
// eases their flags announce (a key whose frame does not follow the one before is dropped); a
// track that repeats or loops starts again after its last key. Every other chunk is stepped
// over.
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
    uint32_t U32();
    float F32();
    // A file point, y and z exchanged.
    vec3_c Point();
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
  ~load3ds_c();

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

  // True when the mesh had points and faces and joined the scene; with in_own_space its points
  // are carried into the mesh's own space by the inverse of its local matrix.
  bool ReadMesh(const char *object_name, reader_c data, bool in_own_space);
  void ReadPoints(reader_c data);
  void ReadFaces(reader_c data);
  void ReadMaterialGroup(reader_c data);
  // One 32-bit mask per face; a chunk shorter than that is "Unexpected end of file!".
  void ReadSmoothingGroups(reader_c data);
  void ReadTextureCoordinates(reader_c data);
  void ReadLight(const char *object_name, reader_c data);
  static void ReadSpot(light_c &light, reader_c data);
  void ReadCamera(const char *object_name, reader_c data);

  // The keyframer part, in load3ds_keyframer.cpp.
  struct track_key_c; // one key as read, before it goes into an envelope
  // What the editor part made of one named object, for the nodes that name it.
  struct editor_item_c {
    object_c *mesh = nullptr;
    reader_c mesh_chunk; // the mesh's chunk, to build copies from
    camera_c *camera = nullptr;
    light_c *light = nullptr;
    vec3_c target;       // of a camera or a spot
    bool placed = false; // a node has placed the mesh
  };
  // A node of the keyframer: its number, its parent's (-1 for none), the placement it drives
  // and the item its children hang from (null for a camera, which cannot be a parent).
  struct node_c {
    int32_t number;
    int32_t parent;
    track_c *placement;
    transformation_c *item;
    vec3_c pivot;
    envelope_c *position = nullptr; // its position track, when it has more than one key
  };
  // The names of the object nodes, so that the meshes they place are read in their own space.
  void FindObjectNodes(reader_c keyframer);
  void ReadKeyframer(reader_c keyframer);
  void ReadNode(uint16_t kind, reader_c node);
  // The object an object node places: the mesh of the name (a copy under the instance name
  // once a node has placed it) or a null object.
  object_c *NodeObject(const char *name, const char *instance, const vec3_c &pivot);
  // A null object named after the camera or spot it aims, at the editor's target point.
  object_c *TargetObject(const char *name, const vec3_c &point, track_c &aimed);
  // Reads a track of value_count floats a key into keys; returns the track flags.
  uint16_t ReadTrack(reader_c data, int32_t value_count, std::vector<track_key_c> &keys);
  // The keys as an envelope of the clock writing channel_count floats at output, each key's
  // values changed by convert; one key sets the output. Null unless an envelope was made.
  envelope_c *Envelope(const std::vector<track_key_c> &keys, uint16_t flags, float *output,
                       int32_t channel_count, void (*convert)(const float *, float *));
  static void FillEnvelope(envelope_c &envelope, const std::vector<track_key_c> &keys,
                           uint16_t flags, void (*convert)(const float *, float *));
  void RotationTrack(const std::vector<track_key_c> &keys, uint16_t flags, float *angles);
  void FovTrack(const std::vector<track_key_c> &keys, uint16_t flags, float &zoom);
  void LinkNodes();
  editor_item_c &EditorItem(const char *name) { return editor_items[FoldedName(name)]; }
  void AddFlare(light_c &light, float intensity);

  // Building a mesh, in load3ds_mesh.cpp: "Point does not exist!" for a corner past the points,
  // the normals, the faces grouped by material (those without one get "Default"), the split of
  // the points and the elements. Without smoothing groups a point's normal is the mean of the
  // normals of all faces at it; with them, a corner's normal is the mean over the faces at its
  // point whose masks share a bit with its face's (a face of mask 0 keeps its own normal), and
  // corners of one point and material share a mesh point only when their normals agree.
  void BuildMesh(mesh_c &mesh);
  void ComputeNormals();
  void ComputeCornerNormals();
  void GroupFaces();
  int32_t NumberPoints();
  // A new mesh point with the normal, ahead of the split points of the same file point.
  int32_t AddPoint(const vec3_c &normal, int32_t next);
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
  std::vector<uint32_t> smoothing;     // smoothing-group mask of each face; empty for none
  std::vector<vec3_c> normals;         // per file point, without smoothing groups
  std::vector<vec3_c> face_normals;
  std::vector<vec3_c> corner_normals;  // per corner of each face, with smoothing groups
  std::vector<int32_t> faces_at;       // the faces at each file point, point after point
  std::vector<int32_t> faces_at_first; // where each point's faces start in faces_at
  std::vector<vec3_c> point_normals;   // per mesh point
  std::vector<int32_t> next_split;     // per mesh point: the next one of its file point, or -1
  std::vector<int32_t> grouped;        // face indices, grouped by material in list order
  std::vector<int32_t> corner_points;  // the mesh point of each corner of each face
  std::vector<int32_t> owner;          // per file point: the material that numbered it last
  std::vector<int32_t> number;         // and the number it got

  // The keyframer part: the editor's items by folded name, the folded names of the object
  // nodes, the nodes in file order and the clock of their tracks.
  std::unordered_map<std::string, editor_item_c> editor_items;
  std::unordered_set<std::string> node_names;
  std::vector<node_c> nodes;
  std::unique_ptr<frame_clock_c> clock;
  int32_t last_key_frame = 0;
};
