// The text overlay over a real frame: it draws only inside its box in the top left corner, and
// the frames drawn after it are the frames drawn before it.

#include "platform/text_overlay.h"

#include <gtest/gtest.h>

#include "gl_frame.h"
#include "test_meshes.h"

namespace {

TEST_F(gl_frame_f, TextOverlayDrawsOnlyInItsCornerAndLeavesTheStateAlone) {
  Place(MakeSquare("square", 1.0f, Flat(1.0f, 0.0f, 0.0f)), 0.0f);
  Render();
  const std::vector<uint8_t> before = Frame();

  text_overlay_c overlay;
  overlay.SetText("TIME 12.34 S\nFPS 60.0\nPAUSED");
  int32_t box_width, box_height;
  overlay.GetBoxSize(box_width, box_height);
  const int32_t width = renderer.GetViewportWidth(), height = renderer.GetViewportHeight();
  overlay.Draw(width, height);
  const std::vector<uint8_t> with = Frame();

  // Rows of Frame() run from the bottom; the box hangs from the top left corner.
  const int32_t left = text_overlay_c::margin, right = left + box_width;
  const int32_t top = height - text_overlay_c::margin, bottom = top - box_height;
  int32_t changed_inside = 0, changed_outside = 0;
  for (int32_t y = 0; y < height; y++)
    for (int32_t x = 0; x < width; x++) {
      const size_t at = (size_t(y) * size_t(width) + size_t(x)) * 3;
      const bool changed = before[at] != with[at] || before[at + 1] != with[at + 1] ||
                           before[at + 2] != with[at + 2];
      const bool inside = x >= left && x < right && y >= bottom && y < top;
      (inside ? changed_inside : changed_outside) += changed ? 1 : 0;
    }
  EXPECT_EQ(changed_outside, 0);
  EXPECT_GT(changed_inside, box_width * box_height / 2); // the darkened box and its letters

  // The renderer's view of the state held: the next frame is the frame of before.
  Render();
  EXPECT_TRUE(Frame() == before);
}

} // namespace
