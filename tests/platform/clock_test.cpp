// The fixed-step clock that captures run on.
#include <gtest/gtest.h>

#include "platform/clock.h"

namespace {

TEST(FixedStepClock, StepsAreExactFractionsOfASecondAndSleepsTakeNoTime) {
  for (int32_t fps : {60, 30, 25, 7}) {
    SCOPED_TRACE(fps);
    fixed_step_clock_c clock(fps);
    clock_scope_c installed(&clock);
    uint32_t start = GetMilliseconds();
    SleepMilliseconds(500); // a wave output's wait must not move a capture's time
    EXPECT_EQ(GetMilliseconds(), start);
    for (int i = 0; i < 3 * fps; i++)
      clock.Step();
    uint32_t now = GetMilliseconds();
    EXPECT_EQ(ElapsedSeconds(now - 1, now), 1.0 / fps);
    EXPECT_EQ(ElapsedSeconds(start, now), 3.0);
  }
}

TEST(SystemClock, ReadingsAreMillisecondsThatMayWrap) {
  EXPECT_EQ(ElapsedSeconds(1000, 1250), 0.25);
  EXPECT_EQ(ElapsedSeconds(0xFFFFFF00u, 0x100u), 0.512);
}

} // namespace
