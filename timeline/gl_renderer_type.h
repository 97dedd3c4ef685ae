#pragma once

#include <cstdint>

#include "timeline/demo_object.h"

class demo_c;
class script_c;

// The named parameters of an "AddObject" line of type "GL_RENDERER", as the line gives them or
// as "not given": 0 for the four display values, -1 for the rest.
struct gl_renderer_params_c {
  int32_t width = 0;              // "WIDTH" / "W"
  int32_t height = 0;             // "HEIGHT" / "H"
  int32_t color_bits = 0;         // "COLOR_BITS" / "BPP"
  int32_t depth_bits = 0;         // "DEPTH_BITS" / "DEPTH"
  float near_clip = -1.0f;        // "NEAR_CLIP" / "NEAR"
  float far_clip = -1.0f;         // "FAR_CLIP" / "FAR"
  int32_t specular_map_size = -1; // "SPECULAR_MAP_SIZE" / "SPECMAP"
  int32_t flare_size = -1;        // "FLARE_SIZE" / "FLARE"
  int32_t mipmapping = -1;        // "MIPMAPPING" / "MIP"
  int32_t filtering = -1;         // "FILTERING" / "FILT"
  int32_t specular_maps = -1;     // "SPECULAR_MAPS" / "SPECMAPS"
  // "TEXTURE_PACKING" / "PACKING": "DEFAULT" 0, "BEST_QUALITY" 1, "OPTIMAL" 2, "SMALLEST_SIZE" 3.
  int32_t texture_packing = -1;
};

// The packing a "TEXTURE_PACKING" word names (any case); -1 when the line gives none. Any other
// word is the fatal error "Unknown texture packing method!" (module "DEMO", the word as item).
int32_t ReadTexturePacking(const script_c &script);

// Reads every parameter of the current line, the packing word first.
gl_renderer_params_c ReadGlRendererParams(const script_c &script);

// Builds the "GL_RENDERER" object of an "AddObject" line for the timeline's window and title.
// A bad packing word is reported before anything is made.
demo_object_c *CreateGlRenderer(demo_c &demo, script_c &script, const char *name);
