// Sprite files: a command file that names a sprite's pictures and how it is drawn.

#include "loaders/sprite_file.h"

#include <cstring>
#include <new>
#include <string>

#include "base/error.h"
#include "files/fshell.h"
#include "scene/renderer.h"
#include "script/script.h"

bool IsSpriteFile(const ifsfile_c &file) {
  script_c script(file);
  const char *header = script.NextCommand();
  return header && std::strcmp(header, "SPRITE") == 0;
}

void LoadSprite(sprite_c &sprite, const ifsfile_c &file, renderer_c *renderer) {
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
      sprite.SetItemFlag(sprite_c::SPRITE_DEPTH_TEST, script.GetInt(1) != 0);
    } else if (EqualsNoCase(command, "Additive")) {
      sprite.SetItemFlag(sprite_c::SPRITE_ADDITIVE, script.GetInt(1) != 0);
    } else {
      script.Error("Unknown command!");
    }
  }
  if (!has_color)
    script.Error("Color map is undefined!");
  sprite.color_map.reset(new (std::nothrow) image_map_c(
      renderer, color_name.c_str(), has_alpha ? alpha_name.c_str() : nullptr, alpha_inverted,
      mipmapping, filtering, high_quality));
}
