#pragma once

#include <cstdint>
#include <string>

#include "platform/gl_context.h"

// A few lines of text in a dark box at the top left corner of every frame, drawn with a small
// built-in font of digits, capital letters (small ones show as capitals) and the common marks of
// punctuation (other characters show as spaces). It needs no texture and no other object of the
// context, so it survives the context being made anew, and it puts back every piece of state it
// changes: the frame outside its box and the renderer's view of the state stay as they were.
class text_overlay_c : public gl_overlay_c {
public:
  // Lines are separated by "\n".
  void SetText(const std::string &new_text) { text = new_text; }
  const std::string &GetText() const { return text; }
  // The box's size in pixels for the current text.
  void GetBoxSize(int32_t &width, int32_t &height) const;
  void Draw(int32_t width, int32_t height) override;

  static const int32_t margin = 8; // between the box and the window's corner
  static const int32_t scale = 2;  // screen pixels per font pixel

private:
  std::string text;
};
