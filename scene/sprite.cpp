#include "scene/sprite.h"

#include <cstring>
#include <new>
#include <ostream>
#include <string>

#include "base/error.h"
#include "scene/camera.h"
#include "scene/renderer.h"

sprite_c::sprite_c(const char *sprite_name) : object_c(sprite_name) {
  item_flags = ITEM_VISIBLE;
  boundrect_c::Set(vec3_c(-1.0f, -1.0f, 0.0f), vec3_c(1.0f, 1.0f, 0.0f));
}

void sprite_c::Update(transformation_c *enclosing) {
  transformation_c *effective_parent = parent ? parent : enclosing;
  world_rotation.SetRotation(heading, pitch, bank);
  mat34_c scaling;
  world_matrix.SetProduct(scaling.SetScale(scale), world_rotation);
  world_position = position;
  if (effective_parent)
    world_position.Add(effective_parent->world_position);
}

void sprite_c::Draw(renderer_c *renderer, scene_c *, camera_c *camera, int32_t incoming) {
  if (!(item_flags & ITEM_VISIBLE) || dissolve >= 1.0f)
    return;
  // The sprite's own rotation and scale apply in the camera's frame, so an unrotated sprite lies
  // parallel to the screen wherever it is.
  mat34_c step;
  camera_facing.SetProduct(world_matrix, camera->camera_rotation)
      .Multiply(step.SetTranslation(world_position))
      .Multiply(camera->view_projection);
  boundrect_c::Transform(camera_facing);
  clip_flags = Classify(incoming, renderer->near_clip, renderer->far_clip);
  if (clip_flags != 0)
    renderer->AddVisibleSprite(this);
}

void sprite_c::Dump(std::ostream &out) {
  out << "SPRITE \"" << GetName() << "\"\n";
  if (item_flags & SPRITE_ADDITIVE)
    out << "Additive\n";
  if (item_flags & ITEM_FOG)
    out << "Affected By Fog\n";
  object_c::Dump(out);
  if (dissolve != 0.0f)
    out << "Dissolve: " << dissolve << '\n';
}
