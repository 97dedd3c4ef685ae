#pragma once

#include <cstdint>
#include <memory>

#include "render/depth_sort.h"
#include "scene/renderer.h"

// A renderer that collects the visible meshes and sprites of a pass in two fixed tables, sorts
// them by depth and sets the near and far planes around them: meshes are drawn near to far,
// sprites far to near. The tables hold at most DEPTH_BUCKETS entries each, and a frame allocates
// nothing.
class zbuf_renderer_c : public renderer_c {
public:
  // Allocates the tables; failure is the fatal error "Out of memory!".
  zbuf_renderer_c();

  void Flush() override;
  void AddVisibleMesh(object_c *object) override;
  void AddVisibleSprite(object_c *sprite) override;

  // Sets projection, fog and smoothing for the items of a pass between the two planes.
  virtual void BeginScene(float near_plane, float far_plane) = 0;
  // Debug outlines: the state for them, a sprite's rectangle (corners 0, 1, 3, 2) and a mesh's
  // box (twelve edges), each through the transform in the colour.
  virtual void BeginBoxes() {}
  virtual void DrawRectBox(const vec3_c *, const mat34_c &, const vec3_c &) {}
  virtual void DrawBox(const vec3_c *, const mat34_c &, const vec3_c &) {}

  int32_t GetMeshCount() const { return mesh_count; }
  int32_t GetSpriteCount() const { return sprite_count; }
  float GetNearestDepth() const { return nearest_depth; }
  float GetFarthestDepth() const { return farthest_depth; }

protected:
  // Queue an entry whose depth extends from dmin to dmax (sprites: one depth); the name is the
  // item of the error when the table is full.
  void QueueMesh(object_c *object, const char *name, float dmin, float dmax);
  void QueueSprite(object_c *sprite, const char *name, float depth);
  // The queued entries in drawing order: meshes near to far, sprites far to near.
  object_c *const *SortMeshes();
  object_c *const *SortSprites();

private:
  void ResetDepths();
  // Widens the depth extremes by an entry's near and far depth and its sort key.
  void WidenDepths(float nearest, float farthest, float key);

  std::unique_ptr<object_c *[]> visible_meshes;
  std::unique_ptr<float[]> mesh_keys; // the largest depth of each mesh's box
  int32_t mesh_count = 0;
  std::unique_ptr<object_c *[]> visible_sprites;
  std::unique_ptr<float[]> sprite_keys;
  int32_t sprite_count = 0;
  float nearest_depth, farthest_depth; // over everything queued this pass
  float key_min, key_max;              // over all keys queued this pass

  // Scratch space of the sort and the passes.
  std::unique_ptr<object_c *[]> sorted_meshes;
  std::unique_ptr<object_c *[]> transparent_stack;
  std::unique_ptr<object_c *[]> sorted_sprites;
  std::unique_ptr<int32_t[]> bucket_starts;
};
