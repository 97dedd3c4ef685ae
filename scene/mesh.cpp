/*
 * Builds a mesh's points and bounding box, morphs it toward a target, and runs the per-frame draw.
 * Draw calls its steps in a fixed order. It applies the morph, skips a hidden or fully dissolved
 * mesh, and builds the clip and view matrices. It then classifies the box, moves the eye into
 * object space, culls every element under a fresh pass number, moves the lights into object space,
 * lights the elements and queues the mesh with the renderer. Culling must come before lighting,
 * because smoothed elements light only the points that Cull stamped with that pass.
 */
#include "scene/mesh.h"

#include <algorithm>
#include <ostream>

#include "base/error.h"
#include "scene/camera.h"
#include "scene/light.h"
#include "scene/renderer.h"
#include "scene/scene.h"

namespace {

const char *module = "K7R";
constexpr float MAX_COORDINATE = 3.4028235e38f;

// The number of mesh draws so far. Each draw stamps the points of its visible triangles with
// its own number, so smooth lighting finds them without clearing any per-point state.
int32_t draw_pass = 0;

} // namespace

mesh_c::mesh_c(const char *mesh_name) : object_c(mesh_name) {
  // This assignment replaces the flags instead of adding to them, so every class-specific and
  // shadow bit starts clear.
  item_flags = ITEM_VISIBLE | ITEM_LIT | ITEM_FOG;
}

mesh_c::~mesh_c() {
  // Elements point into the points: they go first.
  elements.DeleteAll();
}

void mesh_c::AllocatePoints(int32_t n) {
  // The context lives across the new below, so an allocation failure is reported under this mesh's
  // name.
  error_c context(module, GetName(), true);
  // The old array is freed here, so elements already set up over it must be set up again. An n of
  // zero or less leaves no array at all.
  points.reset();
  point_count = 0;
  if (n <= 0)
    return;
  points.reset(new point_c[n]);
  point_count = n;
}

void mesh_c::Finish() {
  for (element_c *element = elements.Head(); element; element = element->Next())
    if (!element->material.HasFlag(material_c::MATERIAL_SMOOTHING))
      element->Orient();
  ComputeBoundingBox();
}

void mesh_c::ComputeBoundingBox() {
  if (point_count == 0) {
    Set(vec3_c(), vec3_c());
    return;
  }
  // The bounds start at the opposite extremes, so the first point replaces both. For example, a
  // single point (1, 2, 3) gives low = high = (1, 2, 3).
  vec3_c low(MAX_COORDINATE, MAX_COORDINATE, MAX_COORDINATE);
  vec3_c high(-MAX_COORDINATE, -MAX_COORDINATE, -MAX_COORDINATE);
  for (int32_t i = 0; i < point_count; i++) {
    const vec3_c &p = points[i].position;
    low.Set(p.x < low.x ? p.x : low.x, p.y < low.y ? p.y : low.y, p.z < low.z ? p.z : low.z);
    high.Set(p.x > high.x ? p.x : high.x, p.y > high.y ? p.y : high.y, p.z > high.z ? p.z : high.z);
  }
  Set(low, high);
}

void mesh_c::SetMorphTarget(object_c *target_object) {
  mesh_c *target_mesh = dynamic_cast<mesh_c *>(target_object);
  if (!target_mesh || target_mesh->point_count != point_count)
    FatalError(module, GetName(), "Inconsistent metamorph target!");
  morph_base.reset();
  if (point_count > 0) {
    error_c context(module, GetName(), true);
    // The base is a snapshot taken now. ApplyMorph always blends from it, never from points that
    // are already morphed, so repeated morphs do not pile up.
    morph_base.reset(new point_c[point_count]);
    std::copy(points.get(), points.get() + point_count, morph_base.get());
  }
  // Resetting to 0 matches the points, which equal the base, so the next draw with a non-zero
  // amount recomputes them.
  applied_morph = 0.0f;
  morph_target = target_mesh;
}

void mesh_c::ApplyMorph() {
  // The test is exact, so any change in the amount redoes every point.
  if (morph_amount == applied_morph)
    return;
  const float a = morph_amount;
  const point_c *target_points = morph_target->points.get();
  for (int32_t i = 0; i < point_count; i++) {
    vec3_c &p = points[i].position;
    const vec3_c &from = morph_base[i].position;
    const vec3_c &to = target_points[i].position;
    // This is linear blending per coordinate. With a = 0.25, from.x = 0 and to.x = 8, the result
    // is 2.
    p.Set((1.0f - a) * from.x + a * to.x, (1.0f - a) * from.y + a * to.y,
          (1.0f - a) * from.z + a * to.z);
  }
  // Normals and the box follow the new points only while the mesh is visible.
  if (item_flags & ITEM_VISIBLE) {
    for (element_c *element = elements.Head(); element; element = element->Next())
      element->ComputeNormals();
    ComputeBoundingBox();
  }
  applied_morph = a;
}

void mesh_c::Draw(renderer_c *renderer, scene_c *scene, camera_c *camera, int32_t incoming) {
  if (morph_target)
    ApplyMorph();
  if (!(item_flags & ITEM_VISIBLE) || dissolve >= 1.0f)
    return;
  world_matrix.Multiply(camera->view_projection, object_to_clip);
  world_rotation.Multiply(camera->view_rotation, object_to_view);

  Transform(object_to_clip);
  // A result of 0 ends the draw before any culling, lighting or queueing.
  clip_flags = Classify(incoming, renderer->near_clip, renderer->far_clip);
  if (clip_flags == 0)
    return;

  mat34_c to_object;
  // The inverse world matrix carries the eye into object space, so culling and lighting can use
  // the stored points unchanged.
  world_matrix.Invert(to_object);
  camera->SetEyePosition(to_object);

  // Each draw gets a new number, so stamps left by earlier draws never match and no per-point
  // reset is needed.
  const int32_t pass = ++draw_pass;
  int32_t visible = 0;
  for (element_c *element = elements.Head(); element; element = element->Next())
    visible += element->Cull(camera, pass);
  // A mesh with no visible primitives is neither lit nor queued.
  if (visible == 0)
    return;

  if ((item_flags & ITEM_LIT) && scene) {
    mat34_c to_object_rotation;
    // The lights get the inverse rotation as well as the full inverse, which moves their
    // directions without translating them.
    world_rotation.Invert(to_object_rotation);
    for (light_c *light = scene->lights.Head(); light; light = light->Next())
      light->ToObjectSpace(to_object, to_object_rotation);
    for (element_c *element = elements.Head(); element; element = element->Next())
      element->Light(scene, camera, pass, dissolve);
  }
  renderer->AddVisibleMesh(this);
}

int32_t mesh_c::CountFaces() {
  int32_t faces = 0;
  for (element_c *element = elements.Head(); element; element = element->Next())
    faces += element->CountPrimitives();
  return faces;
}

void mesh_c::Dump(std::ostream &out) {
  out << "MESH \"" << GetName() << "\"\n";
  object_c::Dump(out);
  boundbox_c::Dump(out);
  out << "Points: " << CountPoints() << "\nFaces: " << CountFaces()
      << "\nMaterials: " << CountMaterials() << '\n';
  for (element_c *element = elements.Head(); element; element = element->Next()) {
    out << '\n';
    element->Dump(out);
  }
}
