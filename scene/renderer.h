#pragma once

#include <cstdint>
#include <ostream>

#include "base/lists.h"
#include "scene/random_states.h"

class camera_c;
class dots_c;
class flare_params_c;
class grid_c;
class ifsfile_c;
class image_c;
class mat34_c;
class mesh_c;
class scene_c;
class sprite_c;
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

  // The texel size in bits that the packing asks for: 0 (the driver chooses), 16 or 24. The
  // optimal packing gives 24 only to callers that wish for high quality.
  int32_t PackingBits(bool high_quality) const;
};

// The drawing interface through which scenes are drawn: the screen size and viewport, the scene
// and camera of the frame being drawn, the three texture caches, and the operations every
// renderer offers.
class renderer_c : public render_config_c {
public:
  // A texture made by one of the renderer's texture makers. Maps hold it as a handle to their
  // cache entry.
  class texture_c {
  public:
    texture_c() = default;
    texture_c(const texture_c &) = delete;
    texture_c &operator=(const texture_c &) = delete;
    virtual ~texture_c() = default;
    virtual void Bind() const = 0;
    virtual bool HasAlpha() const = 0;
    virtual int32_t GetWidth() const = 0;
    virtual int32_t GetHeight() const = 0;
    // Requested texel size: 0 (the driver chose), 16, 24 or 32.
    virtual int32_t GetBits() const = 0;
    // Bytes taken by the texels, all mipmap levels included.
    virtual int32_t GetMemorySize() const = 0;
  };

  renderer_c();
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

  // The caches. Each acquire finds the entry made from the same source, or makes the texture
  // and a new entry, and counts one more reference. Entries stay when their count drops to 0,
  // ready for the next request, until the renderer goes.
  //
  // An image is found by its file name and, when one is given, its alpha file name (both
  // case-insensitive); without an alpha name any entry of the image matches. The texture options
  // are not part of the key: a later request gets the texture made for the first.
  texture_c *AcquireImage(const char *name, const char *alpha_name, bool alpha_inverted,
                          bool mipmapping, bool filtering, bool high_quality);
  // Found by the exact bits of the glossiness.
  texture_c *AcquireSpecularMap(float glossiness);
  // Found by all 84 bytes of the record.
  texture_c *AcquireFlare(const flare_params_c &params);
  // Count one more or one less reference to the entry of a texture already acquired. A texture
  // that is in no entry of that cache is the fatal error "<operation>() failed!!!".
  texture_c *GetImage(texture_c *texture);
  texture_c *GetSpecularMap(texture_c *texture);
  texture_c *GetFlare(texture_c *texture);
  void ReturnImage(texture_c *texture);
  void ReturnSpecularMap(texture_c *texture);
  void ReturnFlare(texture_c *texture);
  int32_t GetImageCacheCount() const { return image_cache.Count(); }
  int32_t GetSpecularMapCacheCount() const { return specular_map_cache.Count(); }
  int32_t GetFlareCacheCount() const { return flare_cache.Count(); }
  // The references counted on the entry of a texture; -1 when no cache holds it.
  int32_t GetReferenceCount(const texture_c *texture) const;

  // The texture makers used by the caches. The image file is already in memory; the alpha file
  // (an opacity map, or a transparency map when inverted) is loaded by name here.
  virtual texture_c *CreateTexture(const ifsfile_c &file, const char *alpha_name,
                                   bool alpha_inverted, bool mipmapping, bool filtering,
                                   bool high_quality) = 0;
  virtual texture_c *CreateSpecularMapTexture(float glossiness) = 0;
  virtual texture_c *CreateFlareTexture(const flare_params_c &params) = 0;
  virtual void SetRenderViewport(int32_t x, int32_t y, int32_t new_width, int32_t new_height) = 0;
  // Frees whatever the caches still hold. Renderers whose textures live in a rendering context
  // call FreeCaches themselves while the context exists.
  virtual ~renderer_c();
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
  // The screen processes' operations. Multiplies the whole viewport by the colour (fades).
  virtual void MultiplyScreen(const vec3_c &) {}
  // Blends the colour over the whole viewport with the alpha.
  virtual void BlendScreen(const vec3_c &, float) {}
  // Draws the coloured points of a dots process, in world space, through the camera's
  // view-projection matrix and without depth testing; nothing when it has no points.
  virtual void DrawPoints(const dots_c &, const mat34_c &) {}
  // Draws the cells of a grid process, textured with its primitive's colour map; nothing when
  // the primitive has no colour map.
  virtual void DrawGrid(const grid_c &) {}
  // Queue a mesh (its box already transformed by its object-to-clip matrix) or a sprite (or
  // lens flare) for this pass.
  virtual void AddVisibleMesh(mesh_c *mesh) = 0;
  virtual void AddVisibleSprite(sprite_c *sprite) = 0;
  // Writes the texture cache statistics.
  virtual void DumpInfo(std::ostream &out);

  // The random numbers of the run the renderer draws for: its own until a timeline hands it the
  // run's (null gives it back its own).
  random_states_c &GetRandomStates() { return *random_states; }
  void UseRandomStates(random_states_c *states) {
    random_states = states ? states : &own_random_states;
  }

protected:
  // Deletes every cache entry with its texture, whatever its count: flares, specular maps, then
  // images, each from its tail.
  void FreeCaches();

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

private:
  struct image_entry_c;
  struct specular_map_entry_c;
  struct flare_entry_c;
  dl_node_c<image_entry_c> image_cache;
  dl_node_c<specular_map_entry_c> specular_map_cache;
  dl_node_c<flare_entry_c> flare_cache;
  random_states_c own_random_states;
  random_states_c *random_states = &own_random_states;
};
