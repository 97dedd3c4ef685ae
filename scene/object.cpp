/*
 * Supplies the null object's default behaviour and its world matrix. Update builds the world
 * matrix from scaling (after the pivot translation when a pivot is set), then rotation, then the
 * placement PlaceInParent returns. The other virtual operations do nothing or return neutral
 * values.
 */
#include "scene/object.h"

#include <ostream>

void object_c::Update(transformation_c *enclosing) {
  mat34_c scaling, step;
  // A zero pivot skips the translation, leaving only the scale.
  if (pivot.x != 0.0f || pivot.y != 0.0f || pivot.z != 0.0f)
    scaling.SetTranslation(pivot).Multiply(step.SetScale(scale));
  else
    scaling.SetScale(scale);

  mat34_c rotation;
  rotation.SetRotation(heading, pitch, bank);
  const mat34_c translation = PlaceInParent(rotation, enclosing);
  // The product order is scaling, then rotation, then the translation into the parent.
  world_matrix.SetProduct(scaling, rotation).Multiply(translation);
}

namespace {
// The corners of an object without a bounding box.
const vec3_c origin;
} // namespace

const vec3_c &object_c::GetMinCorner() { return origin; }

const vec3_c &object_c::GetMaxCorner() { return origin; }

void object_c::SetMorphTarget(object_c *) {}

void object_c::Draw(renderer_c *, scene_c *, camera_c *, int32_t) {}

// An object without a clock never reports that it has stopped.
bool object_c::SetTime(float) { return true; }

bool object_c::AdvanceTime(double) { return true; }

void object_c::Step() {}

int32_t object_c::CountPoints() { return 0; }

int32_t object_c::CountFaces() { return 0; }

int32_t object_c::CountMaterials() { return 0; }

void object_c::Dump(std::ostream &out) {
  DumpPlacement(out);
  if (pivot.x != 0.0f || pivot.y != 0.0f || pivot.z != 0.0f) {
    // The stored negation is undone with 0.0f - x, which gives +0 for a zero component. A stored
    // pivot of (-1, 0, 2) prints "1 0 -2".
    const vec3_c point = GetPivot();
    out << "Pivot Point: " << point.x << ' ' << point.y << ' ' << point.z << '\n';
  }
}
