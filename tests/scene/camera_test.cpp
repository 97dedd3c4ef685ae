#include "scene/camera.h"

#include <cmath>

#include <gtest/gtest.h>

#include "tests/scene/expect_near.h"

#include "scene/object.h"

namespace {

TEST(Camera, Defaults) {
  camera_c camera("Camera");
  EXPECT_STREQ(camera.GetName(), "Camera");
  EXPECT_EQ(camera.zoom, 3.2f);
  EXPECT_EQ(camera.blur_length, 0.0f);
  EXPECT_EQ(camera.projection_x, 0.0f);
  EXPECT_EQ(camera.flags, 0);
  ExpectNear(camera.scale, 1, 1, 1, 0);
  ExpectMatrixNear(camera.view_matrix, mat34_c());
  ExpectMatrixNear(camera.view_projection, mat34_c());
}

TEST(Camera, AimedAtTargetPitchesDownTowardIt) {
  object_c target("Target");
  target.position.Set(0, 10, 10);
  target.Update(nullptr);
  camera_c camera("Camera");
  camera.heading = 1.0f; // ignored while aimed
  camera.pitch = 0.5f;
  camera.target = &target;

  float heading, pitch;
  camera.GetAimedAngles(heading, pitch);
  EXPECT_NEAR(heading, 0.0f, 1e-6f);
  EXPECT_NEAR(pitch, -kPi / 4, 1e-6f);

  camera.Update();
  vec3_c seen = vec3_c().Transform(target.world_position, camera.view_matrix);
  ExpectNear(seen, 0, 0, std::sqrt(200.0f), 1e-4f);
  // The camera rotation turns the camera's forward axis toward the target.
  ExpectNear(vec3_c(0, 0, 1).Transform(camera.camera_rotation), 0, std::sqrt(0.5f),
             std::sqrt(0.5f));
}

TEST(Camera, AimingUsesTheOwnPositionAndKeepsTheBank) {
  object_c target("Target");
  target.position.Set(13, 2, 0);
  target.Update(nullptr);
  camera_c camera("Camera");
  camera.position.Set(3, 2, 0);
  camera.bank = kPi / 2;
  camera.target = &target;
  camera.Update();
  // Target straight along +x: heading 90 degrees.
  ExpectNear(vec3_c().Transform(target.world_position, camera.view_matrix), 0, 0, 10, 1e-4f);
  // The bank still rolls the view: world up appears along camera x.
  ExpectNear(vec3_c(0, 1, 0).Transform(camera.view_rotation), 1, 0, 0);
}

TEST(Camera, ViewFollowsParent) {
  object_c parent("Rig");
  parent.position.Set(5, 0, 0);
  parent.heading = kPi / 2;
  parent.scale.Set(2, 2, 2);
  parent.Update(nullptr);
  camera_c camera("Camera");
  camera.parent = &parent;
  camera.position.Set(0, 0, -5);
  camera.Update();

  // The local (0, 0, -5) scaled by 2 and turned by +90 degrees is (-10, 0, 0); plus (5, 0, 0).
  ExpectNear(camera.world_position, -5, 0, 0);
  ExpectNear(vec3_c().Transform(camera.world_position, camera.view_matrix), 0, 0, 0);
  // The rig's origin is straight ahead, 5 local units away.
  ExpectNear(vec3_c().Transform(parent.world_position, camera.view_matrix), 0, 0, 5);
  // The camera looks along the rig's +z, which is world +x; rotations are inverse of each other.
  ExpectNear(vec3_c(0, 0, 1).Transform(camera.camera_rotation), 1, 0, 0);
  mat34_c product;
  camera.view_rotation.Multiply(camera.camera_rotation, product);
  ExpectMatrixNear(product, mat34_c());
}

TEST(Camera, ProjectionScalesForTheViewport) {
  camera_c camera("Camera");
  camera.Update();
  camera.Project(320.0f, 240.0f, 1.0f);
  EXPECT_FLOAT_EQ(camera.projection_y, 0.3125f);
  EXPECT_FLOAT_EQ(camera.projection_x, 0.4166667f);
  // After the view-projection the visible volume is |x| <= z.
  ExpectNear(vec3_c().Transform(vec3_c(1, 0, 3), camera.view_projection), 2.4f, 0, 3);
  ExpectNear(vec3_c().Transform(vec3_c(1, 0, 2), camera.view_projection), 2.4f, 0, 2);
  ExpectNear(vec3_c().Transform(vec3_c(0, 1, 2), camera.view_projection), 0, 3.2f, 2);

  // The projection follows the view: a moved camera shifts the point first.
  camera.position.Set(0, 0, -1);
  camera.Update();
  camera.Project(320.0f, 240.0f, 1.0f);
  ExpectNear(vec3_c().Transform(vec3_c(1, 0, 2), camera.view_projection), 2.4f, 0, 3);
}

TEST(Camera, EyePositionInObjectSpace) {
  object_c object("Mesh");
  object.position.Set(10, 0, 0);
  object.heading = kPi / 2;
  object.Update(nullptr);
  camera_c camera("Camera");
  camera.position.Set(10, 0, -4);
  camera.Update();
  mat34_c to_object;
  object.world_matrix.Invert(to_object);
  camera.SetEyePosition(to_object);
  // Turned by +90 degrees, the object's local +x points along world -z, where the camera is.
  ExpectNear(camera.eye_position, 4, 0, 0);
}

} // namespace
