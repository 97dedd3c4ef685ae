#pragma once

#include <cstdint>

#include "scene/flare_params.h"

class image_c;

// Draws the flare picture of the record into the image, which must have no pad ("Modulo must be
// 0!"). The picture is drawn at depth 32 and converted when the image has another depth. Random
// streak angles come from one 16-bit random state shared by every picture of the run, so they
// depend on the order in which pictures are drawn. Errors carry module "IMAGE".
void DrawFlare(image_c &image, const flare_params_c &params);

// The random state of the streaks when a run starts.
const uint32_t flare_random_start = 0x053E4A51;

// Sets the random state of the streaks. Whoever needs a known picture (a tool, a test, a demo
// built anew in the same process) sets it before drawing.
void SetFlareRandomState(uint32_t state);
