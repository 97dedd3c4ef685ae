#pragma once

#include "scene/sprite.h"

class ifsfile_c;
class renderer_c;

// True when the file is a command file whose first command is exactly "SPRITE".
bool IsSpriteFile(const ifsfile_c &file);
// Reads the commands after "SPRITE" and acquires the colour map from the renderer's image
// cache. Errors go through the command reader ("Unknown command!", "Color map is
// undefined!"); a file that is no sprite file is "Unknown file format!" (module "K7R").
void LoadSprite(sprite_c &sprite, const ifsfile_c &file, renderer_c *renderer);
