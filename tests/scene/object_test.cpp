/*
 * Tests for how scene objects are placed. A fresh object is neutral. Update builds world_matrix,
 * world_position and world_rotation from pivot, scale, heading, pitch, bank, position and a
 * parent. An envelope's nine channels write into the placement fields, and Dump describes the
 * placement. Each placement test sets fields, then calls Update, then reads the world values, so
 * those values reflect only what was set before Update.
 */
#include "scene/object.h"

#include <sstream>

#include <gtest/gtest.h>

#include "tests/scene/expect_near.h"

#include "scene/envelope.h"

namespace {

// Maps a point from the item's own space into world space through the world matrix built by the
// item's last Update.
vec3_c Place(const vec3_c &local, const transformation_c &item) {
  return vec3_c().Transform(local, item.world_matrix);
}

TEST(Object, StartsNeutralWithTheNullObjectInterface) {
  object_c object("Null");
  EXPECT_STREQ(object.GetName(), "Null");
  ExpectNear(object.position, 0, 0, 0, 0);
  ExpectNear(object.scale, 1, 1, 1, 0);
  EXPECT_EQ(object.heading, 0.0f);
  EXPECT_EQ(object.parent, nullptr);
  EXPECT_EQ(object.target, nullptr);
  EXPECT_EQ(object.item_flags, 0);
  EXPECT_EQ(object.dissolve, 0.0f);
  EXPECT_EQ(object.morph_amount, 0.0f);
  ExpectNear(object.GetMinCorner(), 0, 0, 0, 0);
  ExpectNear(object.GetMaxCorner(), 0, 0, 0, 0);
  // A plain object has no animation of its own, so both time calls report success.
  EXPECT_TRUE(object.SetTime(3.0f));
  EXPECT_TRUE(object.AdvanceTime(0.1f));
  EXPECT_EQ(object.GetDependency(), nullptr);
  EXPECT_EQ(object.CountPoints() + object.CountFaces() + object.CountMaterials(), 0);
  // The placement of a fresh object is the identity.
  object.Update(nullptr);
  ExpectNear(Place(vec3_c(1, 2, 3), object), 1, 2, 3, 0);
}

TEST(Object, ScaleRotationAndPositionCompose) {
  object_c object("Box");
  object.scale.Set(2, 2, 2);
  object.heading = kPi / 2;
  object.position.Set(10, 0, 0);
  object.Update(nullptr);
  // Traced: (0, 0, 1) is scaled to (0, 0, 2), turned by heading pi/2 to (2, 0, 0), then moved to
  // (12, 0, 0).
  ExpectNear(Place(vec3_c(0, 0, 1), object), 12, 0, 0);
  ExpectNear(object.world_position, 10, 0, 0, 0);
  // The world rotation has no scale in it.
  ExpectNear(vec3_c(0, 0, 1).Transform(object.world_rotation), 1, 0, 0);
}

TEST(Object, PivotIsAppliedBeforeScaling) {
  object_c object("Pivoted");
  object.SetPivot(vec3_c(1, 0, 0));
  // SetPivot stores the negated point, the offset that carries the pivot to the origin before
  // scaling.
  ExpectNear(object.pivot, -1, 0, 0, 0);
  object.scale.Set(2, 2, 2);
  object.position.Set(4, 5, 6);
  object.Update(nullptr);
  // (1, 0, 0) plus the pivot offset is the origin, which scaling leaves alone. (2, 0, 0) becomes
  // (1, 0, 0), doubles to (2, 0, 0) and lands at (6, 5, 6).
  ExpectNear(Place(vec3_c(1, 0, 0), object), 4, 5, 6);
  ExpectNear(Place(vec3_c(2, 0, 0), object), 6, 5, 6);
}

TEST(Object, ChildFollowsParentPlacementButNotItsScaleInRotation) {
  object_c parent("Parent"), child("Child");
  parent.scale.Set(2, 2, 2);
  parent.heading = kPi / 2;
  parent.position.Set(10, 0, 0);
  parent.Update(nullptr);
  child.parent = &parent;
  child.position.Set(0, 0, 1);
  child.pitch = kPi / 2;
  child.Update(nullptr);

  // The child's (0, 0, 1) goes through the parent's matrix: it is scaled to (0, 0, 2), turned to
  // (2, 0, 0) and moved to (12, 0, 0).
  ExpectNear(child.world_position, 12, 0, 0);
  // Child pitch first, then the parent's heading: (0, 1, 0) -> (0, 0, 1) -> (1, 0, 0), unit length.
  ExpectNear(vec3_c(0, 1, 0).Transform(child.world_rotation), 1, 0, 0);
  // The world matrix carries the parent's scale: the child's local (0, 1, 0) is 2 units away.
  ExpectNear(Place(vec3_c(0, 1, 0), child), 14, 0, 0);
}

TEST(Object, OwnParentTakesPrecedenceOverTheEnclosingScene) {
  object_c enclosing("Nested"), own_parent("Own"), item("Item");
  enclosing.position.Set(100, 0, 0);
  enclosing.Update(nullptr);
  own_parent.position.Set(0, 7, 0);
  own_parent.Update(nullptr);
  item.position.Set(1, 0, 0);

  // With no parent of its own, the item is placed in the space of the object passed to Update, so
  // x is 100 + 1.
  item.Update(&enclosing);
  ExpectNear(item.world_position, 101, 0, 0, 0);
  item.parent = &own_parent;
  // Once a parent is set, the object passed to Update no longer counts: (1, 0, 0) + (0, 7, 0).
  item.Update(&enclosing);
  ExpectNear(item.world_position, 1, 7, 0, 0);
}

TEST(Object, NineChannelEnvelopeWritesThePlacement) {
  object_c object("Animated");
  // The key values land in this order: position x, y, z, then heading, pitch, bank, then scale x,
  // y, z. look_ahead and parent stay untouched.
  envelope_c envelope(1, object.Channels(), 9);
  const float key[9] = {1, 2, 3, 0.1f, 0.2f, 0.3f, 4, 5, 6};
  for (int i = 0; i < 9; i++)
    envelope.Key(0).values[i] = key[i];
  envelope.evaluate(0.0f);
  ExpectNear(object.position, 1, 2, 3, 0);
  EXPECT_EQ(object.heading, 0.1f);
  EXPECT_EQ(object.pitch, 0.2f);
  EXPECT_EQ(object.bank, 0.3f);
  ExpectNear(object.scale, 4, 5, 6, 0);
  EXPECT_EQ(object.look_ahead, 0);
  EXPECT_EQ(object.parent, nullptr);
}

std::string DumpOf(object_c &object) {
  std::ostringstream out;
  object.Dump(out);
  return out.str();
}

TEST(Object, DumpWritesPlacementInDegrees) {
  object_c object("Dumped");
  object.position.Set(1, 2.5f, -3);
  object.heading = kPi / 2;
  object.pitch = -kPi / 4;
  // Angles are written in degrees, so pi/2 prints as 90. Scale and pivot lines are left out while
  // they are neutral.
  EXPECT_EQ(DumpOf(object), "Position: 1 2.5 -3\nDirection: 90\xC2\xB0, -45\xC2\xB0, 0\xC2\xB0\n");

  object.scale.Set(2, 1, 1);
  EXPECT_EQ(DumpOf(object), "Position: 1 2.5 -3\nDirection: 90\xC2\xB0, -45\xC2\xB0, 0\xC2\xB0\n"
                            "Scale: 2 1 1\n");

  object.scale.Set(1, 1, 1);
  // The pivot prints as it was given to SetPivot, not as the negated stored offset.
  object.SetPivot(vec3_c(1, 0, -0.25f));
  EXPECT_EQ(DumpOf(object), "Position: 1 2.5 -3\nDirection: 90\xC2\xB0, -45\xC2\xB0, 0\xC2\xB0\n"
                            "Pivot Point: 1 0 -0.25\n");
}

} // namespace
