#pragma once

#include <cstdint>

// The random numbers of one run of a timeline: the stars of star balls and the streak angles of
// lens flares. One record serves every scene and renderer of the run, so two star balls made
// with equal parameters differ; a timeline built anew (a seek, a reload) takes a fresh record,
// and so shows the same stars and streaks as a fresh run of the program.
struct random_states_c {
  // Star balls: two 32-bit linear congruential states, both 0 at first; each draw steps both
  // and gives the low 16 bits of their product as a fraction of 65536.
  class starball_generator_c {
  public:
    float Next() {
      a = a * 134775813u + 22695477u;
      b = b * 22695477u + 134775813u;
      return float((a * b) & 0xFFFFu) / 65536.0f;
    }

    uint32_t a = 0;
    uint32_t b = 0;
  };

  starball_generator_c starballs;
  // Flare streaks: a 16-bit state; streak angles depend on the order pictures are drawn in.
  uint32_t flare_streaks = 0x053E4A51;
};
