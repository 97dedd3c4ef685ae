#pragma once

#include <cstdint>
#include <ostream>

class camera_c;
class image_c;
class mat34_c;
class object_c;
class scene_c;
class vec3_c;
struct fog_c;

// What a demo script can configure on a renderer.
class render_config_c {
public:
  // Quality flags
  static constexpr uint8_t QUALITY_SMOOTHING = 0x01; // antialiased points, lines and polygons
  static constexpr uint8_t QUALITY_MIPMAPPING = 0x02;
  static constexpr uint8_t QUALITY_FILTERING = 0x04; // linear texture filtering
  static constexpr uint8_t QUALITY_SPECULAR_MAPS = 0x08;
  // Debug flags
  static constexpr uint8_t DEBUG_BOXES = 0x01; // outline visible meshes and sprites
  // Texture packing
  static constexpr uint8_t PACKING_DEFAULT = 0;
  static constexpr uint8_t PACKING_BEST_QUALITY = 1;
  static constexpr uint8_t PACKING_OPTIMAL = 2;
  static constexpr uint8_t PACKING_SMALLEST_SIZE = 3;

  float near_clip = 0.5f; // lower bound of the automatic near plane
  float far_clip = 0.0f;  // upper bound of the automatic far plane; 0 leaves it unbounded
  int32_t specular_map_size = 64;
  int32_t flare_size = 256;
  uint8_t quality_flags = QUALITY_MIPMAPPING | QUALITY_FILTERING | QUALITY_SPECULAR_MAPS;
  uint8_t debug_flags = 0;
  uint8_t texture_packing = PACKING_DEFAULT; // bits 0-1
};

// The drawing interface through which scenes are drawn: the screen size and viewport, the scene
// and camera of the frame being drawn, and the operations every renderer offers.
class renderer_c : public render_config_c {
public:
  renderer_c() = default;
  renderer_c(const renderer_c &) = delete;
  renderer_c &operator=(const renderer_c &) = delete;

  // Stores the screen size and the pixel aspect, 1.0 on a 4:3 screen with square pixels.
  void SetSize(int32_t new_width, int32_t new_height);
  // Sets the viewport from fractions of the screen (truncated toward zero).
  void SetViewportFraction(float x, float y, float fraction_width, float fraction_height);
  // The scene and camera drawn until the end of this scene's frame, and the scene's fog record
  // (null for none).
  void SetScene(scene_c *scene, camera_c *camera, const fog_c *fog);

  int32_t GetWidth() const { return width; }
  int32_t GetHeight() const { return height; }
  float GetPixelAspect() const { return pixel_aspect; }
  int32_t GetViewportX() const { return viewport_x; }
  int32_t GetViewportY() const { return viewport_y; }
  int32_t GetViewportWidth() const { return viewport_width; }
  int32_t GetViewportHeight() const { return viewport_height; }
  float GetHalfViewportWidth() const { return half_viewport_width; }
  float GetHalfViewportHeight() const { return half_viewport_height; }
  scene_c *GetScene() const { return current_scene; }
  camera_c *GetCamera() const { return current_camera; }
  const fog_c *GetFog() const { return current_fog; }

  virtual void SetRenderViewport(int32_t x, int32_t y, int32_t new_width, int32_t new_height) = 0;
  virtual ~renderer_c() = default;
  // Fills both buffers with the colour.
  virtual void Blank(const vec3_c &color) = 0;
  virtual void ClearDepth() = 0;
  // Clears colour (to the colour) and depth.
  virtual void ClearScreen(const vec3_c &color) = 0;
  // The scene hands over its backdrop image when it wants the colour buffer filled with it.
  virtual void DrawBackdrop(const image_c *) {}
  // Draws and empties the visible tables.
  virtual void Flush() {}
  // Flush, then show the frame.
  virtual void EndFrame() = 0;
  virtual void MultiplyScreen(const vec3_c &) {}
  virtual void BlendScreen(const vec3_c &, float) {}
  virtual void AddVisibleMesh(object_c *object) = 0;
  virtual void AddVisibleSprite(object_c *sprite) = 0;
  // Writes the texture cache statistics.
  virtual void DumpInfo(std::ostream &) {}

protected:
  int32_t width = 0;
  int32_t height = 0;
  float pixel_aspect = 1.0f;
  int32_t viewport_x = 0;
  int32_t viewport_y = 0;
  int32_t viewport_width = 0;
  int32_t viewport_height = 0;
  float half_viewport_width = 0.0f;
  float half_viewport_height = 0.0f;
  scene_c *current_scene = nullptr;
  camera_c *current_camera = nullptr;
  const fog_c *current_fog = nullptr;
};
