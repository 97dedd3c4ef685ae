#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "base/error.h"
#include "files/fshell.h"
#include "platform/clock.h"
#include "script/script.h"
#include "tests/support/fatal_error.h"
#include "tests/support/music_files.h"
#include "timeline/demo.h"
#include "timeline/mp3_player.h"

namespace {

// Per process: CTest runs the tests of this file in parallel processes.
std::string Temp(const std::string &name) {
  return ::testing::TempDir() + "mp3_player_" + std::to_string(getpid()) + "/" + name;
}

class Mp3PlayerTest : public ::testing::Test {
protected:
  // Encoded once for every test: two formats, and a copy of one with an ID3 version 1 tag.
  static void SetUpTestSuite() {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::filesystem::create_directories(Temp(""));
    ASSERT_TRUE(MakeMp3(stereo, 44100, 2, 1.0));
    ASSERT_TRUE(MakeMp3(mono, 22050, 1, 1.0));
    WriteFileBytes(tagged, ReadFileBytes(stereo) + Id3v1Tag());
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(Temp("")); }

  // A script whose lines the object reads one after another.
  std::unique_ptr<script_c> Script(const std::string &text) {
    std::string path = Temp("script.txt");
    WriteFileBytes(path, text);
    return std::make_unique<script_c>(path.c_str());
  }

  static inline const std::string stereo = Temp("stereo.mp3");
  static inline const std::string mono = Temp("mono.mp3");
  static inline const std::string tagged = Temp("tagged.mp3");
};

// The "AddObject" line's parameters, long names and aliases, reach the object and the output.
TEST_F(Mp3PlayerTest, ScriptParametersSetChunkAndBlocks) {
  demo_c::AddObjectType("MP3_PLAYER", CreateMp3Player);
  struct {
    std::string file, parameters;
    int32_t chunk, blocks;
  } cases[] = {
      {stereo, "", 44100, 128},
      {mono, "BLKLEN=0.5", 22050, 128},
      {mono, "BLOCK_LENGTH=0.5 BLOCKS=7", 22050, 7},
      {stereo, "BLKS=3 BLKLEN=0.1", 17640, 3},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.parameters);
    std::string script = Temp("k-vale.dem");
    WriteFileBytes(script, "DEMO\naddobject Music mp3_player " + c.file + " " + c.parameters +
                               "\nWait 1\n");
    demo_c demo({}, script.c_str());
    auto *player = dynamic_cast<mp3_player_object_c *>(demo.GetObjects().Head());
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->GetChunkSize(), c.chunk);
    EXPECT_EQ(player->GetWaveOutput().GetBlockCount(), c.blocks);
    int32_t channels = c.file == stereo ? 2 : 1;
    EXPECT_EQ(player->GetWaveOutput().GetBlockSize(), c.chunk * channels * 2);
    EXPECT_EQ(player->GetEvent(), nullptr) << "nothing plays before a PLAY event";
    EXPECT_EQ(player->GetWaveOutput().GetSubmittedBytes(), 0u);
  }
}

TEST_F(Mp3PlayerTest, TrailingId3v1TagIsLeftOut) {
  // One object at a time: the test sound drivers open one device only.
  int32_t size = int32_t(ReadFileBytes(stereo).size());
  EXPECT_EQ(mp3_player_object_c("music", stereo.c_str(), 0.25f, 4).GetRangeInput().Length(), size);
  EXPECT_EQ(mp3_player_object_c("music", tagged.c_str(), 0.25f, 4).GetRangeInput().Length(), size);
  // "TAG" anywhere but 128 bytes before the end is no tag.
  std::string shifted = Temp("shifted.mp3");
  WriteFileBytes(shifted, ReadFileBytes(stereo) + Id3v1Tag() + "x");
  EXPECT_EQ(mp3_player_object_c("music", shifted.c_str(), 0.25f, 4).GetRangeInput().Length(),
            size + 129);
}

