#pragma once

#include <cstdint>
#include <iosfwd>

#include "base/lists.h"
#include "base/strings.h"
#include "scene/entity.h"

// A camera of a scene's camera list. Its placement block is the one items have (the scale is
// not used); the scene updates it once per frame after all items, and projects it for the
// renderer's viewport before drawing.
class camera_c : public dl_item_c<camera_c>, public track_c {
public:
  enum : int32_t { CAMERA_MOTION_BLUR = 1 }; // recorded from scene files; not drawn

  explicit camera_c(const char *camera_name) : name(camera_name) {}
  camera_c(const camera_c &) = delete;
  camera_c &operator=(const camera_c &) = delete;

  const char *GetName() const { return name; }
  // "CAMERA \"name\"", the placement and the zoom.
  void Dump(std::ostream &out) const;

  // World position, view matrix (world to camera), view rotation and camera rotation from the
  // placement, the parent and the target.
  void Update();
  // Projection scales for a viewport of the given half sizes and pixel aspect, and the
  // view-projection matrix after which the visible volume is |x| <= z, |y| <= z.
  void Project(float half_width, float half_height, float pixel_aspect);
  // Stores the camera's world position carried into an object's space by to_object (the
  // inverse of the object's world matrix) as the eye position.
  void SetEyePosition(const mat34_c &to_object);

  float zoom = 3.2f;        // focal zoom; larger is narrower
  float blur_length = 0.0f; // recorded from scene files; not drawn
  vec3_c world_position;
  mat34_c view_matrix;       // world to camera
  mat34_c view_rotation;     // rotation part of the view matrix
  mat34_c camera_rotation;   // camera to world: inverse of the view rotation
  float projection_x = 0.0f; // reciprocals of the screen scales of the projection
  float projection_y = 0.0f;
  mat34_c view_projection; // view matrix followed by the projection scale
  vec3_c eye_position;     // in the space of the object being drawn
  int32_t flags = 0;

private:
  string_c name;
};
