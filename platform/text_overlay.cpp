#include "platform/text_overlay.h"

#include <SDL_opengl.h>
#include <algorithm>

namespace {

// 5 x 7 glyphs, one row a byte from the top, bit 4 the leftmost column.
struct glyph_c {
  char c;
  uint8_t rows[7];
};

const glyph_c glyphs[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}},
    {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}},
    {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}},
    {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}},
    {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}},
    {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}},
    {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}},
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
    {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}},
    {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}},
    {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
};

const int32_t glyph_width = 5, glyph_height = 7;
const int32_t advance = glyph_width + 1, line_height = glyph_height + 3;
const int32_t padding = 4; // inside the box, in screen pixels

const glyph_c *Find(char c) {
  for (const glyph_c &glyph : glyphs)
    if (glyph.c == c)
      return &glyph;
  return nullptr;
}

} // namespace

void text_overlay_c::GetBoxSize(int32_t &width, int32_t &height) const {
  int32_t columns = 0, lines = 1, column = 0;
  for (char c : text) {
    if (c == '\n') {
      lines++;
      column = 0;
      continue;
    }
    columns = std::max(columns, ++column);
  }
  width = columns * advance * scale + 2 * padding;
  height = lines * line_height * scale + 2 * padding;
}

void text_overlay_c::Draw(int32_t width, int32_t height) {
  if (text.empty())
    return;
  int32_t box_width, box_height;
  GetBoxSize(box_width, box_height);

  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(0, width, height, 0, -1, 1); // y down from the top left corner
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glViewport(0, 0, width, height);
  for (GLenum cap : {GL_DEPTH_TEST, GL_TEXTURE_2D, GL_LIGHTING, GL_FOG, GL_CULL_FACE, GL_ALPHA_TEST,
                     GL_SCISSOR_TEST, GL_POLYGON_SMOOTH})
    glDisable(cap);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

  glBegin(GL_QUADS);
  glColor4f(0.0f, 0.0f, 0.0f, 0.6f);
  const float x0 = float(margin), y0 = float(margin);
  glVertex2f(x0, y0);
  glVertex2f(x0 + float(box_width), y0);
  glVertex2f(x0 + float(box_width), y0 + float(box_height));
  glVertex2f(x0, y0 + float(box_height));
  glColor4f(1.0f, 1.0f, 0.6f, 1.0f);
  int32_t line = 0, column = 0;
  for (char c : text) {
    if (c == '\n') {
      line++;
      column = 0;
      continue;
    }
    if (const glyph_c *glyph = Find(c))
      for (int32_t row = 0; row < glyph_height; row++)
        for (int32_t bit = 0; bit < glyph_width; bit++) {
          if (!(glyph->rows[row] & (0x10 >> bit)))
            continue;
          const float x = x0 + float(padding + (column * advance + bit) * scale);
          const float y = y0 + float(padding + (line * line_height + row) * scale);
          glVertex2f(x, y);
          glVertex2f(x + scale, y);
          glVertex2f(x + scale, y + scale);
          glVertex2f(x, y + scale);
        }
    column++;
  }
  glEnd();

  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glPopAttrib();
}
