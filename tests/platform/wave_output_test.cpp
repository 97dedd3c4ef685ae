#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "platform/wave_output.h"

namespace {

double Milliseconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since)
      .count();
}

// A stream closed while the keeper lives leaves its device open for the next stream of its
// format, which starts empty; closing a device for real waits for its buffer to drain (two
// buffers of 4096 samples, over 300 ms at 22050 Hz), so five reopenings taking far less than
// one such wait show the device was kept. Another format gets a device of its own, and once the
// keeper and the streams are gone the sound subsystem is shut down as before.
TEST(SoundDeviceKeeper, StreamsOfOneFormatPlayOnTheKeptDevice) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  const std::vector<uint8_t> sound(4096, 0);
  {
    sound_device_keeper_c keeper;
    wave_output_c output;
    ASSERT_TRUE(output.Open(22050, true, 16, 1024, 4));
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 5; i++) {
      output.Write(sound.data(), int32_t(sound.size()));
      output.SetWaitOnClose(false);
      output.Close();
      ASSERT_TRUE(output.Open(22050, true, 16, 1024, 4));
      EXPECT_EQ(output.GetSubmittedBytes(), 0u);
      EXPECT_EQ(output.GetPlayedBytes(), 0u);
      EXPECT_FALSE(output.IsPaused());
    }
    EXPECT_LT(Milliseconds(start), 150.0);

    // The dummy driver opens one device at a time: the kept one must be closed for this.
    output.SetWaitOnClose(false);
    output.Close();
    ASSERT_TRUE(output.Open(44100, false, 16, 1024, 4));
    output.Write(sound.data(), int32_t(sound.size()));
    EXPECT_EQ(output.GetSubmittedBytes(), sound.size());
    output.SetWaitOnClose(false);
    output.Close();
  }
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

} // namespace
