/*
 * Implements the cache-backed maps and the material's copy, transparency test and description.
 * Each map's public constructor acquires an entry from its renderer's cache. Its private copy
 * constructor, reached only through Clone, asks the renderer for the same texture again, and its
 * destructor hands the entry back. A copied material runs every map slot through CloneOf, so the
 * original and the copy each hold and return their own maps.
 */
#include "scene/material.h"

#include <cstdio>
#include <new>
#include <ostream>

// The renderer picks the entry from the file name, the alpha name and the quality switches; the
// destructor returns it with ReturnImage.
image_map_c::image_map_c(renderer_c *owner, const char *name, const char *alpha_name,
                         bool alpha_inverted, bool mipmapping, bool filtering, bool high_quality)
    : image_map_base_c(owner, owner->AcquireImage(name, alpha_name, alpha_inverted, mipmapping,
                                                  filtering, high_quality)) {}

// The copy gets its texture back from the renderer (GetImage) instead of only taking the pointer,
// so each of the two maps makes its own ReturnImage call later.
image_map_c::image_map_c(const image_map_c &other)
    : image_map_base_c(other.renderer, other.renderer->GetImage(other.texture)) {}

image_map_c::~image_map_c() { renderer->ReturnImage(texture); }

// With nothrow new, running out of memory gives null instead of an exception; callers treat that
// as having no map.
map_c *image_map_c::Clone() const { return new (std::nothrow) image_map_c(*this); }

specular_map_c::specular_map_c(renderer_c *owner, float glossiness)
    : image_map_base_c(owner, owner->AcquireSpecularMap(glossiness)) {}

specular_map_c::specular_map_c(const specular_map_c &other)
    : image_map_base_c(other.renderer, other.renderer->GetSpecularMap(other.texture)) {}

specular_map_c::~specular_map_c() { renderer->ReturnSpecularMap(texture); }

map_c *specular_map_c::Clone() const { return new (std::nothrow) specular_map_c(*this); }

flare_map_c::flare_map_c(renderer_c *owner, const flare_params_c &params)
    : image_map_base_c(owner, owner->AcquireFlare(params)) {}

flare_map_c::flare_map_c(const flare_map_c &other)
    : image_map_base_c(other.renderer, other.renderer->GetFlare(other.texture)) {}

flare_map_c::~flare_map_c() { renderer->ReturnFlare(texture); }

map_c *flare_map_c::Clone() const { return new (std::nothrow) flare_map_c(*this); }

void DumpColor(std::ostream &out, const vec3_c &color) {
  char digits[8];
  // "%06x" pads to six digits, so a packed value of 0xff prints as 0000ff; snprintf stays within
  // the 8-byte buffer.
  std::snprintf(digits, sizeof digits, "%06x", unsigned(color.GetColor()));
  out << "Color: 0x" << digits << '\n';
}

namespace {

// An empty slot stays empty. A filled slot gets a new map from Clone, which can itself be null,
// and then the copy lacks that map.
map_c *CloneOf(const std::unique_ptr<map_c> &map) { return map ? map->Clone() : nullptr; }

} // namespace

// Every map goes through CloneOf, so the copy never shares a unique_ptr target with the source,
// and destroying either material releases only its own maps.
material_c::material_c(const material_c &other)
    : color(other.color), color_map(CloneOf(other.color_map)), luminosity(other.luminosity),
      diffusion(other.diffusion), specularity(other.specularity), glossiness(other.glossiness),
      specular_map(CloneOf(other.specular_map)), reflection(other.reflection),
      reflection_map(CloneOf(other.reflection_map)), transparency(other.transparency),
      bump_map(CloneOf(other.bump_map)), bump_amplitude(other.bump_amplitude),
      line_thickness(other.line_thickness), flags(other.flags) {}

bool material_c::IsTransparent() const {
  // Additive blending or an alpha channel in the colour map makes a material transparent even when
  // the transparency coefficient is 0; without a colour map only the first two tests apply.
  return transparency != 0.0f || HasFlag(MATERIAL_ADDITIVE) || (color_map && color_map->HasAlpha());
}

void material_c::Dump(std::ostream &out) const {
  const bool specular = specularity != 0.0f;
  // The flag counts only when specularity is non-zero. With specularity 0 and the flag set,
  // neither the line nor the colour it would reveal is written.
  const bool color_highlights = specular && HasFlag(MATERIAL_COLOR_HIGHLIGHTS);
  if (HasFlag(MATERIAL_DOUBLE_SIDED))
    out << "Double Sided\n";
  if (HasFlag(MATERIAL_OUTLINE))
    out << "Outline\n";
  if (HasFlag(MATERIAL_SMOOTHING))
    out << "Smoothing\n";
  if (HasFlag(MATERIAL_ADDITIVE))
    out << "Additive\n";
  if (color_highlights)
    out << "Color Highlights\n";
  // With a colour map the texture gives the colour; the material's own shows only where it
  // tints the highlights.
  if (!color_map || color_highlights) {
    DumpColor(out, color);
  }
  if (color_map) {
    out << "Color Map\n";
    // The alpha line appears only under a colour map, matching the test in IsTransparent.
    if (color_map->HasAlpha())
      out << "Transparency/Opacity Map\n";
  }
  if (luminosity != 0.0f)
    out << "Luminosity: " << luminosity << '\n';
  out << "Diffusion: " << diffusion << "\nSpecularity: " << specularity << '\n';
  if (specular)
    out << "Glossiness: " << glossiness << '\n';
  if (reflection != 0.0f) {
    out << "Reflection: " << reflection << '\n';
    if (reflection_map)
      out << "Reflection Map\n";
  }
  if (transparency != 0.0f)
    out << "Transparency: " << transparency << '\n';
  // A bump map with amplitude 0 prints nothing, and an amplitude with no bump map prints nothing
  // either.
  if (bump_map && bump_amplitude != 0.0f)
    out << "Bump Map Amplitude: " << bump_amplitude << '\n';
  if (HasFlag(MATERIAL_OUTLINE))
    out << "Line Thickness: " << line_thickness << '\n';
}
