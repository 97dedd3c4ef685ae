#include "platform/clock.h"

#include <SDL.h>

namespace {

class system_clock_c : public clock_c {
public:
  uint32_t Milliseconds() override { return SDL_GetTicks(); }
  void Sleep(uint32_t milliseconds) override { SDL_Delay(milliseconds); }
};

system_clock_c system_clock;
clock_c *current_clock = &system_clock;

} // namespace

uint32_t GetMilliseconds() { return current_clock->Milliseconds(); }
void SleepMilliseconds(uint32_t milliseconds) { current_clock->Sleep(milliseconds); }
double ElapsedSeconds(uint32_t earlier, uint32_t later) {
  return current_clock->Seconds(earlier, later);
}

clock_c *clock_setting_c::Install(clock_c *clock) {
  clock_c *previous = current_clock;
  current_clock = clock ? clock : &system_clock;
  return previous;
}
