#pragma once

#include <cstdint>
#include <string>

#include "gl_recorder.h"
#include "scene/material.h"
#include "scene/renderer.h"

// A texture whose binding is logged among the recorded OpenGL calls as "bind <name>".
class recorded_texture_c : public renderer_c::texture_c {
public:
  explicit recorded_texture_c(const char *texture_name, bool alpha = false)
      : name(texture_name), has_alpha(alpha) {}
  void Bind() const override { gl_recorder_c::current->calls.push_back("bind " + name); }
  bool HasAlpha() const override { return has_alpha; }
  int32_t GetWidth() const override { return 1; }
  int32_t GetHeight() const override { return 1; }
  int32_t GetBits() const override { return 0; }
  int32_t GetMemorySize() const override { return 0; }

private:
  std::string name;
  bool has_alpha;
};

// A map over a texture that belongs to no cache; the texture must outlive every copy of the map.
class fake_map_c : public map_c {
public:
  explicit fake_map_c(renderer_c::texture_c *map_texture) : texture(map_texture) {}
  map_c *Clone() const override { return new fake_map_c(texture); }
  renderer_c::texture_c *GetTexture() const override { return texture; }
  bool HasAlpha() const override { return texture->HasAlpha(); }

private:
  renderer_c::texture_c *texture;
};
