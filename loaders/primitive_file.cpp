// Primitive files: the "RTOBJECT" command file that describes one ray-traced primitive with its
// material and texture mapping.

#include "loaders/primitive_file.h"

#include <cstring>
#include <new>

#include "base/error.h"
#include "files/fshell.h"
#include "scene/renderer.h"
#include "script/script.h"

namespace {

// What a primitive file describes, gathered line by line; the primitive itself is made at the
// end, when its material and mapping are complete.
class rt_file_c {
public:
  explicit rt_file_c(renderer_c *owner) : renderer(owner) {
    mapping.size.Set(1.0f, 1.0f, 1.0f);
    mapping.width_wrap = 1.0f;
    mapping.height_wrap = 1.0f;
    mapping.flags = texture_mapping_c::MAPPING_PLANAR | texture_mapping_c::MAPPING_AXIS_Y;
  }

  void Read(script_c &script, const char *path);
  rt_object_c *Make(const char *path) const;

private:
  enum shape_t { SHAPE_NONE, SHAPE_PLANE, SHAPE_DOUBLE_PLANE, SHAPE_SPHERE, SHAPE_CYLINDER };

  void ReadPlane(const script_c &script, shape_t plane_shape);
  void ReadSphere(const script_c &script);
  void ReadCylinder(const script_c &script);
  void ReadColorMap(const script_c &script);
  void ReadMapping(const script_c &script, const char *path);

