// Plays packed demos with the real player and its disk sound driver, which writes every byte
// that reaches the device to a file, and compares that with the mpg123 decoder's output.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/demo_run.h"
#include "tests/support/music_files.h"

namespace {

class PlaybackTest : public ::testing::Test {
protected:
  // Plays the script with the disk sound driver and returns what reached the device.
  std::string Play(const std::string &script) {
    player_result_c result = demo.Play(script, "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=device.raw");
    EXPECT_EQ(result.exit_code, 0) << result.errors;
    return ReadFileBytes(demo.Path("device.raw"));
  }

  // Checks that the device got silence, then exactly the first `count` bytes of the music,
  // then silence; returns count, the length of music found.
  size_t MusicInDeviceOutput(const std::string &device, const std::string &music) {
    size_t start = device.find_first_not_of('\0');
    EXPECT_NE(start, std::string::npos) << "no sound reached the device";
    if (start == std::string::npos)
      return 0;
    // The music may itself begin with silent samples: align on its first sound.
    size_t lead = music.find_first_not_of('\0');
    EXPECT_GE(start, lead) << "sound before the PLAY event";
    start -= std::min(start, lead);
    EXPECT_EQ(start % 4, 0u) << "misaligned samples";
    size_t count = 0;
    while (count < music.size() && start + count < device.size() &&
           device[start + count] == music[count])
      count++;
    size_t end = device.find_first_not_of('\0', start + count);
    EXPECT_EQ(end, std::string::npos) << "the device got something else than the music at byte "
                                      << count << " of " << music.size();
    return count;
  }

  demo_run_c demo;
};

TEST_F(PlaybackTest, DeviceGetsTheDecodedMusicFromThePlayEventOn) {
  std::string mp3 = demo.Path("song.mp3");
  ASSERT_TRUE(MakeMp3(mp3, 44100, 2, 2.0));
  std::string music = ReferencePcm(mp3);
  ASSERT_GT(music.size(), 300000u);
  // Packed with a trailing tag, which must not be decoded.
  demo.Write("Music\\Song.mp3", ReadFileBytes(mp3) + Id3v1Tag());
  std::string device = Play("DEMO\n"
                            "AddObject music MP3_PLAYER music\\song.mp3\n"
                            "Wait 0.4\n"
                            "AddEvent music p PLAY\n"
                            "Wait 2.8\n");
  ASSERT_GT(device.find_first_not_of('\0'), 44100u * 4 / 10 * 3 / 4) << "music before PLAY";
  EXPECT_EQ(MusicInDeviceOutput(device, music), music.size());
}

TEST_F(PlaybackTest, RemoveEventStopsDecoding) {
  std::string mp3 = demo.Path("long.mp3");
  ASSERT_TRUE(MakeMp3(mp3, 22050, 1, 6.0));
  demo.Write("Music\\long.mp3", ReadFileBytes(mp3));
  std::string music = ReferencePcm(mp3);
  // Two blocks of half a second: decoding can run at most a block ahead of the device.
  std::string device = Play("DEMO\n"
                            "AddObject music MP3_PLAYER music\\long.mp3 BLKS=2 BLKLEN=0.25\n"
                            "Wait 0.2\n"
                            "AddEvent music p PLAY\n"
                            "Wait 1\n"
                            "RemoveEvent music p\n"
                            "Wait 2\n");
  size_t block = 22050;
  size_t count = MusicInDeviceOutput(device, music);
  EXPECT_EQ(count % block, 0u) << "only whole blocks reach the device";
  EXPECT_GE(count, 2 * block);
  EXPECT_LE(count, 4 * block) << "decoding went on after the event was removed";
}

// Started at a time, the player seeks the music to where a run from the start has it then: a
// PLAY event at 0 s starts the music at the first tick, one tick after the start (on the replay
// clock 1/60 s), so after the device's leading silence come the music's samples from 1 s less a
// tick on. The seek starts the decoder's synthesis afresh, which may change the last bit of a
// few samples, so samples match within two steps.
TEST_F(PlaybackTest, FromATimeTheDeviceGetsTheMusicFromThatSampleOn) {
  std::string mp3 = demo.Path("song.mp3");
  ASSERT_TRUE(MakeMp3(mp3, 44100, 2, 2.0));
  std::string music = ReferencePcm(mp3);
  demo.Write("song.mp3", ReadFileBytes(mp3));
  demo.arguments += " --from 1";
  std::string device = Play("DEMO\n"
                            "AddObject music MP3_PLAYER song.mp3\n"
                            "AddEvent music p PLAY\n"
                            "Wait 2.5\n");
  auto sample = [](const std::string &bytes, size_t index) {
    return int(int16_t(uint8_t(bytes[2 * index]) | uint8_t(bytes[2 * index + 1]) << 8));
  };
  const size_t from = (44100 - 44100 / 60) * 2; // 16-bit values: two a sample frame
  const size_t rest = music.size() / 2 - from;
  size_t first = device.find_first_not_of('\0');
  ASSERT_NE(first, std::string::npos) << "no sound reached the device";
  ASSERT_GE(device.size() / 2, first / 2 + rest) << "the device got less than the rest";
  // The music may start near silence: the alignment is the one of the few nearby frames that
  // fits every sample.
  int aligned = 0;
  for (size_t start = first / 4 * 2 > 16 ? first / 4 * 2 - 16 : 0; start <= first / 4 * 2;
       start += 2) {
    size_t k = 0;
    while (k < rest && std::abs(sample(device, start + k) - sample(music, from + k)) <= 2)
      k++;
    aligned += k == rest;
  }
  EXPECT_EQ(aligned, 1);
}

} // namespace
