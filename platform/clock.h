#pragma once

#include <cstdint>

// The 32-bit millisecond clock (it wraps like the Windows multimedia timer) and the sleep that
// goes with it. Tests install a clock of their own.
class clock_c {
public:
  virtual ~clock_c() = default;
  virtual uint32_t Milliseconds() = 0;
  virtual void Sleep(uint32_t milliseconds) = 0;
};

uint32_t GetMilliseconds();
void SleepMilliseconds(uint32_t milliseconds);

// Installs a clock and returns the previous one; null puts the system clock back.
clock_c *SetClock(clock_c *clock);
