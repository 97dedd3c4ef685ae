#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>

#include "base/lists.h"
#include "base/strings.h"
#include "scene/boundvolume.h"
#include "scene/material.h"
#include "scene/object.h"

class light_c;

// The result of the lighting equation for one sample: the diffuse-plus-ambient colour, then the
// specular colour.
struct lit_color_c {
  vec3_c diffuse;
  vec3_c specular;
};

// The drawable geometry: one array of points and a list of elements, each the triangles (or
// lines) of one material over its own contiguous range of the points, so smoothing never
// crosses elements. Normals, culling and lighting work in object space: each Draw moves only
// the eye and the lights into the mesh's space, culls and lights every element on the
// processor and hands the mesh to the renderer's visible table. Allocation failures are
// "Out of memory!" (module "K7R", the mesh's or element's name as item).
class mesh_c : public object_c, public boundbox_c {
public:
  class point_c {
  public:
    vec3_c position; // object space
    vec3_c normal;   // unit point normal
    lit_color_c lit;
    int32_t pass = 0; // the last draw pass in which a visible triangle used the point
  };

  class vertex_c {
  public:
    point_c *point = nullptr;
    float u = 0.0f, v = 0.0f;
  };

  class triangle_c {
  public:
    vec3_c normal;   // face normal
    lit_color_c lit; // used when flat shaded
    vertex_c corners[3];
  };

  class line_c {
  public:
    vec3_c normal;
    lit_color_c lit;
    vertex_c corners[2];
  };

  class tri_mesh_c;
  class wire_mesh_c;

  // The primitives of one material over the range [first point, first point + point count) of
  // the mesh's points. The element keeps its own copy of the material it is made with.
  class element_c : public dl_item_c<element_c> {
  public:
    element_c(const char *element_name, const material_c &element_material)
        : material(element_material), name(element_name) {}
    element_c(const element_c &) = delete;
    element_c &operator=(const element_c &) = delete;
    virtual ~element_c() = default;
    virtual wire_mesh_c *AsWireMesh() { return nullptr; }
    virtual tri_mesh_c *AsTriMesh() { return nullptr; }
    virtual void Orient() {}
    virtual void ComputeNormals() = 0;
    // Fills the lists of primitives to draw this pass; returns how many there are.
    virtual int32_t Cull(camera_c *camera, int32_t pass) = 0;
    // Writes the lit colours of the primitives or points drawn this pass.
    virtual void Light(scene_c *scene, camera_c *camera, int32_t pass, float dissolve) = 0;
    virtual int32_t CountPrimitives() = 0;
    // "TRI-MESH MATERIAL" or "WIRE MESH MATERIAL" with the name, the material and the counts.
    virtual void Dump(std::ostream &out);

    const char *GetName() const { return name; }

    material_c material;
    point_c *first_point = nullptr;
    int32_t point_count = 0;

  protected:
    // The heading line of the description.
    virtual const char *Kind() const = 0;

  private:
    string_c name;
  };

  class tri_mesh_c : public element_c {
  public:
    using element_c::element_c;
    tri_mesh_c *AsTriMesh() override { return this; }
    // Turns each triangle's corners, winding kept, so that its longest edge runs from corner 0
    // to corner 1: flat lighting samples the midpoint of that edge.
    void Orient() override;
    // Face normals; point normals (the sum of the adjacent faces', normalised) when the
    // material is smoothed or has a reflection map.
    void ComputeNormals() override;
    // Single-sided: the triangles facing the eye go to the front list and stamp their points
    // with the pass. Double-sided: every triangle goes to the front or the back list.
    int32_t Cull(camera_c *camera, int32_t pass) override;
    void Light(scene_c *scene, camera_c *camera, int32_t pass, float dissolve) override;
    int32_t CountPrimitives() override { return triangle_count; }
    void Dump(std::ostream &out) override;

    // Replaces the triangles by n zeroed ones and sizes both lists for them.
    void AllocateTriangles(int32_t n);

    std::unique_ptr<triangle_c[]> triangles;
    int32_t triangle_count = 0;
    std::unique_ptr<triangle_c *[]> front;
    int32_t front_count = 0;
    std::unique_ptr<triangle_c *[]> back;
    int32_t back_count = 0;

  protected:
    const char *Kind() const override { return "TRI-MESH"; }
  };

  class wire_mesh_c : public element_c {
  public:
    using element_c::element_c;
    wire_mesh_c *AsWireMesh() override { return this; }
    // Line normals from the lines' midpoints; radial point normals when smoothed.
    void ComputeNormals() override;
    // Every line is drawn.
    int32_t Cull(camera_c *, int32_t) override { return line_count; }
    void Light(scene_c *scene, camera_c *camera, int32_t pass, float dissolve) override;
    int32_t CountPrimitives() override { return line_count; }
    void Dump(std::ostream &out) override;

    // Replaces the lines by n zeroed ones.
    void AllocateLines(int32_t n);

    std::unique_ptr<line_c[]> lines;
    int32_t line_count = 0;

  protected:
    const char *Kind() const override { return "WIRE MESH"; }
  };

  // Visible, lit and affected by fog.
  explicit mesh_c(const char *mesh_name);
  ~mesh_c() override;

  transformation_c *GetDependency() override { return morph_target; }
  const vec3_c &GetMinCorner() override { return boundbox_c::GetMinCorner(); }
  const vec3_c &GetMaxCorner() override { return boundbox_c::GetMaxCorner(); }
  // The target must be a mesh with as many points ("Inconsistent metamorph target!"); the
  // current points become the morph base.
  void SetMorphTarget(object_c *target_object) override;
  // Morphs, classifies the box, culls and lights every element, and queues the mesh.
  void Draw(renderer_c *renderer, scene_c *scene, camera_c *camera, int32_t clip_flags) override;
  int32_t CountPoints() override { return point_count; }
  int32_t CountFaces() override;
  int32_t CountMaterials() override { return elements.Count(); }
  void Dump(std::ostream &out) override;

  // Replaces the points by n zeroed ones.
  void AllocatePoints(int32_t n);
  // After loading: orients every element whose material is not smoothed, then sets the box.
  void Finish();
  // The box around all points; an empty box at the origin for a mesh without points.
  void ComputeBoundingBox();

  std::unique_ptr<point_c[]> points;
  int32_t point_count = 0;
  float applied_morph = 0.0f;
  std::unique_ptr<point_c[]> morph_base;
  mesh_c *morph_target = nullptr; // not owned
  dl_node_c<element_c> elements;  // owned
  mat34_c object_to_clip;         // world matrix * camera view-projection, refreshed by Draw
  mat34_c object_to_view;         // world rotation * camera view rotation, refreshed by Draw

private:
  // Moves the points toward the target by the morph amount when it changed since last time.
  void ApplyMorph();
};
