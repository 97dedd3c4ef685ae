#pragma once

#include <cstdint>

// What a lens flare's picture looks like: 21 members of 32 bits, in this order (the LightWave
// scene loader fills them by index). Colours are packed 0x00RRGGBB, angles in radians. The flare
// cache compares all 84 bytes, so equal records share one texture.
class flare_params_c {
public:
  static const int32_t MEMBER_COUNT = 21;

  uint32_t color = 0;             // 0: no streaks
  float scale = 1.0f;             // 0: an empty picture
  uint32_t glow_color = 0xFF0000; // at the glow's rim
  float glow_size = 2.0f;         // radius, in half diagonals of the picture
  float glow_falloff = 16.0f;     // exponent of the glow's fall-off
  uint32_t ring_color = 0x280A05;
  float ring_size = 0.22f; // radius, in half edges of the picture
  float ring_width = 0.02f;
  float star_angle = 1.5707964f; // of the first star streak, counter-clockwise from +x
  int32_t star_count = 0;
  float star_length = 1.0f;
  float star_width = 0.07f;
  float star_intensity = 0.18f;  // scales the flare colour
  int32_t second_star_count = 0; // between the streaks of the first star
  float second_star_length = 0.5f;
  float second_star_width = 0.07f;
  float second_star_intensity = 0.1f;
  int32_t streak_count = 50; // random streaks
  float streak_length = 1.0f;
  float streak_width = 0.016666668f;
  float streak_intensity = 0.03f;

  // Streak counts taken from files: negative counts draw nothing and counts above MAX_STREAKS
  // are taken as MAX_STREAKS, so that no file makes a picture that takes minutes to draw.
  static const int32_t MAX_STREAKS = 1024;
  static int32_t BoundStreakCount(double count);

  // The members as their 32-bit patterns, in order.
  void GetMembers(uint32_t members[MEMBER_COUNT]) const;
  // The wrapping 32-bit sum of the members' patterns: a short fingerprint for statistics.
  uint32_t ControlSum() const;
  bool operator==(const flare_params_c &other) const;
};

static_assert(sizeof(flare_params_c) == 84, "the flare record is 21 members of 32 bits");
