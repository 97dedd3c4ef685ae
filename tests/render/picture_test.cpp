// The generated pictures: specular maps and lens flares.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "image/image.h"
#include "render/flare.h"
#include "render/highlight_picture.h"
#include "scene/random_states.h"
#include "tests/support/fatal_error.h"

namespace {

const float PI = 3.14159265f;

TEST(SpecularMap, CentreHalfwayAndRimForTwoGlossinessValues) {
  struct {
    float glossiness;
    uint8_t centre, halfway, inside_rim, rim;
  } cases[] = {
      // t = 1, 0.5, 1/32 and 0, raised to the glossiness, times 255, truncated
      {1.0f, 255, 127, 7, 0},
      {4.0f, 255, 15, 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.glossiness);
    image_c image;
    image.Create(64, 64, -24, 3); // the pad is skipped, not drawn
    std::memset(image.pixels, 0xAA, size_t(image.RowSize()) * 64);
    DrawSpecularMap(image, c.glossiness);
    auto at = [&](int32_t x, int32_t y) {
      const uint8_t *p = image.pixels + (y + 32) * image.RowSize() + (x + 32) * 3;
      EXPECT_TRUE(p[0] == p[1] && p[1] == p[2]) << x << ", " << y;
      return p[0];
    };
    EXPECT_EQ(at(0, 0), c.centre);
    EXPECT_EQ(at(16, 0), c.halfway);
    EXPECT_EQ(at(0, -16), c.halfway);
    EXPECT_EQ(at(-31, 0), c.inside_rim);
    EXPECT_EQ(at(-32, 0), c.rim);
    EXPECT_EQ(at(-32, -32), 0); // the corner lies outside the disc
    EXPECT_EQ(image.pixels[image.RowSize() - 1], 0xAA);
  }
}

TEST(SpecularMap, OnlyThreeBytePixels) {
  image_c image;
  image.Create(8, 8, 32, 0);
  EXPECT_EQ(FatalErrorOf([&] { DrawSpecularMap(image, 1.0f); }),
            "K7R|(none)|Unsupported color depth!");
}

// A 32-bit flare picture (B, G, R, 0) of the given edge.
class flare_picture_f : public ::testing::Test {
protected:
  void Draw(const flare_params_c &params, int32_t size = 64) {
    image.Create(size, size, 32, 0);
    std::memset(image.pixels, 0x55, size_t(size) * size * 4);
    DrawFlare(image, params, random_state);
  }
  // The pixel at (x, y) in glow coordinates: row y + H/2 from the top.
  const uint8_t *Centred(int32_t x, int32_t y) const {
    return image.pixels + ((y + image.height / 2) * image.width + x + image.width / 2) * 4;
  }
  // The pixel at (x, y) with y up, the way streaks are laid out: row H/2 - 1 - y from the top.
  const uint8_t *YUp(int32_t x, int32_t y) const {
    return image.pixels + ((image.height / 2 - 1 - y) * image.width + x + image.width / 2) * 4;
  }
  // Whether the pixel at the distance in the direction (degrees, counter-clockwise, y up) is lit.
  bool LitToward(float degrees, float distance = 20.0f) const {
    float a = degrees * PI / 180.0f;
    const uint8_t *p = YUp(int32_t(std::lround(distance * std::cos(a))),
                           int32_t(std::lround(distance * std::sin(a))));
    return p[0] || p[1] || p[2];
  }
  // Streaks alone: white flare colour, no glow, no ring, no random streaks.
  static flare_params_c StreaksOnly() {
    flare_params_c params;
    params.color = 0xFFFFFF;
    params.glow_size = 0.0f;
    params.ring_color = 0;
    params.streak_count = 0;
    return params;
  }
  std::vector<uint8_t> Pixels() const {
    return std::vector<uint8_t>(image.pixels, image.pixels + image.width * image.height * 4);
  }
  image_c image;
  uint32_t random_state = random_states_c().flare_streaks;
};

TEST_F(flare_picture_f, DefaultRecordIsGlowAndRingOnly) {
  flare_params_c params;
  Draw(params, 256);
  // White at the centre, black at the edges, the fourth byte always 0.
  EXPECT_EQ(std::vector<uint8_t>(Centred(0, 0), Centred(0, 0) + 4),
            std::vector<uint8_t>({255, 255, 255, 0}));
  for (const uint8_t *p : {Centred(-128, -128), Centred(127, 0), Centred(0, -128)})
    EXPECT_EQ(std::vector<uint8_t>(p, p + 4), std::vector<uint8_t>(4, 0));
  for (int32_t i = 0; i < 256 * 256; i++)
    ASSERT_EQ(image.pixels[i * 4 + 3], 0) << i;
  // Without streaks the picture depends on the distance from the centre alone.
  const uint8_t *first = Centred(60, 0);
  for (const uint8_t *p :
       {Centred(0, 60), Centred(-60, 0), Centred(0, -60), Centred(36, 48), Centred(-48, -36)})
    EXPECT_EQ(std::memcmp(p, first, 4), 0);
  // The glow is in the red hue of its edge colour: red leads, blue and green far behind.
  const uint8_t *glow = Centred(40, 0);
  EXPECT_GT(glow[2], 2 * glow[1]);
  EXPECT_GE(glow[0], glow[1]);
  // The ring (0x280A05 at radius 0.22 x 127 = 27.9) lifts red above the glow inside it.
  EXPECT_GT(Centred(28, 0)[2], Centred(25, 0)[2] + 20);
  EXPECT_GT(Centred(28, 0)[1], Centred(25, 0)[1]);
}

TEST_F(flare_picture_f, OtherDepthsAreConvertedAndPadsRefused) {
  flare_params_c params;
  Draw(params);
  image_c rgb;
  rgb.Create(64, 64, -24, 0);
  DrawFlare(rgb, params, random_state);
  for (int32_t i = 0; i < 64 * 64; i++) {
    ASSERT_EQ(rgb.pixels[i * 3 + 0], image.pixels[i * 4 + 2]) << i;
    ASSERT_EQ(rgb.pixels[i * 3 + 1], image.pixels[i * 4 + 1]) << i;
    ASSERT_EQ(rgb.pixels[i * 3 + 2], image.pixels[i * 4 + 0]) << i;
  }
  image_c padded;
  padded.Create(64, 64, 32, 2);
  EXPECT_EQ(FatalErrorOf([&] { DrawFlare(padded, params, random_state); }),
            "IMAGE|(none)|Modulo must be 0!");
  image_c grey;
  grey.Create(64, 64, 8, 0);
  EXPECT_EQ(FatalErrorOf([&] { DrawFlare(grey, params, random_state); }),
            "IMAGE|(none)|Unsupported color depth!");
}

TEST_F(flare_picture_f, ScaleZeroIsEmpty) {
  flare_params_c params = StreaksOnly();
  params.star_count = 4;
  params.scale = 0.0f;
  Draw(params);
  EXPECT_EQ(Pixels(), std::vector<uint8_t>(64 * 64 * 4, 0));
}

TEST_F(flare_picture_f, GlowFallOffThatIsNoNumberOrNegativeEndsBlackAtTheRim) {
  for (float falloff : {std::numeric_limits<float>::quiet_NaN(), -1.0f}) {
    SCOPED_TRACE(falloff);
    flare_params_c params;
    params.ring_color = 0;
    params.glow_falloff = falloff;
    params.glow_size = 0.5f; // the rim at half the half diagonal: 22.6 pixels
    Draw(params);
    EXPECT_EQ(std::vector<uint8_t>(Centred(0, 0), Centred(0, 0) + 4),
              std::vector<uint8_t>({255, 255, 255, 0}));
    for (const uint8_t *p : {Centred(-32, -32), Centred(31, 0), Centred(20, 20)})
      EXPECT_EQ(std::vector<uint8_t>(p, p + 4), std::vector<uint8_t>(4, 0));
  }
}

// Records of any bit pattern (counts kept small so that the run stays short) on pictures down
// to a single pixel: the picture stays inside its pixels, and a 32-bit picture keeps its fourth
// byte 0.
TEST_F(flare_picture_f, AnyRecordGivesAPicture) {
  std::mt19937 random(7);
  for (int32_t round = 0; round < 400; round++) {
    uint32_t members[flare_params_c::MEMBER_COUNT];
    for (uint32_t &member : members)
      member = random();
    // Some whole colours and ordinary floats too, so that every part of the picture is drawn.
    if (round % 2) {
      members[0] |= 0x808080;
      for (int32_t i : {1, 3, 4, 6, 7, 8, 10, 11, 12, 14, 15, 16, 18, 19, 20}) {
        float value = float(int32_t(random() % 400) - 100) / 100.0f;
        std::memcpy(&members[i], &value, sizeof(value));
      }
    }
    for (int32_t i : {9, 13, 17})
      members[i] = uint32_t(int32_t(random() % 8) - 2);
    flare_params_c params;
    std::memcpy(static_cast<void *>(&params), members, sizeof(members));
    int32_t size = 1 << (round % 5);
    SCOPED_TRACE(testing::Message() << "round " << round << ", " << size << " pixels");
    Draw(params, size);
    for (int32_t i = 0; i < size * size; i++)
      ASSERT_EQ(image.pixels[i * 4 + 3], 0) << i;
    image_c rgb;
    rgb.Create(size, 1, -24, 0);
    DrawFlare(rgb, params, random_state);
    EXPECT_EQ(rgb.depth, -24);
    EXPECT_EQ(rgb.width, size);
  }
}

TEST_F(flare_picture_f, StarStreaksPointCounterClockwiseWithYUp) {
  struct {
    int32_t count, second_count;
    float angle;
    std::vector<float> lit, dark;
  } cases[] = {
      {1, 0, 0.0f, {0}, {90, 180, 270}},
      {1, 0, PI / 2, {90}, {0, 180, 270}},
      {4, 0, PI / 2, {0, 90, 180, 270}, {45, 135, 225, 315}},
      // The second star sits between: from the star angle + 180 degrees / its count.
      {0, 4, PI / 2, {45, 135, 225, 315}, {0, 90, 180, 270}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " + " << c.second_count << " at " << c.angle);
    flare_params_c params = StreaksOnly();
    params.star_count = c.count;
    params.second_star_count = c.second_count;
    params.second_star_length = 1.0f;
    params.star_angle = c.angle;
    params.star_intensity = params.second_star_intensity = 1.0f;
    Draw(params);
    for (float degrees : c.lit)
      EXPECT_TRUE(LitToward(degrees)) << degrees;
    for (float degrees : c.dark)
      EXPECT_FALSE(LitToward(degrees)) << degrees;
  }
  // Along a streak the colour fades with the distance: 1 - 15 / 31 of the intensity.
  flare_params_c params = StreaksOnly();
  params.color = 0x804020;
  params.star_count = 1;
  params.star_intensity = 1.0f;
  Draw(params);
  const uint8_t *p = YUp(0, 15);
  EXPECT_EQ(std::vector<uint8_t>(p, p + 4), std::vector<uint8_t>({16, 33, 66, 0}));
}

TEST_F(flare_picture_f, RandomStreaksFollowTheSharedRandomState) {
  flare_params_c params = StreaksOnly();
  params.streak_intensity = 1.0f;
  params.streak_width = 0.1f;
  params.streak_count = 2;
  random_state = random_states_c().flare_streaks;
  Draw(params);
  // The states after 0x4A51: 4294 and 52479 of 65536 turns.
  EXPECT_TRUE(LitToward(360.0f * 4294 / 65536));
  EXPECT_TRUE(LitToward(360.0f * 52479 / 65536));
  EXPECT_FALSE(LitToward(180.0f));
  std::vector<uint8_t> first = Pixels();
  // The next picture goes on from there (8908 and 23613), even for another record.
  params.streak_width = 0.12f;
  Draw(params);
  EXPECT_TRUE(LitToward(360.0f * 8908 / 65536));
  EXPECT_TRUE(LitToward(360.0f * 23613 / 65536));
  EXPECT_FALSE(LitToward(360.0f * 4294 / 65536));
  EXPECT_NE(Pixels(), first);
}

TEST_F(flare_picture_f, BrightStreaksSaturate) {
  flare_params_c params = StreaksOnly();
  params.star_count = 8;
  params.second_star_count = 8;
  params.star_intensity = params.second_star_intensity = 100.0f;
  params.streak_count = 20;
  params.streak_intensity = 100.0f;
  Draw(params);
  const uint8_t *p = YUp(0, 0);
  EXPECT_EQ(std::vector<uint8_t>(p, p + 4), std::vector<uint8_t>({255, 255, 255, 0}));
}

TEST(FlareParams, DefaultsAndControlSum) {
  flare_params_c params;
  uint32_t members[flare_params_c::MEMBER_COUNT];
  params.GetMembers(members);
  // Colours and counts as integers, the rest as floats, by index.
  const uint32_t integers[][2] = {{0, 0}, {2, 0xFF0000}, {5, 0x280A05}, {9, 0}, {13, 0}, {17, 50}};
  for (const auto &member : integers)
    EXPECT_EQ(members[member[0]], member[1]) << member[0];
  const struct {
    int32_t index;
    float value;
  } floats[] = {{1, 1.0f},       {3, 2.0f},  {4, 16.0f},  {6, 0.22f},         {7, 0.02f},
                {8, 1.5707964f}, {10, 1.0f}, {11, 0.07f}, {12, 0.18f},        {14, 0.5f},
                {15, 0.07f},     {16, 0.1f}, {18, 1.0f},  {19, 1.0f / 60.0f}, {20, 0.03f}};
  for (const auto &member : floats) {
    float value;
    std::memcpy(&value, &members[member.index], sizeof(value));
    EXPECT_EQ(value, member.value) << member.index;
  }
  // The wrapping sum of the 21 patterns above.
  EXPECT_EQ(params.ControlSum(), 0xab975aedu);
  flare_params_c other;
  EXPECT_TRUE(params == other);
  other.streak_width = std::nextafter(other.streak_width, 1.0f);
  EXPECT_FALSE(params == other);
}

} // namespace
