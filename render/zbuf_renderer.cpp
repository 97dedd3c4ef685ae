/*
 * Collects the visible meshes and sprites of a pass in tables allocated once, widening the depth
 * extremes as entries come in. Flush derives the near and far planes from those extremes, sorts
 * with DepthSort and drives the subclass's virtual drawing calls: opaque mesh elements, then
 * deferred meshes, then sprites. Queueing past DEPTH_BUCKETS entries in a table is a fatal error.
 * Flush zeroes the counts and resets the extremes for the next pass.
 */
#include "render/zbuf_renderer.h"

#include <new>

#include "base/error.h"
#include "scene/camera.h"
#include "scene/sprite.h"
#include "scene/vecmath.h"

namespace {

// The largest finite float; the extremes start inverted at plus and minus this, so the first
// queued entry sets both sides.
constexpr float MAX_DEPTH = 3.4028235e38f;

template <class T> std::unique_ptr<T[]> NewTable() {
  // The nothrow form lets a failed allocation reach FatalError as "Out of memory!" instead of
  // throwing.
  T *table = new (std::nothrow) T[DEPTH_BUCKETS];
  if (!table)
    FatalError("K7R", nullptr, "Out of memory!");
  return std::unique_ptr<T[]>(table);
}

} // namespace

zbuf_renderer_c::zbuf_renderer_c()
    : visible_meshes(NewTable<mesh_c *>()), mesh_keys(NewTable<float>()),
      visible_sprites(NewTable<sprite_c *>()), sprite_keys(NewTable<float>()),
      sorted_meshes(NewTable<mesh_c *>()), transparent_stack(NewTable<mesh_c *>()),
      sorted_sprites(NewTable<sprite_c *>()), bucket_starts(NewTable<int32_t>()) {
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

void zbuf_renderer_c::QueueMesh(mesh_c *mesh, float dmin, float dmax) {
  if (mesh_count >= DEPTH_BUCKETS)
    FatalError("K7R", mesh->GetName(), "Out of visible mesh table!");
  // A mesh is keyed by its farthest box depth, while its nearest depth feeds the near plane.
  WidenDepths(dmin, dmax, dmax);
  visible_meshes[mesh_count] = mesh;
  mesh_keys[mesh_count] = dmax;
  mesh_count++;
}

void zbuf_renderer_c::QueueSprite(sprite_c *sprite, float depth) {
  if (sprite_count >= DEPTH_BUCKETS)
    FatalError("K7R", sprite->GetName(), "Out of visible sprite table!");
  WidenDepths(depth, depth, depth);
  visible_sprites[sprite_count] = sprite;
  sprite_keys[sprite_count] = depth;
  sprite_count++;
}

void zbuf_renderer_c::AddVisibleMesh(mesh_c *mesh) {
  // The mesh's draw carried its box corners into this frame's camera space, where z is the
  // depth.
  float dmin = MAX_DEPTH, dmax = -MAX_DEPTH;
  // With corners from z 3 to z 7 the mesh spans 3 to 7 and sorts by 7.
  for (const vec3_c &corner : mesh->transformed) {
    if (corner.z < dmin)
      dmin = corner.z;
    if (corner.z > dmax)
      dmax = corner.z;
  }
  QueueMesh(mesh, dmin, dmax);
}

void zbuf_renderer_c::AddVisibleSprite(sprite_c *sprite) {
  // A sprite faces the camera: its whole rectangle lies at the depth of its centre, which its
  // draw carried into this frame's camera space.
  QueueSprite(sprite, sprite->camera_facing.GetTranslation().z);
}

mesh_c *const *zbuf_renderer_c::SortMeshes() {
  // The key range covers meshes and sprites together; the flag picks the direction, and
  // bucket_starts is shared, so the two sorts must run one after the other.
  DepthSort(visible_meshes.get(), mesh_keys.get(), mesh_count, key_min, key_max, false,
            sorted_meshes.get(), bucket_starts.get());
  return sorted_meshes.get();
}

sprite_c *const *zbuf_renderer_c::SortSprites() {
  DepthSort(visible_sprites.get(), sprite_keys.get(), sprite_count, key_min, key_max, true,
            sorted_sprites.get(), bucket_starts.get());
  return sorted_sprites.get();
}

void zbuf_renderer_c::DrawElement(mesh_c::element_c *element, bool back_first) {
  if (mesh_c::tri_mesh_c *tri = element->AsTriMesh()) {
    // In the transparent pass the back list goes first so front faces blend over back ones; the
    // opaque pass draws it after the front list.
    if (back_first && tri->back_count != 0)
      DrawTriangles(tri->back.get(), tri->back_count, tri->material);
    if (tri->front_count != 0)
      DrawTriangles(tri->front.get(), tri->front_count, tri->material);
    if (!back_first && tri->back_count != 0)
      DrawTriangles(tri->back.get(), tri->back_count, tri->material);
  } else if (mesh_c::wire_mesh_c *wire = element->AsWireMesh()) {
    DrawLines(wire->lines.get(), wire->line_count, wire->material);
  }
}

void zbuf_renderer_c::DrawMeshes(mesh_c *const *sorted) {
  // Opaque pass, near to far. A dissolving mesh, or one with a transparent element, is deferred
  // to the transparent pass; BeginObject comes only before a mesh's first drawn element.
  int32_t deferred = 0;
  for (int32_t i = 0; i < mesh_count; i++) {
    mesh_c *mesh = sorted[i];
    // A dissolving mesh skips the opaque pass entirely and has every element drawn later.
    if (mesh->dissolve != 0.0f) {
      transparent_stack[deferred++] = mesh;
      continue;
    }
    bool begun = false, transparent = false;
    for (mesh_c::element_c *element = mesh->elements.Head(); element; element = element->Next()) {
      if (element->material.IsTransparent()) {
        transparent = true;
        continue;
      }
      if (!begun) {
        BeginObject(mesh);
        begun = true;
      }
      DrawElement(element, false);
    }
    // A mesh with both kinds has its opaque elements drawn now and its transparent ones later,
    // with a second BeginObject; deferred never exceeds mesh_count, so the stack fits.
    if (transparent)
      transparent_stack[deferred++] = mesh;
  }
  // Transparent pass: the stack pops far to near; back faces go before front faces.
  while (deferred > 0) {
    // Popping reverses the near-to-far order, so the farthest deferred mesh is blended first.
    mesh_c *mesh = transparent_stack[--deferred];
    BeginObject(mesh);
    bool every_element = mesh->dissolve != 0.0f;
    for (mesh_c::element_c *element = mesh->elements.Head(); element; element = element->Next())
      if (every_element || element->material.IsTransparent())
        DrawElement(element, true);
  }
  if (debug_flags & DEBUG_BOXES) {
    BeginBoxes();
    const vec3_c grey(0.75f, 0.75f, 0.75f);
    for (int32_t i = 0; i < mesh_count; i++)
      DrawBox(sorted[i]->corners, sorted[i]->object_to_clip, grey);
  }
}

void zbuf_renderer_c::DrawSprites(sprite_c *const *sorted) {
  BeginSprites();
  for (int32_t i = 0; i < sprite_count; i++)
    DrawSprite(sorted[i]);
  if (debug_flags & DEBUG_BOXES) {
    BeginBoxes();
    const vec3_c yellow(0.75f, 0.75f, 0.0f);
    for (int32_t i = 0; i < sprite_count; i++)
      DrawRectBox(sorted[i]->corners, sorted[i]->camera_facing, yellow);
  }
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
    if (mesh_count > 0) {
      DrawMeshes(SortMeshes());
      // The count is zeroed only after drawing, since DrawMeshes loops over mesh_count.
      mesh_count = 0;
    }
    if (sprite_count > 0) {
      DrawSprites(SortSprites());
      sprite_count = 0;
    }
  }
  // Runs even when nothing was queued, so every pass starts from inverted extremes.
  ResetDepths();
}
