#pragma once

#include "scene/rt_object.h"

class ifsfile_c;
class renderer_c;

// Reads a primitive file, named relative to the current directory: "RTOBJECT", then one of
// "Plane", "DoublePlane", "Sphere" or "Cylinder" (a second one is ignored), at most one
// "ColorMap" that counts (its image is acquired from the renderer's image cache at once),
// "Mapping", "Additive" and "Transparency". The primitive returned belongs to the caller and is
// named after the file's full name. Errors are fatal with module "K7R" and the full name as
// item: "Unknown file format!", "Unknown command!", "Invalid mapping type!", "Invalid axis!",
// "No object in file!"; missing arguments are the command reader's.
rt_object_c *LoadRtObject(const char *file_name, renderer_c *renderer);
// Whether the file's first command is "RTOBJECT", matched exactly: "rtobject" or "RTOBJECTS" is
// no primitive file.
bool IsRtObjectFile(const ifsfile_c &file);
