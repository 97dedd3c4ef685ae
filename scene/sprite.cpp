#include "scene/sprite.h"

#include <cstring>
#include <new>
#include <ostream>
#include <string>

#include "base/error.h"
#include "files/fshell.h"
#include "scene/camera.h"
#include "scene/renderer.h"
#include "script/script.h"

sprite_c::sprite_c(const char *sprite_name) : object_c(sprite_name) {
  item_flags = ITEM_VISIBLE;
  boundrect_c::Set(vec3_c(-1.0f, -1.0f, 0.0f), vec3_c(1.0f, 1.0f, 0.0f));
}

bool sprite_c::IsSpriteFile(const ifsfile_c &file) {
  script_c script(file);
  const char *header = script.NextCommand();
  return header && std::strcmp(header, "SPRITE") == 0;
}

void sprite_c::Load(const ifsfile_c &file, renderer_c *renderer) {
  script_c script(file);
  const char *header = script.NextCommand();
  if (!header || std::strcmp(header, "SPRITE") != 0)
    FatalError("K7R", file.GetPath(), "Unknown file format!");

  // The words of a line live until the next one is read: the names are copied.
  std::string color_name, alpha_name;
  bool has_color = false, has_alpha = false, alpha_inverted = false;
  bool mipmapping = true, filtering = true, high_quality = false;
  while (const char *command = script.NextCommand()) {
    if (EqualsNoCase(command, "ColorMap")) {
      color_name = script.GetString(1);
      has_color = true;
      mipmapping = script.GetInt("MIPMAPPING", "MIP", 1) != 0;
      filtering = script.GetInt("FILTERING", "FILT", 1) != 0;
      high_quality = script.GetInt("HIGH_QUALITY", "HQ", 0) != 0;
    } else if (EqualsNoCase(command, "TransparencyMap") || EqualsNoCase(command, "OpacityMap")) {
      alpha_name = script.GetString(1);
      has_alpha = true;
      alpha_inverted = EqualsNoCase(command, "TransparencyMap");
    } else if (EqualsNoCase(command, "DepthTest")) {
      SetItemFlag(SPRITE_DEPTH_TEST, script.GetInt(1) != 0);
    } else if (EqualsNoCase(command, "Additive")) {
      SetItemFlag(SPRITE_ADDITIVE, script.GetInt(1) != 0);
    } else {
      script.Error("Unknown command!");
    }
  }
  if (!has_color)
    script.Error("Color map is undefined!");
  color_map.reset(new (std::nothrow) image_map_c(
      renderer, color_name.c_str(), has_alpha ? alpha_name.c_str() : nullptr, alpha_inverted,
      mipmapping, filtering, high_quality));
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
