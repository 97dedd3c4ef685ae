#pragma once

class image_c;

// Draws the specular map picture for a glossiness into a 24-bit image: a white disc filling the
// square that falls off to black at its rim, the more sharply the larger the glossiness. Drawn
// through the texture matrix it gives a highlight whose size follows the glossiness. Images of
// another pixel size are "Unsupported color depth!" (module "K7R").
void DrawSpecularMap(image_c &image, float glossiness);
