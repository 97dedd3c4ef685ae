#pragma once

#include <cstdint>

#include "base/scoped_setting.h"

// The 32-bit millisecond clock (it wraps like the Windows multimedia timer) and the sleep that
// goes with it. Tests install a clock of their own, and so do captures (fixed_step_clock_c).
class clock_c {
public:
  virtual ~clock_c() = default;
  virtual uint32_t Milliseconds() = 0;
  virtual void Sleep(uint32_t milliseconds) = 0;
  // Seconds from one reading to a later one: the unsigned difference (a wrap of the counter is
  // harmless) times 0.001. A clock whose steps are not whole milliseconds says so here.
  virtual double Seconds(uint32_t earlier, uint32_t later) {
    return double(later - earlier) * 0.001;
  }
};

uint32_t GetMilliseconds();
void SleepMilliseconds(uint32_t milliseconds);
// Seconds between two readings of GetMilliseconds.
double ElapsedSeconds(uint32_t earlier, uint32_t later);

// The program's clock: the system clock unless a clock_scope_c installs another one (null
// installs the system clock).
class clock_setting_c {
  friend class scoped_setting_c<clock_setting_c>;
  using value_t = clock_c *;
  static clock_c *Install(clock_c *clock);
};
using clock_scope_c = scoped_setting_c<clock_setting_c>;

// A clock that stands still until it is told to step, each step exactly 1/steps_per_second
// seconds, and whose sleeps return at once: a demo run on it shows the same thing at every tick
// however long the tick took. Its readings count steps.
class fixed_step_clock_c : public clock_c {
public:
  explicit fixed_step_clock_c(int32_t steps_per_second) : rate(steps_per_second) {}
  uint32_t Milliseconds() override { return steps; }
  void Sleep(uint32_t) override {}
  double Seconds(uint32_t earlier, uint32_t later) override {
    return double(later - earlier) / rate;
  }
  void Step() { steps++; }

private:
  int32_t rate;
  uint32_t steps = 0;
};
