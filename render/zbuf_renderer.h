#pragma once

#include <cstdint>
#include <memory>

#include "render/depth_sort.h"
#include "scene/mesh.h"
#include "scene/renderer.h"

class sprite_c;

// A renderer that collects the visible meshes and sprites of a pass in two fixed tables, sorts
// them by depth and sets the near and far planes around them. Flush draws the opaque elements
// of the meshes near to far, then the transparent ones (and every element of a dissolving mesh)
// far to near, then the sprites far to near. The tables hold at most DEPTH_BUCKETS entries
// each, and a frame allocates nothing.
class zbuf_renderer_c : public renderer_c {
public:
  // Allocates the tables; failure is the fatal error "Out of memory!".
  zbuf_renderer_c();

  void Flush() override;
  void AddVisibleMesh(mesh_c *mesh) override;
  void AddVisibleSprite(sprite_c *sprite) override;

  // Sets projection, fog and smoothing for the items of a pass between the two planes.
  virtual void BeginScene(float near_plane, float far_plane) = 0;
  // The state of one mesh for the elements drawn after it.
  virtual void BeginObject(mesh_c *mesh) = 0;
  // A batch of a wire mesh: all its lines.
  virtual void DrawLines(const mesh_c::line_c *, int32_t, const material_c &) {}
  // A batch of a triangle mesh: one of its lists, count at least 1.
  virtual void DrawTriangles(mesh_c::triangle_c *const *triangles, int32_t count,
                             const material_c &material) = 0;
  // The state of the sprite pass, then each sprite (or lens flare).
  virtual void BeginSprites() = 0;
  virtual void DrawSprite(sprite_c *sprite) = 0;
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
  void QueueMesh(mesh_c *mesh, float dmin, float dmax);
  void QueueSprite(sprite_c *sprite, float depth);
  // The queued entries in drawing order: meshes near to far, sprites far to near.
  mesh_c *const *SortMeshes();
  sprite_c *const *SortSprites();

private:
  void ResetDepths();
  // Widens the depth extremes by an entry's near and far depth and its sort key.
  void WidenDepths(float nearest, float farthest, float key);
  // The mesh passes: opaque elements near to far, then the deferred meshes far to near.
  void DrawMeshes(mesh_c *const *sorted);
  // Draws the element's triangles (back list first when back_first) or lines.
  void DrawElement(mesh_c::element_c *element, bool back_first);
  void DrawSprites(sprite_c *const *sorted);

  std::unique_ptr<mesh_c *[]> visible_meshes;
  std::unique_ptr<float[]> mesh_keys; // the largest depth of each mesh's box
  int32_t mesh_count = 0;
  std::unique_ptr<sprite_c *[]> visible_sprites;
  std::unique_ptr<float[]> sprite_keys;
  int32_t sprite_count = 0;
  float nearest_depth, farthest_depth; // over everything queued this pass
  float key_min, key_max;              // over all keys queued this pass

  // Scratch space of the sort and the passes.
  std::unique_ptr<mesh_c *[]> sorted_meshes;
  std::unique_ptr<mesh_c *[]> transparent_stack;
  std::unique_ptr<sprite_c *[]> sorted_sprites;
  std::unique_ptr<int32_t[]> bucket_starts;
};
