#pragma once

#include <memory>

class ifsfile_c;
class renderer_c;
class scene_c;

// A glTF 2.0 file (JSON text or binary) loaded into a scene: the nodes of its default scene
// (the "scene" it names, else the first; without scenes, every node that is no other node's
// child) become objects in the file's hierarchy, meshes where a node has a mesh and null
// objects otherwise, placed by their translation, rotation and scale or their matrix.
// Perspective cameras become the scene's cameras in node order (yfov gives the zoom);
// KHR_lights_punctual lights become lights placed by their nodes. The animations play together,
// repeating after the end of the longest, on one frame clock of 30 frames a second named after
// the file, which runs on with the scene (a scene command file that includes the file waits in
// the scene's own time); a file without animations adds no clock. A file without a camera, loaded
// into a scene without one, gets a camera that looks down +z at the whole of the file's scene.
// Skins are drawn in their bind pose, with the warning "Skins are drawn in their bind pose!".
// Errors are fatal with module "K7R" and the file as item (see gltf_document.h and
// gltf_accessor.h); a node that is its own ancestor is "Node hierarchy has a cycle!", a node with
// two parents "Invalid glTF file!".
class loadgltf_c {
public:
  static bool check_header(const ifsfile_c &file);
  static void Load(scene_c &scene, std::unique_ptr<ifsfile_c> &file, renderer_c *renderer);
};