// Every tick decodes one chunk until the file's decoded audio has gone to the output, whole
// and once; from then on a tick does nothing and reports the object idle.
TEST_F(Mp3PlayerTest, PlayEventDecodesEveryByteOnceThenIdles) {
  size_t expected = ReferencePcm(mono).size();
  ASSERT_GT(expected, 0u);
  mp3_player_object_c player("music", mono.c_str(), 0.1f, 128);
  const wave_output_c &output = player.GetWaveOutput();
  auto script = Script("AddEvent music first PLAY\nAddEvent MUSIC second play\n"
                       "RemoveEvent music FIRST\nAddEvent music again PLAY\n");
  EXPECT_FALSE(player.Update()) << "idle without an event";

  script->NextCommand();
  player.AddEvent(*script);
  script->NextCommand();
  player.AddEvent(*script); // a second PLAY is ignored
  EXPECT_STREQ(player.GetEvent()->GetName(), "first");
  for (int i = 0; i < 3; i++)
    EXPECT_TRUE(player.Update());
  // A mono block holds two chunks of 4410 bytes: one block has gone to the device, the next
  // is half full.
  EXPECT_EQ(output.GetSubmittedBytes(), 8820u);

  script->NextCommand();
  player.RemoveEvent(*script);
  EXPECT_EQ(player.GetEvent(), nullptr);
  EXPECT_FALSE(player.Update());
  script->NextCommand();
  player.AddEvent(*script); // decoding resumes where it stopped
  int ticks = 0;
  while (player.Update())
    ticks++;
  EXPECT_EQ(output.GetSubmittedBytes(), expected);
  EXPECT_EQ(ticks + 3, int((expected + 4409) / 4410));
  for (int i = 0; i < 3; i++)
    EXPECT_FALSE(player.Update());
  EXPECT_EQ(output.GetSubmittedBytes(), expected);
}

// A capture decodes in step with its clock: however long the music, the sound file's queue holds
// no more than what the clock's next step takes and a block to spare, and every sample of the
// music still reaches the file, in order, from the first tick on.
TEST_F(Mp3PlayerTest, ACaptureDecodesInStepWithItsClock) {
  const std::string long_music = Temp("long.mp3");
  ASSERT_TRUE(MakeMp3(long_music, 22050, 1, 60.0));
  const std::string wav = Temp("capture.wav");
  // A quarter-second chunk of 22050 Hz mono, and one step of a 60 Hz clock.
  const size_t chunk = 11025, step = 735;
  for (const std::string &music : {mono, long_music}) {
    SCOPED_TRACE(music);
    fixed_step_clock_c clock(60);
    clock_scope_c clock_installed(&clock);
    size_t peak = 0;
    {
      music_capture_scope_c capture_installed({wav.c_str(), 0});
      mp3_player_object_c player("music", music.c_str(), 0.25f, 128);
      auto script = Script("AddEvent music p PLAY\n");
      script->NextCommand();
      player.AddEvent(*script);
      for (int tick = 0; tick < 60 * 10 && player.Update(); tick++) {
        peak = std::max(peak, player.GetWaveFile().GetQueuedBytes());
        clock.Step();
      }
      for (int tick = 0; tick < 60; tick++) // the last chunk plays out
        clock.Step();
    }
    EXPECT_GT(peak, 0u);
    EXPECT_LE(peak, 2 * chunk + step);
    const std::string data = ReadFileBytes(wav).substr(44);
    const std::string reference = ReferencePcm(music);
    // Ten seconds ticked: the long music's file goes silent where the ticks stopped decoding.
    const size_t compared = std::min({data.size(), reference.size(), size_t(10 * 44100)});
    EXPECT_GE(compared, 44100u);
    EXPECT_TRUE(data.compare(0, compared, reference, 0, compared) == 0);
  }
}

