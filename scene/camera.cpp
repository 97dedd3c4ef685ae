#include "scene/camera.h"

#include <ostream>

void camera_c::Update() {
  float aimed_heading, aimed_pitch;
  GetAimedAngles(aimed_heading, aimed_pitch);

  world_position = position;
  view_matrix.SetTranslation(vec3_c(position).Scale(-1.0f));
  if (parent) {
    world_position.Transform(parent->world_matrix);
    mat34_c to_parent;
    parent->world_matrix.Invert(to_parent);
    view_matrix.SetProduct(to_parent, view_matrix);
  }

  // The inverse of the item rotation: heading undone first, bank last.
  mat34_c rotation, step;
  rotation.SetRotationY(-aimed_heading)
      .Multiply(step.SetRotationX(-aimed_pitch))
      .Multiply(step.SetRotationZ(-bank));
  view_matrix.Multiply(rotation);

  if (parent)
    parent->world_rotation.Invert(view_rotation).Multiply(rotation);
  else
    view_rotation = rotation;
  view_rotation.Invert(camera_rotation);
}

void camera_c::Project(float half_width, float half_height, float pixel_aspect) {
  projection_y = 1.0f / zoom;
  projection_x = (half_width * pixel_aspect) / (half_height * zoom);
  mat34_c scaling;
  scaling.SetScale(vec3_c(1.0f / projection_x, 1.0f / projection_y, 1.0f));
  view_matrix.Multiply(scaling, view_projection);
}

void camera_c::SetEyePosition(const mat34_c &to_object) {
  eye_position.Transform(world_position, to_object);
}

void camera_c::Dump(std::ostream &out) const {
  out << "CAMERA \"" << GetName() << "\"\n";
  DumpPlacement(out);
  out << "Zoom: " << zoom << '\n';
}