  renderer_c *renderer;
  material_c material;
  texture_mapping_c mapping;
  bool has_color_map = false;
  shape_t shape = SHAPE_NONE;
  vec3_c vector; // the plane's normal, or the centre
  float number = 0.0f, number2 = 0.0f;
};

vec3_c ReadVector(const script_c &script, const char *name, const char *alias, float x, float y,
                  float z) {
  const float def[3] = {x, y, z};
  float v[3];
  script.GetVector(name, alias, v, def);
  return vec3_c(v[0], v[1], v[2]);
}

void rt_file_c::Read(script_c &script, const char *path) {
  while (const char *command = script.NextCommand()) {
    // A second primitive and every colour map after the first are skipped unread, arguments
    // and all.
    if (EqualsNoCase(command, "Plane")) {
      if (shape == SHAPE_NONE)
        ReadPlane(script, SHAPE_PLANE);
    } else if (EqualsNoCase(command, "DoublePlane")) {
      if (shape == SHAPE_NONE)
        ReadPlane(script, SHAPE_DOUBLE_PLANE);
    } else if (EqualsNoCase(command, "Sphere")) {
      if (shape == SHAPE_NONE)
        ReadSphere(script);
    } else if (EqualsNoCase(command, "Cylinder")) {
      if (shape == SHAPE_NONE)
        ReadCylinder(script);
    } else if (EqualsNoCase(command, "ColorMap")) {
      if (!has_color_map)
        ReadColorMap(script);
    } else if (EqualsNoCase(command, "Mapping")) {
      ReadMapping(script, path);
    } else if (EqualsNoCase(command, "Additive")) {
      if (script.GetInt(1) != 0)
        material.flags |= material_c::MATERIAL_ADDITIVE;
      else
        material.flags &= ~material_c::MATERIAL_ADDITIVE;
    } else if (EqualsNoCase(command, "Transparency")) {
      material.transparency = script.GetFloat(1);
    } else {
      FatalError("K7R", path, "Unknown command!");
    }
  }
}

void rt_file_c::ReadPlane(const script_c &script, shape_t plane_shape) {
  const float a = script.GetFloat("A"), b = script.GetFloat("B"), c = script.GetFloat("C");
  number = script.GetFloat("D");
  vector = ReadVector(script, "NORMAL", "N", a, b, c);
  shape = plane_shape;
}

void rt_file_c::ReadSphere(const script_c &script) {
  number = script.GetFloat("RADIUS", "R");
  vector = ReadVector(script, "CENTER", "C", 0.0f, 0.0f, 0.0f);
  shape = SHAPE_SPHERE;
}

void rt_file_c::ReadCylinder(const script_c &script) {
  number = script.GetFloat("RADIUS", "R");
  number2 = script.GetFloat("RADIUS2", "R2", number);
  vector = ReadVector(script, "CENTER", "C", 0.0f, 0.0f, 0.0f);
  shape = SHAPE_CYLINDER;
}

void rt_file_c::ReadColorMap(const script_c &script) {
  const char *image_name = script.GetString(1);
  const bool high_quality = script.GetInt("HIGH_QUALITY", "HQ", 0) != 0;
  const bool filtering = script.GetInt("FILTERING", "FILT", 1) != 0;
  const bool mipmapping = script.GetInt("MIPMAPPING", "MIP", 1) != 0;
  material.color_map.reset(new (std::nothrow) image_map_c(renderer, image_name, nullptr, false,
                                                          mipmapping, filtering, high_quality));
  has_color_map = true;
}

void rt_file_c::ReadMapping(const script_c &script, const char *path) {
  const char *type_word = script.GetString(1);
  int32_t type;
  if (EqualsNoCase(type_word, "PLANAR"))
    type = texture_mapping_c::MAPPING_PLANAR;
  else if (EqualsNoCase(type_word, "CYLINDRICAL"))
    type = texture_mapping_c::MAPPING_CYLINDRICAL;
  else if (EqualsNoCase(type_word, "SPHERICAL"))
    type = texture_mapping_c::MAPPING_SPHERICAL;
  else if (EqualsNoCase(type_word, "CUBIC"))
    type = texture_mapping_c::MAPPING_CUBIC;
  else
    FatalError("K7R", path, "Invalid mapping type!");

  const char *axis_word = script.GetString("AXIS", "Y");
  int32_t axis;
  if (EqualsNoCase(axis_word, "X"))
    axis = texture_mapping_c::MAPPING_AXIS_X;
  else if (EqualsNoCase(axis_word, "Y"))
    axis = texture_mapping_c::MAPPING_AXIS_Y;
  else if (EqualsNoCase(axis_word, "Z"))
    axis = texture_mapping_c::MAPPING_AXIS_Z;
  else
    FatalError("K7R", path, "Invalid axis!");

  mapping.size = ReadVector(script, "SIZE", "S", 1.0f, 1.0f, 1.0f);
  mapping.center = ReadVector(script, "CENTER", "C", 0.0f, 0.0f, 0.0f);
  mapping.width_wrap = script.GetFloat("WIDTH_WRAP", "WWRAP", 1.0f);
  mapping.height_wrap = script.GetFloat("HEIGHT_WRAP", "HWRAP", 1.0f);
  mapping.flags = type | axis;
}

rt_object_c *rt_file_c::Make(const char *path) const {
  switch (shape) {
  case SHAPE_PLANE:
    return new plane_c(vector, number, path, material, mapping);
  case SHAPE_DOUBLE_PLANE:
    return new double_plane_c(vector, number, path, material, mapping);
  case SHAPE_SPHERE:
    return new sphere_c(vector, number, path, material, mapping);
  case SHAPE_CYLINDER:
    return new cylinder_c(vector, number, number2, path, material, mapping);
  case SHAPE_NONE:
    break;
  }
  FatalError("K7R", path, "No object in file!");
}

} // namespace

rt_object_c *LoadRtObject(const char *file_name, renderer_c *renderer) {
  const ifsfile_c file(file_name);
  const char *path = file.GetPath();
  if (!IsRtObjectFile(file))
    FatalError("K7R", path, "Unknown file format!");
  script_c script(file);
  script.NextCommand(); // "RTOBJECT"
  rt_file_c contents(renderer);
  contents.Read(script, path);
  return contents.Make(path);
}

bool IsRtObjectFile(const ifsfile_c &file) {
  script_c script(file);
  const char *header = script.NextCommand();
  return header && std::strcmp(header, "RTOBJECT") == 0;
}
