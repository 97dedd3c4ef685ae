#pragma once

// Whole frames drawn through a real OpenGL context on an X display (xvfb-run in headless runs):
// a scene built in code with a camera 3 units before the origin looking along +z over a blue
// background, read back pixel by pixel.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include <GL/gl.h>

#include "platform/video.h"
#include "platform/window.h"
#include "render/gl_renderer.h"
#include "scene/camera.h"
#include "scene/material.h"
#include "scene/mesh.h"
#include "scene/scene.h"

struct rgb_c {
  int r, g, b;
};

class gl_frame_f : public ::testing::Test {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(StartVideo()) << "no connection to the X server"; }
  static void TearDownTestSuite() { StopVideo(); }

  gl_frame_f() : window("K-Vale test"), renderer(&window, 24, 16), scene("frame") {
    // The camera looks along +z from 3 units before the origin, over a blue background.
    camera = new camera_c("camera");
    camera->position.Set(0.0f, 0.0f, -3.0f);
    scene.cameras.Append(camera);
    scene.backdrop_color.Set(0.0f, 0.0f, 1.0f);
  }

  // Draws one frame of the scene into the back buffer.
  void Render() {
    scene.Prepare();
    scene.Render(&renderer, nullptr);
    ASSERT_EQ(renderer.CheckError(), 0u);
  }
  // The back buffer's pixel where a world point lands.
  rgb_c PixelAt(float x, float y, float z) const {
    vec3_c point(x, y, z);
    point.Transform(camera->view_projection);
    int px = int(float(renderer.GetViewportX()) +
                 (point.x / point.z + 1.0f) * 0.5f * float(renderer.GetViewportWidth()));
    int py = int(float(renderer.GetViewportY()) +
                 (point.y / point.z + 1.0f) * 0.5f * float(renderer.GetViewportHeight()));
    return ScreenPixel(px, py);
  }
  // The back buffer's pixel in window coordinates (y up).
  static rgb_c ScreenPixel(int px, int py) {
    unsigned char pixel[3] = {};
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(px, py, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, pixel);
    return {pixel[0], pixel[1], pixel[2]};
  }
  // The whole viewport of the back buffer, RGB row by row from the bottom.
  std::vector<uint8_t> Frame() const {
    std::vector<uint8_t> pixels(size_t(renderer.GetViewportWidth()) *
                                size_t(renderer.GetViewportHeight()) * 3);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(renderer.GetViewportX(), renderer.GetViewportY(), renderer.GetViewportWidth(),
                 renderer.GetViewportHeight(), GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
  }
  static material_c Flat(float r, float g, float b) {
    material_c material;
    material.color.Set(r, g, b);
    material.flags = material_c::MATERIAL_DOUBLE_SIDED;
    return material;
  }
  // Places an unlit mesh in the scene.
  mesh_c *Place(mesh_c *mesh, float z, bool lit = false) {
    mesh->position.Set(0.0f, 0.0f, z);
    if (!lit)
      mesh->item_flags &= ~object_c::ITEM_LIT;
    scene.objects.Append(mesh);
    return mesh;
  }

  window_c window;
  windowed_gl_renderer_c renderer;
  scene_c scene;
  camera_c *camera;
};
