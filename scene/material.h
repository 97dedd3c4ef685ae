#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>

#include "scene/flare_params.h"
#include "scene/renderer.h"
#include "scene/vecmath.h"

// A map is a counted reference to one entry of a renderer's texture caches: it holds no pixels,
// so every material, element and sprite that uses the same picture shares one texture. A map
// acquires its entry when it is made, acquires it again for every Clone and returns it when it
// is deleted. Maps are made with new (std::nothrow): when memory runs out the result is simply
// null and the material has no such map.
class map_c {
public:
  map_c() = default;
  map_c(const map_c &) = delete;
  map_c &operator=(const map_c &) = delete;
  // A new map of the same class on the same cache entry, or null when memory runs out.
  virtual map_c *Clone() const = 0;
  virtual ~map_c() = default;
  virtual renderer_c::texture_c *GetTexture() const = 0;
  virtual bool HasAlpha() const = 0;
};

// A map over an entry of one of the renderer's caches.
class image_map_base_c : public map_c {
public:
  renderer_c::texture_c *GetTexture() const override { return texture; }
  bool HasAlpha() const override { return texture->HasAlpha(); }
  renderer_c *GetRenderer() const { return renderer; }

protected:
  image_map_base_c(renderer_c *owner, renderer_c::texture_c *entry)
      : renderer(owner), texture(entry) {}

  renderer_c *renderer;           // owns the cache
  renderer_c::texture_c *texture; // the cache entry's texture
};

// An image file (with an optional alpha image) from the image cache.
class image_map_c : public image_map_base_c {
public:
  // alpha_name is an opacity map, or a transparency map when alpha_inverted; null for none.
  image_map_c(renderer_c *renderer, const char *name, const char *alpha_name, bool alpha_inverted,
              bool mipmapping, bool filtering, bool high_quality);
  ~image_map_c() override;
  map_c *Clone() const override;

private:
  image_map_c(const image_map_c &other);
};

// The highlight picture of one glossiness from the specular map cache.
class specular_map_c : public image_map_base_c {
public:
  specular_map_c(renderer_c *renderer, float glossiness);
  ~specular_map_c() override;
  map_c *Clone() const override;

private:
  specular_map_c(const specular_map_c &other);
};

// A lens flare picture from the flare cache, keyed by its parameter record.
class flare_map_c : public image_map_base_c {
public:
  flare_map_c(renderer_c *renderer, const flare_params_c &params);
  ~flare_map_c() override;
  map_c *Clone() const override;

private:
  flare_map_c(const flare_map_c &other);
};

// How one element of a mesh looks: its colour, the coefficients of the lighting equation, the
// flags and up to four maps. A copy re-acquires every map (Clone); destroying a material returns
// them: the bump map, the reflection map, the specular map and the colour map, in that order.
class material_c {
public:
  enum : int32_t {
    MATERIAL_DOUBLE_SIDED = 0x01,    // back faces are drawn
    MATERIAL_OUTLINE = 0x02,         // drawn as outlines of the line thickness
    MATERIAL_SMOOTHING = 0x04,       // point normals and per-point lighting
    MATERIAL_ADDITIVE = 0x08,        // blended additively
    MATERIAL_COLOR_HIGHLIGHTS = 0x10 // highlights take the material colour
  };

  material_c() = default;
  material_c(const material_c &other);
  material_c &operator=(const material_c &) = delete;
  virtual ~material_c() = default;

  // Transparency non-zero, additive, or a colour map with an alpha channel.
  bool IsTransparent() const;
  bool HasFlag(int32_t flag) const { return (flags & flag) != 0; }
  // The description: flags, colour, maps and the coefficients that are not zero.
  void Dump(std::ostream &out) const;

  vec3_c color; // r, g, b in 0..1
  std::unique_ptr<map_c> color_map;
  float luminosity = 0.0f;
  float diffusion = 0.0f;
  float specularity = 0.0f;
  float glossiness = 0.0f;
  std::unique_ptr<map_c> specular_map;
  float reflection = 0.0f;
  std::unique_ptr<map_c> reflection_map;
  float transparency = 0.0f;
  std::unique_ptr<map_c> bump_map; // recorded with its amplitude; not drawn
  float bump_amplitude = 0.0f;
  float line_thickness = 1.0f;
  int32_t flags = 0;
  // The members are destroyed in reverse order: bump, reflection, specular, then colour map.
  // Tests of a coefficient against zero (x != 0.0f) count -0.0 as zero.
};

// "Color: 0x" and the packed colour in six lower-case hexadecimal digits, then a line feed.
void DumpColor(std::ostream &out, const vec3_c &color);
