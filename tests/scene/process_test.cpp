// Screen processes of the scene model: their descriptions, and the star ball's shared generator
// and the points it places.

#include "scene/dots.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "scene/process.h"
#include "scene_support.h"
#include "tests/support/fatal_error.h"

namespace {

TEST(Process, EachKindDescribesItself) {
  struct case_c {
    std::unique_ptr<process_c> process;
    const char *text;
  };
  starball_c::generator_c generator;
  case_c cases[] = {
      {std::make_unique<multiply_c>("Fade", vec3_c(0.5f, 0.5f, 0.5f)),
       "MULTIPLY \"Fade\"\nColor: 0.5 0.5 0.5\n"},
      {std::make_unique<blend_c>("Flash", vec3_c(1.0f, 0.75f, 0.125f), 0.25f),
       "BLEND \"Flash\"\nColor: 1 0.75 0.125\nAlpha: 0.25\n"},
      {std::make_unique<dots_c>("Dust", 0), "DOTS \"Dust\"\nPoints: 0\n"},
      {std::make_unique<starball_c>("Stars", 12, vec3_c(), 5.0f, vec3_c(1, 1, 1), vec3_c(1, 1, 1),
                                    generator),
       "DOTS \"Stars\"\nPoints: 12\n"},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(DumpOf(*c.process), c.text);
  }
}

TEST(Process, PointsThatCannotBeAllocatedAreOutOfMemory) {
  EXPECT_EQ(FatalErrorOf([] { dots_c("Dust", -1); }), "K7R|Dust|Out of memory!");
  EXPECT_EQ(FatalErrorOf([] {
              starball_c::generator_c generator;
              starball_c("Stars", -3, vec3_c(), 1.0f, vec3_c(), vec3_c(), generator);
            }),
            "K7R|Stars|Out of memory!");
}

TEST(Starball, TheGeneratorStepsTwoStatesFromZero) {
  // A = A x 134775813 + 22695477 and B = B x 22695477 + 134775813 (mod 2^32); r is the low 16
  // bits of A x B over 65536, worked out apart from the engine.
  starball_c::generator_c generator;
  const struct {
    uint32_t a, b;
    float r;
  } draws[] = {
      {22695477u, 134775813u, 56073 / 65536.0f},
      {2987993406u, 3100073742u, 17252 / 65536.0f},
      {2936804459u, 2167502315u, 42297 / 65536.0f},
      {2725634124u, 953255852u, 50960 / 65536.0f},
  };
  for (const auto &draw : draws) {
    EXPECT_EQ(generator.Next(), draw.r);
    EXPECT_EQ(generator.a, draw.a);
    EXPECT_EQ(generator.b, draw.b);
  }
}

TEST(Starball, StarsLieInTheBallWithMixedColoursFromTheSharedGenerator) {
  const vec3_c center(1.0f, 2.0f, 3.0f), red(1.0f, 0.0f, 0.0f), blue(0.0f, 0.0f, 1.0f);
  const float radius = 10.0f, pi = 3.14159265f;
  starball_c::generator_c generator, replay = generator;
  starball_c first("First", 50, center, radius, red, blue, generator);
  starball_c second("Second", 50, center, radius, red, blue, generator);

  // Replayed from where the first ball started: four draws a star, distance d, turn about y by
  // t, about x by p, colour mix m. (0, 0, d) turned by t about y is d (sin t, 0, cos t); then by
  // p about x, d (sin t, -sin p cos t, cos p cos t).
  for (const starball_c *ball : {&first, &second}) {
    for (int32_t i = 0; i < ball->GetCount(); i++) {
      SCOPED_TRACE(ball->GetName() + std::string(" star ") + std::to_string(i));
      const float d = replay.Next() * radius, t = replay.Next() * 2 * pi;
      const float p = replay.Next() * pi, m = replay.Next();
      const dots_c::point_c &star = ball->GetPoints()[i];
      EXPECT_NEAR(star.position.x, center.x + d * std::sin(t), 1e-4f);
      EXPECT_NEAR(star.position.y, center.y - d * std::sin(p) * std::cos(t), 1e-4f);
      EXPECT_NEAR(star.position.z, center.z + d * std::cos(p) * std::cos(t), 1e-4f);
      EXPECT_NEAR(star.color.x, 1.0f - m, 1e-6f);
      EXPECT_EQ(star.color.y, 0.0f);
      EXPECT_NEAR(star.color.z, m, 1e-6f);
    }
  }
  EXPECT_EQ(generator.a, replay.a);
  EXPECT_EQ(generator.b, replay.b);
  // Equal parameters, yet the second ball draws other stars.
  int same = 0;
  for (int32_t i = 0; i < 50; i++)
    same += first.GetPoints()[i].position.x == second.GetPoints()[i].position.x;
  EXPECT_EQ(same, 0);
}

} // namespace
