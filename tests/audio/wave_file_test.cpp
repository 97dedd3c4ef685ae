// The WAV file that stands in for the sound card in a capture, on a fixed-step clock.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "audio/wave_file.h"
#include "platform/clock.h"
#include "tests/support/file_bytes.h"

namespace {

uint32_t LE(const std::string &bytes, size_t at, int count) {
  uint32_t value = 0;
  for (int i = count - 1; i >= 0; i--)
    value = value << 8 | uint8_t(bytes[at + i]);
  return value;
}

// Bytes that are never silence and never repeat within a test.
std::string Sound(size_t bytes, int seed) {
  std::string s(bytes, '\0');
  for (size_t i = 0; i < bytes; i++)
    s[i] = char(1 + (i * 7 + size_t(seed) * 13) % 251);
  return s;
}

class wave_file_f : public ::testing::Test {
protected:
  void TearDown() override { std::remove(name.c_str()); }
  void StepTo(uint32_t step) {
    while (GetMilliseconds() < step)
      clock.Step();
  }

  fixed_step_clock_c clock{10}; // a tenth of a second per step
  clock_scope_c installed{&clock};
  std::string name = "wave_file_test_" + std::to_string(getpid()) + ".wav";
};

TEST_F(wave_file_f, HeaderDescribesTheSamples) {
  struct {
    int32_t rate;
    bool stereo;
  } cases[] = {{8000, false}, {44100, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.rate);
    wave_file_c wave;
    ASSERT_TRUE(wave.Open(name.c_str(), GetMilliseconds(), c.rate, c.stereo, 16, 1000, 4));
    clock.Step();
    wave.Close();
    std::string file = ReadFileBytes(name);
    uint32_t channels = c.stereo ? 2 : 1;
    uint32_t data = uint32_t(c.rate / 10) * channels * 2; // one step of silence
    ASSERT_EQ(file.size(), 44 + data);
    EXPECT_EQ(file.substr(0, 4), "RIFF");
    EXPECT_EQ(LE(file, 4, 4), 36 + data);
    EXPECT_EQ(file.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(LE(file, 16, 4), 16u);                             // format chunk size
    EXPECT_EQ(LE(file, 20, 2), 1u);                              // PCM
    EXPECT_EQ(LE(file, 22, 2), channels);                        // channels
    EXPECT_EQ(LE(file, 24, 4), uint32_t(c.rate));                // frames per second
    EXPECT_EQ(LE(file, 28, 4), uint32_t(c.rate) * channels * 2); // bytes per second
    EXPECT_EQ(LE(file, 32, 2), channels * 2);                    // bytes per frame
    EXPECT_EQ(LE(file, 34, 2), 16u);                             // bits per sample
    EXPECT_EQ(file.substr(36, 4), "data");
    EXPECT_EQ(LE(file, 40, 4), data);
    EXPECT_EQ(file.find_first_not_of('\0', 44), std::string::npos);
  }
}

TEST_F(wave_file_f, RefusesWhatTheSoundCardRefuses) {
  wave_file_c wave;
  EXPECT_FALSE(wave.Open(name.c_str(), 0, 8000, false, 8, 1000, 4));
  EXPECT_FALSE(wave.Open(name.c_str(), 0, 8000, false, 16, 0, 4));
  EXPECT_FALSE(wave.Open(name.c_str(), 0, 8000, false, 16, 1000, 0));
  EXPECT_FALSE(wave.Open(name.c_str(), 0, 0, false, 16, 1000, 4));
  EXPECT_FALSE(wave.IsOpen());
  EXPECT_FALSE(std::filesystem::exists(name));
}

// 8000 Hz mono: a step is 800 frames, 1600 bytes.
TEST_F(wave_file_f, AudioPlaysFromItsWriteOnWithSilenceBeforeAndWhereTheQueueRanDry) {
  std::string a = Sound(1000, 1), b = Sound(3000, 2);
  StepTo(1); // opened after the start: the file still begins there
  wave_file_c wave;
  ASSERT_TRUE(wave.Open(name.c_str(), 0, 8000, false, 16, 4000, 2));
  StepTo(2);
  wave.Write(a.data(), int32_t(a.size()));
  StepTo(3);
  wave.Write(b.data(), int32_t(b.size()));
  StepTo(6);
  wave.SetWaitOnClose(false);
  wave.Close();
  // a from step 2 runs dry 300 frames before step 3, b ends 900 frames before step 6.
  std::string want =
      std::string(3200, '\0') + a + std::string(600, '\0') + b + std::string(1800, '\0');
  EXPECT_EQ(ReadFileBytes(name).substr(44), want);
}

// A recording that is killed leaves a file whose header counts what it holds, give or take the
// last second: the header follows the data every second of sound, while the file is open.
TEST_F(wave_file_f, TheHeaderFollowsTheDataEverySecond) {
  wave_file_c wave;
  ASSERT_TRUE(wave.Open(name.c_str(), 0, 8000, false, 16, 4000, 2));
  const std::string chunk = Sound(1600, 3); // a tenth of a second
  for (uint32_t step = 1; step <= 35; step++) {
    wave.Write(chunk.data(), int32_t(chunk.size()));
    StepTo(step);
    wave.Flush();
    const std::string bytes = ReadFileBytes(name);
    ASSERT_GE(bytes.size(), 44u);
    const uint32_t counted = uint8_t(bytes[40]) | uint32_t(uint8_t(bytes[41])) << 8 |
                             uint32_t(uint8_t(bytes[42])) << 16 |
                             uint32_t(uint8_t(bytes[43])) << 24;
    const size_t held = bytes.size() - 44;
    SCOPED_TRACE(step);
    EXPECT_LE(counted, held);
    EXPECT_LT(held - counted, 16000u) << "more than a second behind";
  }
}

TEST_F(wave_file_f, ClosingCutsTheQueueAtTheClockUnlessItWaits) {
  std::string music = Sound(20000, 3);
  for (bool wait : {false, true}) {
    SCOPED_TRACE(wait);
    wave_file_c wave;
    ASSERT_TRUE(wave.Open(name.c_str(), GetMilliseconds(), 8000, false, 16, 4000, 2));
    clock.Step();
    wave.Write(music.data(), int32_t(music.size()));
    clock.Step();
    wave.SetWaitOnClose(wait);
    wave.Close();
    std::string want = std::string(1600, '\0') + (wait ? music : music.substr(0, 1600));
    EXPECT_EQ(ReadFileBytes(name).substr(44), want);
  }
}

} // namespace
