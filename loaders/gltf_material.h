#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "loaders/gltf_accessor.h"
#include "scene/material.h"

class renderer_c;

// The engine's materials for a glTF document's materials, each made the first time a primitive
// uses it, with the colour maps its textures ask for.
//
// The metallic-roughness model maps onto the engine's lighting by one rule: specularity is
// 1 - roughness and glossiness 2 + 126 (1 - roughness)^2, so a rough surface (roughness 1, the
// format's default) has no highlight and a smooth one a small, bright one; a metallic surface
// (metallic 0.5 or more) has highlights in its own colour. The base colour factor gives the
// colour, the emissive factor's largest component the luminosity, alphaMode BLEND and MASK the
// transparency 1 - alpha (the engine blends; it has no cut-out) and, with a PNG colour picture
// that has an alpha channel, that channel as the map's alpha; doubleSided double-sided faces.
// Every material is smoothed, as glTF gives normals per vertex.
//
// Pictures come from files named relative to the glTF file (looked up like every other map),
// from data URIs or from buffer views. They are decoded by the engine's decoders; one whose
// sides are not powers of two is resized to the nearest ones. A picture that is not a file is
// named "FILE#imageN" in the texture cache, after the glTF file and its index; a resized file
// "NAME#resized".
class gltf_materials_c {
public:
  // folder: the glTF file's folder, which its file names are relative to; name: the glTF
  // file's name as opened. Without a renderer no maps are made.
  gltf_materials_c(const gltf_reader_c &reader, renderer_c *renderer, std::string folder,
                   std::string name);
  gltf_materials_c(const gltf_materials_c &) = delete;
  gltf_materials_c &operator=(const gltf_materials_c &) = delete;
  ~gltf_materials_c();

  // The material at the document's index, or the format's default material for -1.
  const material_c &Get(int index);
  // The name an element of the material takes: the material's own, else "Material N", and
  // "Default" for -1.
  std::string NameOf(int index) const;

private:
  class picture_access_c;

  void Make(material_c &material, const tinygltf::Material &source);
  // The texture cache name of the picture of a texture, its bytes ready to be served.
  std::string PictureName(int texture);
  // The name of a picture's alpha channel as a picture of its own ("NAME#alpha"), served
  // beside it; empty when the picture is not a PNG with an alpha channel.
  std::string AlphaName(const std::string &picture);

  const gltf_reader_c &reader;
  renderer_c *renderer;
  std::string folder;
  std::string name;
  std::vector<std::unique_ptr<material_c>> materials;
  std::unique_ptr<material_c> default_material;
  std::map<int, std::string> picture_names;   // by image index
  std::unique_ptr<picture_access_c> pictures; // serves pictures held in memory while loading
};