TEST_F(Mp3PlayerTest, EventErrors) {
  mp3_player_object_c player("music", stereo.c_str(), 0.25f, 4);
  auto script = Script("RemoveEvent music p\nAddEvent music p PLAY\nAddEvent music q STOP\n"
                       "RemoveEvent music q\nAddEvent music p\n");
  script->NextCommand();
  EXPECT_EQ(FatalErrorOf([&] { player.RemoveEvent(*script); }), "DEMO|p|Event not found!");
  script->NextCommand();
  player.AddEvent(*script);
  script->NextCommand();
  EXPECT_EQ(FatalErrorOf([&] { player.AddEvent(*script); }), "DEMO|STOP|Unknown event!");
  script->NextCommand();
  EXPECT_EQ(FatalErrorOf([&] { player.RemoveEvent(*script); }), "DEMO|q|Event not found!");
  EXPECT_STREQ(player.GetEvent()->GetName(), "p");
  script->NextCommand();
  EXPECT_EQ(FatalErrorOf([&] { player.AddEvent(*script); }),
            "SCRIPT|AddEvent|Invalid number of parameters!");
}

TEST_F(Mp3PlayerTest, CreationErrors) {
  std::string text = Temp("text.mp3"), tiny = Temp("tiny.mp3"), missing = Temp("none.mp3");
  WriteFileBytes(text, std::string(4000, 'x') + "this is no MPEG audio\n");
  WriteFileBytes(tiny, "TAG");
  std::remove(missing.c_str());
  struct {
    std::string file;
    float block_length;
    int32_t blocks;
    const char *module, *message;
  } cases[] = {
      {text, 0.25f, 4, "DEMO", "Could not open audio mpeg!"},
      {tiny, 0.25f, 4, "DEMO", "Could not open audio mpeg!"},
      {stereo, 0.25f, 0, "DEMO", "Could not create wave output stream!"},
      {stereo, 0.0f, 4, "DEMO", "Could not create wave output stream!"},
      {stereo, 1e9f, 4, "DEMO", "Could not create wave output stream!"},
      {missing, 0.25f, 4, "FSHELL", "File does not exist!"},
  };
  // A capture's sound file refuses what the sound card refuses.
  std::string capture = Temp("sound.wav");
  for (bool capturing : {false, true}) {
    music_capture_scope_c installed({capturing ? capture.c_str() : nullptr, 0});
    for (const auto &c : cases) {
      SCOPED_TRACE(c.file + " " + std::to_string(c.block_length) + " " + std::to_string(c.blocks) +
                   (capturing ? " captured" : ""));
      EXPECT_EQ(FatalErrorOf([&] {
                  mp3_player_object_c("music", c.file.c_str(), c.block_length, c.blocks);
                }),
                std::string(c.module) + "|" + c.file + "|" + c.message);
    }
  }
  EXPECT_FALSE(std::filesystem::exists(capture));
}

// Damaged and cut music: the decoder either refuses it at opening or decodes what it can and
// reaches its end; it never hangs, and under the sanitizers its inputs never read outside
// the file.
TEST_F(Mp3PlayerTest, DamagedMusicDecodesToAnEnd) {
  const std::string good = ReadFileBytes(mono);
  const size_t reference = ReferencePcm(mono).size();
  uint32_t seed = 31;
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  int opened = 0;
  for (int round = 0; round < 300; round++) {
    std::string bytes = good;
    for (int i = 0; i <= round % 24; i++)
      bytes[next() % bytes.size()] = char(next() >> 24);
    if (round % 3 == 0)
      bytes.resize(next() % bytes.size());
    memory_input_c memory;
    memory.Open(reinterpret_cast<const uint8_t *>(bytes.data()), int32_t(bytes.size()));
    range_input_c range;
    range.Open(memory, 0, memory.Length());
    mpeg_decoder_c decoder;
    if (!decoder.Open(range))
      continue;
    opened++;
    std::vector<uint8_t> chunk(4410);
    size_t total = 0;
    int reads = 0;
    for (; !decoder.AtEnd() && reads < 1000; reads++) {
      int32_t n = decoder.Read(chunk.data(), int32_t(chunk.size()));
      if (n == 0)
        break;
      total += size_t(n);
    }
    EXPECT_TRUE(decoder.AtEnd()) << "round " << round;
    EXPECT_LE(total, 4 * reference) << "round " << round;
  }
  EXPECT_GT(opened, 0);
}

} // namespace
