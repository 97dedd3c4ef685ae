#pragma once

class ifsfile_c;
class mesh_c;
class object_c;
class renderer_c;
class scene_c;

// Opening files by what they hold rather than by their names. Errors are fatal with module
// "K7R" and the file name as item: "Unknown file format!" when no format knows the file, and
// "Out of memory!" when its records cannot be had; each format reports its own errors.

// A LightWave object of either form: LightWave 5 ("LWOB") or 6 and later ("LWO2", and "LWO3",
// which loading refuses by name).
bool IsLightWaveObject(const ifsfile_c &file);
// The mesh of such an object, by the loader of its form; owned by the caller.
mesh_c *LoadLightWaveObject(const ifsfile_c &file, renderer_c *renderer);

// Makes an item of the file: a LightWave object becomes a mesh, a scene file of any format a
// scene (loaded and prepared), a sprite file a sprite; each is named after the file.
object_c *OpenItem(const char *file_name, renderer_c *renderer);

// Loads a scene file of any format into an existing scene, then prepares the scene.
void LoadInto(scene_c *scene, const char *file_name, renderer_c *renderer);
