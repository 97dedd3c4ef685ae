#include "render/zbuf_renderer.h"

#include <new>

#include "base/error.h"
#include "scene/camera.h"
#include "scene/object.h"
#include "scene/vecmath.h"

namespace {

constexpr float MAX_DEPTH = 3.4028235e38f;

template <class T> std::unique_ptr<T[]> NewTable() {
  T *table = new (std::nothrow) T[DEPTH_BUCKETS];
  if (!table)
    FatalError("K7R", nullptr, "Out of memory!");
  return std::unique_ptr<T[]>(table);
}

} // namespace

zbuf_renderer_c::zbuf_renderer_c()
    : visible_meshes(NewTable<object_c *>()), mesh_keys(NewTable<float>()),
      visible_sprites(NewTable<object_c *>()), sprite_keys(NewTable<float>()),
      sorted_meshes(NewTable<object_c *>()), transparent_stack(NewTable<object_c *>()),
      sorted_sprites(NewTable<object_c *>()), bucket_starts(NewTable<int32_t>()) {
  ResetDepths();
}

void zbuf_renderer_c::ResetDepths() {
  nearest_depth = key_min = MAX_DEPTH;
  farthest_depth = key_max = -MAX_DEPTH;
}

void zbuf_renderer_c::WidenDepths(float nearest, float farthest, float key) {
  if (nearest < nearest_depth)
    nearest_depth = nearest;
  if (farthest > farthest_depth)
    farthest_depth = farthest;
  if (key < key_min)
    key_min = key;
  if (key > key_max)
    key_max = key;
}

void zbuf_renderer_c::QueueMesh(object_c *object, const char *name, float dmin, float dmax) {
  if (mesh_count >= DEPTH_BUCKETS)
    FatalError("K7R", name, "Out of visible mesh table!");
  WidenDepths(dmin, dmax, dmax);
  visible_meshes[mesh_count] = object;
  mesh_keys[mesh_count] = dmax;
  mesh_count++;
}

void zbuf_renderer_c::QueueSprite(object_c *sprite, const char *name, float depth) {
  if (sprite_count >= DEPTH_BUCKETS)
    FatalError("K7R", name, "Out of visible sprite table!");
  WidenDepths(depth, depth, depth);
  visible_sprites[sprite_count] = sprite;
  sprite_keys[sprite_count] = depth;
  sprite_count++;
}

void zbuf_renderer_c::AddVisibleMesh(object_c *object) {
  // The depths of the object's box corners in this frame's camera space: the z of the box
  // carried by world matrix x view-projection.
  mat34_c to_clip;
  object->world_matrix.Multiply(current_camera->view_projection, to_clip);
  const vec3_c &low = object->GetMinCorner();
  const vec3_c &high = object->GetMaxCorner();
  float dmin = MAX_DEPTH, dmax = -MAX_DEPTH;
  for (int corner = 0; corner < 8; corner++) {
    vec3_c point((corner & 1) ? high.x : low.x, (corner & 2) ? high.y : low.y,
                 (corner & 4) ? high.z : low.z);
    float depth = point.Transform(to_clip).z;
    if (depth < dmin)
      dmin = depth;
    if (depth > dmax)
      dmax = depth;
  }
  QueueMesh(object, object->GetName(), dmin, dmax);
}

void zbuf_renderer_c::AddVisibleSprite(object_c *sprite) {
  // A sprite faces the camera: its whole rectangle lies at the depth of its world position.
  vec3_c centre(sprite->world_position);
  QueueSprite(sprite, sprite->GetName(), centre.Transform(current_camera->view_projection).z);
}

object_c *const *zbuf_renderer_c::SortMeshes() {
  DepthSort(visible_meshes.get(), mesh_keys.get(), mesh_count, key_min, key_max, false,
            sorted_meshes.get(), bucket_starts.get());
  return sorted_meshes.get();
}

object_c *const *zbuf_renderer_c::SortSprites() {
  DepthSort(visible_sprites.get(), sprite_keys.get(), sprite_count, key_min, key_max, true,
            sorted_sprites.get(), bucket_starts.get());
  return sorted_sprites.get();
}

void zbuf_renderer_c::Flush() {
  if (mesh_count > 0 || sprite_count > 0) {
    // The planes follow the queued geometry, keeping depth precision where it is.
    float near_plane = nearest_depth * 0.009f;
    float far_plane = farthest_depth * 1.001f;
    if (near_plane < near_clip)
      near_plane = near_clip;
    if (far_clip != 0.0f && far_plane > far_clip)
      far_plane = far_clip;
    BeginScene(near_plane, far_plane);
    // The mesh and sprite passes draw the sorted entries.
    if (mesh_count > 0) {
      SortMeshes();
      mesh_count = 0;
    }
    if (sprite_count > 0) {
      SortSprites();
      sprite_count = 0;
    }
  }
  ResetDepths();
}
