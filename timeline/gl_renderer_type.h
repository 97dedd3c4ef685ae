#pragma once

#include <cstdint>

#include "timeline/demo_object.h"
#include "timeline/gl_renderer_object.h"

class demo_c;
class script_c;

// The packing a "TEXTURE_PACKING" word names (any case); -1 when the line gives none. Any other
// word is the fatal error "Unknown texture packing method!" (module "DEMO", the word as item).
int32_t ReadTexturePacking(const script_c &script);

// Reads every parameter of the current line, the packing word first.
gl_renderer_params_c ReadGlRendererParams(const script_c &script);

// Builds the "GL_RENDERER" object of an "AddObject" line for the timeline's window and title.
// A bad packing word is reported before anything is made.
demo_object_c *CreateGlRenderer(demo_c &demo, script_c &script, const char *name);
