#include "scene/process.h"

#include <ostream>

#include "scene/renderer.h"

void process_c::Dump(std::ostream &out) { out << "PROCESS \"" << GetName() << "\"\n"; }

void multiply_c::Run(renderer_c *renderer, scene_c *, camera_c *) {
  renderer->MultiplyScreen(color);
}

void multiply_c::Dump(std::ostream &out) {
  out << "MULTIPLY \"" << GetName() << "\"\nColor: " << color.x << ' ' << color.y << ' ' << color.z
      << '\n';
}

void blend_c::Run(renderer_c *renderer, scene_c *, camera_c *) {
  renderer->BlendScreen(color, alpha);
}

void blend_c::Dump(std::ostream &out) {
  out << "BLEND \"" << GetName() << "\"\nColor: " << color.x << ' ' << color.y << ' ' << color.z
      << "\nAlpha: " << alpha << '\n';
}
