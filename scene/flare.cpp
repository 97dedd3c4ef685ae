#include "scene/flare.h"

#include <ostream>

#include "scene/camera.h"
#include "scene/renderer.h"
#include "scene/scene.h"

flare_c::flare_c(const char *flare_name) : sprite_c(flare_name) {
  SetItemFlag(SPRITE_ADDITIVE, true);
}

void flare_c::Update(transformation_c *enclosing) {
  const transformation_c *light = parent ? parent : enclosing;
  world_position = light ? light->world_position : position;
  world_matrix.SetTranslation(world_position);
}

void flare_c::Draw(renderer_c *renderer, scene_c *scene, camera_c *camera, int32_t incoming) {
  if (!(scene->item_flags & scene_c::SCENE_LENS_FLARES) || !(item_flags & ITEM_VISIBLE) ||
      dissolve >= 1.0f)
    return;
  float size = intensity * scene->flare_intensity;
  if (size <= 0.0f)
    return;

  const fog_c *fog = (item_flags & FLARE_FADE_IN_FOG) ? scene->GetFog() : nullptr;
  const bool fixed_in_scene = (item_flags & FLARE_FADE_WITH_DISTANCE) != 0;
  vec3_c p; // the flare in camera space, where it is needed
  if (fog || !fixed_in_scene) {
    p.Transform(world_position, camera->view_matrix);
    if (p.z < renderer->near_clip || (renderer->far_clip != 0.0f && p.z > renderer->far_clip))
      return;
  }
  if (fog) {
    const float d = p.Length();
    float factor;
    if (d <= fog->min_distance)
      factor = fog->max_amount;
    else if (d >= fog->max_distance)
      factor = fog->min_amount;
    else
      factor = fog->max_amount - (fog->max_amount - fog->min_amount) * (d - fog->min_distance) /
                                     (fog->max_distance - fog->min_distance);
    size *= factor;
    if (size <= 0.0f)
      return;
  }
  if (!fixed_in_scene)
    size = size * p.z / camera->zoom; // the same size on the screen at any distance
  else if (nominal_distance > 0.0f)
    size = size * nominal_distance / camera->zoom;

  mat34_c step;
  camera_facing.SetRotationZ(-rotation)
      .Multiply(step.SetScale(vec3_c(distortion_factor * size, size, 1.0f)))
      .Multiply(camera->camera_rotation)
      .Multiply(world_matrix)
      .Multiply(camera->view_projection);
  boundrect_c::Transform(camera_facing);
  clip_flags = Classify(incoming, renderer->near_clip, renderer->far_clip);
  if (clip_flags == 0)
    return;
  if (item_flags & (FLARE_FADE_BEHIND_OBJECTS | FLARE_GLOW_BEHIND_OBJECTS))
    SetItemFlag(SPRITE_DEPTH_TEST, true);
  renderer->AddVisibleSprite(this);
}

void flare_c::Dump(std::ostream &out) {
  out << "FLARE \"" << GetName() << "\"\n";
  if (item_flags & FLARE_FADE_WITH_DISTANCE)
    out << "Fade With Distance\n";
  if (item_flags & FLARE_FADE_BEHIND_OBJECTS)
    out << "Fade Behind Objects\n";
  if (item_flags & FLARE_FADE_IN_FOG)
    out << "Fade In Fog\n";
  if (item_flags & FLARE_GLOW_BEHIND_OBJECTS)
    out << "Glow Behind Objects\n";
  if (parent)
    parent->DumpPlacement(out);
  if (dissolve != 0.0f)
    out << "Dissolve: " << dissolve << '\n';
  out << "Intensity: " << intensity << '\n';
  if (rotation != 0.0f)
    out << "Rotation: " << ToDegrees(rotation) << "\xC2\xB0\n";
  if ((item_flags & FLARE_FADE_WITH_DISTANCE) && nominal_distance != 0.0f)
    out << "Nominal Distance: " << nominal_distance << '\n';
  if (distortion_factor != 1.0f)
    out << "Distortion Factor: " << distortion_factor << '\n';
}
