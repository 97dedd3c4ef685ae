#pragma once

#include <cstdint>

#include "scene/flare_params.h"

class image_c;

// Draws the flare picture of the record into the image, which must have no pad ("Modulo must be
// 0!"). The picture is drawn at depth 32 and converted when the image has another depth. Random
// streak angles come from the 16-bit random state of the run (random_states_c), which every
// picture moves on, so they depend on the order in which pictures are drawn. Errors carry module
// "IMAGE".
void DrawFlare(image_c &image, const flare_params_c &params, uint32_t &random_state);
