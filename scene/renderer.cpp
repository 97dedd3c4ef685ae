#include "scene/renderer.h"

#include <cmath>

namespace {

// screen size x fraction, truncated toward zero. A fraction that gives no 32-bit pixel count
// (or is not a number) yields the nearest count that exists instead of an undefined one.
int32_t ScreenPart(int32_t size, float fraction) {
  float pixels = std::trunc(float(size) * fraction);
  if (!(pixels > -2147483648.0f))
    return pixels < 0.0f ? INT32_MIN : 0;
  if (pixels >= 2147483648.0f)
    return INT32_MAX;
  return int32_t(pixels);
}

} // namespace

int32_t render_config_c::PackingBits(bool high_quality) const {
  switch (texture_packing & 0x03) {
  case PACKING_BEST_QUALITY:
    return 24;
  case PACKING_OPTIMAL:
    return high_quality ? 24 : 16;
  case PACKING_SMALLEST_SIZE:
    return 16;
  default:
    return 0;
  }
}

void renderer_c::SetSize(int32_t new_width, int32_t new_height) {
  width = new_width;
  height = new_height;
  pixel_aspect = (float(height) * 4.0f) / (float(width) * 3.0f);
}

void renderer_c::SetViewportFraction(float x, float y, float fraction_width,
                                     float fraction_height) {
  viewport_x = ScreenPart(width, x);
  viewport_y = ScreenPart(height, y);
  viewport_width = ScreenPart(width, fraction_width);
  viewport_height = ScreenPart(height, fraction_height);
  half_viewport_width = 0.5f * float(viewport_width);
  half_viewport_height = 0.5f * float(viewport_height);
  SetRenderViewport(viewport_x, viewport_y, viewport_width, viewport_height);
}

void renderer_c::SetScene(scene_c *scene, camera_c *camera, const fog_c *fog) {
  current_scene = scene;
  current_camera = camera;
  current_fog = fog;
}
