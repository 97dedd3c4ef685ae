#pragma once

#include <cstdint>
#include <iosfwd>

#include "base/lists.h"
#include "base/strings.h"
#include "scene/entity.h"

class renderer_c;
class scene_c;
class camera_c;

// A placed item of a scene's object list. A plain object is a null object, used only as a
// parent or a target; meshes, nested scenes and sprites derive from it and keep the order of
// its virtual operations.
class object_c : public transformation_c, public dl_item_c<object_c> {
public:
  // Item flags. The low byte is common to all objects; the high byte belongs to each class.
  enum : uint16_t {
    ITEM_VISIBLE = 0x0001,        // drawn by the camera
    ITEM_LIT = 0x0002,            // scene lights apply
    ITEM_FOG = 0x0004,            // affected by fog
    ITEM_SHADOW_OPTIONS = 0x0038, // shadow options recorded from scene files; not drawn
  };

  explicit object_c(const char *object_name) : name(object_name) {}
  object_c(const object_c &) = delete;
  object_c &operator=(const object_c &) = delete;

  // world matrix = [translation(pivot)] * scale * Rz(bank) * Rx(pitch) * Ry(heading) *
  // translation(position) * parent's world matrix; world rotation without scale or translation.
  void Update(transformation_c *parent) override;
  ~object_c() override = default;
  // Corners of the object's bounding box in object space; a point at the origin here.
  virtual const vec3_c &GetMinCorner();
  virtual const vec3_c &GetMaxCorner();
  virtual void SetMorphTarget(object_c *morph_target);
  virtual void Draw(renderer_c *renderer, scene_c *scene, camera_c *camera, int32_t clip_flags);
  // Time of items with clocks of their own (nested scenes); false once they have stopped.
  virtual bool SetTime(float seconds);
  virtual bool AdvanceTime(double seconds);
  virtual void Step();
  virtual int32_t CountPoints();
  virtual int32_t CountFaces();
  virtual int32_t CountMaterials();
  // Writes the placement description: position, direction in degrees, and the scale and pivot
  // point when they are not the neutral ones.
  virtual void Dump(std::ostream &out);

  const char *GetName() const { return name; }
  // Sets or clears item flag bits.
  void SetItemFlag(uint16_t flag, bool on) {
    item_flags = on ? uint16_t(item_flags | flag) : uint16_t(item_flags & ~flag);
  }

  // The pivot point; stored negated, as the translation applied before scaling.
  void SetPivot(const vec3_c &point) { pivot.Set(-point.x, -point.y, -point.z); }
  vec3_c GetPivot() const { return vec3_c(0.0f - pivot.x, 0.0f - pivot.y, 0.0f - pivot.z); }

  vec3_c pivot;              // minus the pivot point
  float morph_amount = 0.0f; // metamorph level 0..1
  float dissolve = 0.0f;     // 0 opaque, 1 fully dissolved (not drawn)
  uint16_t item_flags = 0;

private:
  string_c name;
};
