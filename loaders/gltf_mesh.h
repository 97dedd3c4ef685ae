#pragma once

#include <memory>
#include <string>
#include <vector>

#include "loaders/gltf_accessor.h"
#include "scene/vecmath.h"

class gltf_materials_c;
class mesh_c;

// The morph targets of one mesh made from a glTF mesh: the points as the file gives them and
// every target's displacement of each point (zero for the points of primitives without that
// target). Setting the weights moves the points to base + sum of weight x displacement, and
// the mesh's normals and box follow.
class gltf_morph_c {
public:
  gltf_morph_c(mesh_c &morphed, std::vector<vec3_c> base_positions,
               std::vector<std::vector<vec3_c>> target_displacements)
      : mesh(morphed), base(std::move(base_positions)),
        displacements(std::move(target_displacements)) {}

  size_t TargetCount() const { return displacements.size(); }
  // Weights beyond the targets are ignored; missing ones are 0.
  void SetWeights(const float *weights, size_t count);

private:
  mesh_c &mesh;
  std::vector<vec3_c> base;
  std::vector<std::vector<vec3_c>> displacements;
};

// The mesh for one node that shows a glTF mesh, named after the node: one element per
// primitive with its material, one point per vertex of each primitive (so the mesh's points
// are the sum of its primitives' POSITION counts), triangle lists, strips and fans as triangles
// and line lists, loops and strips as lines. Point primitives are left out, with the warning
// "Point primitives are not drawn!" once per file (points_warned). Positions and normals are
// turned into the engine's axes: z is negated (the format's axes are right-handed, the engine's
// left-handed), and the corners of each triangle are given in the engine's winding. Normals the
// file does not give are computed from the faces. Texture coordinates are TEXCOORD_0, whose v
// already runs down the picture as the engine's does. The weights are the node's, else the
// mesh's; morph is set when the mesh has morph targets.
std::unique_ptr<mesh_c> BuildGltfMesh(const gltf_reader_c &reader, gltf_materials_c &materials,
                                      int mesh_index, const std::string &name,
                                      const std::vector<double> &node_weights,
                                      std::shared_ptr<gltf_morph_c> &morph, bool &points_warned);
