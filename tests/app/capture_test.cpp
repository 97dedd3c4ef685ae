// Captures: the timeline on a fixed-step clock, and the real player writing frames and sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "image/image.h"
#include "platform/clock.h"
#include "tests/loaders/lwo_bytes.h"
#include "tests/support/captured_frames.h"
#include "tests/support/demo_run.h"
#include "tests/support/memory_files.h"
#include "tests/support/music_files.h"
#include "timeline/demo.h"

namespace {

std::vector<double> advances;

struct stepper_c : demo_object_c {
  using demo_object_c::demo_object_c;
  bool Update() override { return true; }
  bool Advance(double seconds) override {
    advances.push_back(seconds);
    return true;
  }
};

demo_object_c *MakeStepper(demo_c &, script_c &, const char *name) { return new stepper_c(name); }

TEST(CaptureClock, EveryTickAdvancesTheDemoByExactlyOneStep) {
  memory_files_c memory;
  memory.files["k-vale.dem"] = "DEMO\nAddObject s STEPPER\nWait 100\n";
  demo_c::AddObjectType("STEPPER", MakeStepper);
  for (int32_t fps : {60, 25, 7}) {
    SCOPED_TRACE(fps);
    fixed_step_clock_c clock(fps);
    advances.clear();
    {
      clock_scope_c installed(&clock);
      demo_c demo({}, "k-vale.dem");
      for (int i = 0; i < 3 * fps; i++) {
        clock.Step();
        ASSERT_TRUE(demo.Tick());
      }
      EXPECT_EQ(demo.GetCurrentTime(), 3.0f);
    }
    ASSERT_EQ(advances.size(), size_t(3 * fps));
    for (double seconds : advances)
      EXPECT_EQ(seconds, 1.0 / fps);
  }
}

TEST(CaptureClock, AWaitForAWholeSecondLandsOnItsFrameAtEveryRate) {
  memory_files_c memory;
  memory.files["k-vale.dem"] =
      "DEMO\nAddObject first STEPPER\nWaitFor 1\nAddObject second STEPPER\nWait 100\n";
  demo_c::AddObjectType("STEPPER", MakeStepper);
  for (int32_t fps : {24, 25, 30, 50, 60}) {
    SCOPED_TRACE(fps);
    fixed_step_clock_c clock(fps);
    clock_scope_c installed(&clock);
    demo_c demo({}, "k-vale.dem");
    // Frame n is the tick that runs the script at n / fps seconds.
    int frame = 0;
    for (;; frame++) {
      clock.Step();
      ASSERT_TRUE(demo.Tick());
      if (demo.GetObjects().Count() == 2 || frame > 3 * fps)
        break;
    }
    EXPECT_EQ(frame, fps);
  }
}

std::string WavData(const std::string &wav) { return wav.size() > 44 ? wav.substr(44) : ""; }

uint32_t LE32(const std::string &bytes, size_t at) {
  return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
         uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
}

// Where the decoded music starts in the captured sound data, its leading silence lined up with
// the music's own; npos when the sound is silent or starts too early for the music.
size_t MusicStart(const std::string &data, const std::string &music) {
  size_t start = data.find_first_not_of('\0');
  size_t lead = music.find_first_not_of('\0');
  return start == std::string::npos || start < lead ? std::string::npos : start - lead;
}

class capture_f : public ::testing::Test {
protected:
  // Captures the packed demo into out/ (whose old contents go first) and returns the result.
  player_result_c Capture(const std::string &arguments) {
    std::filesystem::remove_all(demo.Path("out"));
    demo.arguments = arguments;
    // No stored display settings: a renderer takes the window as it is.
    return demo.Run("XDG_CONFIG_HOME='" + demo.Path("config") + "'");
  }
  // The files of out/ by name, with their bytes.
  std::vector<std::pair<std::string, std::string>> Files() {
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto &entry : std::filesystem::directory_iterator(demo.Path("out")))
      files.push_back({entry.path().filename().string(), ReadFileBytes(entry.path().string())});
    std::sort(files.begin(), files.end());
    return files;
  }

  demo_run_c demo;
};

TEST_F(capture_f, MusicGoesIntoTheSoundFileInStepWithTheClock) {
  std::string mp3 = demo.Path("music.mp3");
  ASSERT_TRUE(MakeMp3(mp3, 22050, 2, 3.0));
  std::string music = ReferencePcm(mp3);
  demo.Write("music.mp3", ReadFileBytes(mp3));
  demo.Write("k-vale.dem", "DEMO\n"
                           "AddObject m MP3_PLAYER music.mp3\n"
                           "Wait 0.5\n"
                           "AddEvent m p PLAY\n"
                           "Wait 1.5\n");
  demo.Pack();
  const int32_t fps = 20;
  player_result_c result = Capture("--capture out --fps 20");
  ASSERT_EQ(result.exit_code, 0) << result.errors;
  auto first = Files();
  ASSERT_EQ(first.size(), 1u); // no renderer, no frames
  ASSERT_EQ(first[0].first, "sound.wav");
  std::string wav = first[0].second;
  EXPECT_EQ(LE32(wav, 24), 22050u);
  EXPECT_EQ(LE32(wav, 40), wav.size() - 44);

  // As long as the demo ran: every tick but the last, which found the script at its end.
  std::string data = WavData(wav);
  const double frame_bytes = 4, rate = 22050;
  int ticks = TicksToWait(2.0f, fps) + 1;
  EXPECT_NEAR(data.size() / frame_bytes / rate, double(ticks) / fps, 1.0 / rate);

  // Silence until the PLAY event, then the music as mpg123 decodes it, cut where the demo ended.
  size_t start = MusicStart(data, music);
  ASSERT_NE(start, std::string::npos);
  EXPECT_EQ(start % 4, 0u);
  EXPECT_NEAR(start / frame_bytes / rate, 0.5, 2.0 / fps);
  ASSERT_LT(data.size() - start, music.size());
  EXPECT_TRUE(data.compare(start, std::string::npos, music, 0, data.size() - start) == 0)
      << "the sound file differs from the decoded music";

  ASSERT_EQ(Capture("--batch --capture out --fps 20").exit_code, 0);
  EXPECT_TRUE(Files() == first) << "a second capture gave other bytes";
}

TEST_F(capture_f, EveryFrameShownIsWrittenAndTheSoundLastsAsLong) {
  std::string mp3 = demo.Path("music.mp3");
  ASSERT_TRUE(MakeMp3(mp3, 22050, 1, 3.0));
  demo.Write("music.mp3", ReadFileBytes(mp3));
  demo.Write("k-vale.dem", "DEMO\n"
                           "AddObject gl GL_RENDERER\n"
                           "AddObject m MP3_PLAYER music.mp3\n"
                           "AddEvent m p PLAY\n"
                           "Wait 1\n");
  demo.Pack();
  const int32_t fps = 25;
  player_result_c result = Capture("--capture out --fps 25");
  ASSERT_EQ(result.exit_code, 0) << result.errors;
  auto first = Files();
  int frames = TicksToWait(1.0f, fps); // the renderer shows one frame per tick
  ASSERT_EQ(first.size(), size_t(frames) + 1);
  for (int i = 0; i < frames; i++) {
    char name[16];
    std::snprintf(name, sizeof name, "%06d.png", i);
    ASSERT_EQ(first[size_t(i)].first, name);
  }
  image_c image;
  const std::string &png = first[0].second;
  DecodeFrame(png, image);
  EXPECT_EQ(image.width, 640); // the test display's size
  EXPECT_EQ(image.height, 480);

  ASSERT_EQ(first.back().first, "sound.wav");
  double sound_seconds = WavData(first.back().second).size() / 2.0 / 22050;
  EXPECT_NEAR(sound_seconds, double(frames) / fps, 0.25) << "more than a block apart";

  ASSERT_EQ(Capture("--capture out --fps 25").exit_code, 0);
  EXPECT_TRUE(Files() == first) << "a second capture gave other bytes";
}

TEST_F(capture_f, ADirectoryThatCannotBeMadeIsAnErrorBeforeAnythingPlays) {
  demo.Write("k-vale.dem", "DEMO\nWait 1\n");
  demo.Pack();
  // k-vale.zar is a file: neither it nor anything below it can be a directory.
  for (const char *directory : {"k-vale.zar", "k-vale.zar/frames"}) {
    SCOPED_TRACE(directory);
    demo.arguments = std::string("--capture ") + directory;
    player_result_c result = demo.Run();
    EXPECT_EQ(result.exit_code, 255);
    EXPECT_EQ(result.errors, std::string("\n*** K-Vale Error [") + directory +
                                 "]: Unable to create capture directory!\n");
  }
  // A missing directory is made, parents and all.
  demo.arguments = "--capture new/frames";
  player_result_c result = demo.Run();
  EXPECT_EQ(result.exit_code, 0) << result.errors;
  EXPECT_TRUE(std::filesystem::is_directory(demo.Path("new/frames")));
}

// --fps is a positive whole number with a capture or a video; --from a time of 0 s or more;
// --dev neither records nor takes a rate; no option twice.
TEST(CaptureArguments, BadValuesAndCombinationsPrintTheUsage) {
  demo_run_c demo;
  auto expect_usage = [&](const char *arguments) {
    std::string command =
        "cd '" + demo.Path(".") + "' && " + BinDir() + "/k-vale " + arguments + " 2>usage.txt";
    int status = std::system(command.c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 2) << arguments;
    EXPECT_EQ(ReadFileBytes(demo.Path("usage.txt")).rfind("usage: ", 0), 0u) << arguments;
    EXPECT_FALSE(std::filesystem::exists(demo.Path("out"))) << arguments;
  };
  for (const char *arguments :
       {"--capture out --fps 0", "--capture out --fps -5", "--capture out --fps 2.5",
        "--capture out --fps 30x", "--capture out --fps ''", "--capture out --fps 99999999999",
        "--capture out --fps", "--fps 30", "--capture", "--capture a --capture b",
        "--capture out --fps 30 --fps 30", "--batch --batch", "--dump x --batch", "--video",
        "--video out --capture out", "--capture out --video out --fps 30",
        "--video a.mp4 --video b.mp4", "--video out --fps 0"})
    expect_usage(arguments);
  for (const char *arguments :
       {"--capture out --from", "--from -1 --capture out", "--from x --capture out",
        "--from nan --capture out", "--from inf --capture out", "--from ' 5' --capture out",
        "--from 0x10 --capture out", "--from 1 --from 2 --capture out", "--dev --capture out",
        "--dev --video out.mp4", "--dev --fps 30", "--dev --dev", "--loop 1 2", "--dev --loop 2 1",
        "--dev --loop 1", "--dev --loop x 2", "--dev --loop 1 2 --loop 1 2"})
    expect_usage(arguments);
}

// The brightest channel of a frame.
int Brightest(const std::string &png) {
  image_c image;
  DecodeFrame(png, image);
  int brightest = 0;
  for (int y = 0; y < image.height; y++)
    for (int x = 0; x < image.width; x++)
      for (int channel = 0; channel < 3; channel++)
        brightest = std::max(brightest, int(PixelOf(image, x, y)[channel]));
  return brightest;
}

// The pixels of a frame's rows [top, bottom) that are not black.
int LitPixels(const std::string &png, int top, int bottom) {
  image_c image;
  DecodeFrame(png, image);
  int lit = 0;
  for (int y = top; y < bottom; y++)
    for (int x = 0; x < image.width; x++) {
      const uint8_t *pixel = PixelOf(image, x, y);
      lit += (pixel[0] | pixel[1] | pixel[2]) != 0;
    }
  return lit;
}

uint8_t Red(uint32_t color) { return uint8_t(color >> 16); }
uint8_t Green(uint32_t color) { return uint8_t(color >> 8); }
uint8_t Blue(uint32_t color) { return uint8_t(color); }

// A LightWave scene played by the renderer: a glowing red square moves from x = -2 to x = 2 over
// its first 60 frames (30 a second, linear keys) before a camera 10 units back.
TEST_F(capture_f, ALightWaveSceneMovesItsObjectAlongItsEnvelope) {
  demo.Write("square.lwo", GlowingSquare(0.5f, 255, 0, 0));
  demo.Write("move.lws", "LWSC\n1\n\nFirstFrame 0\nLastFrame 60\nFrameStep 1\n"
                         "FramesPerSecond 30\n\nLoadObject square.lwo\n"
                         "ObjectMotion (unnamed)\n  9\n  2\n"
                         "  -2 0 0 0 0 0 1 1 1\n  0 1 0 0 0\n"
                         "  2 0 0 0 0 0 1 1 1\n  60 1 0 0 0\nEndBehavior 1\n\n"
                         "ShowCamera 1 0\nCameraMotion (unnamed)\n  9\n  1\n"
                         "  0 0 -10 0 0 0 1 1 1\n  0 0 0 0 0\nEndBehavior 1\n");
  demo.Write("k-vale.dem", "DEMO\n"
                           "AddObject gl GL_RENDERER\n"
                           "AddObject gl move SCENE move.lws\n"
                           "AddEvent gl move show PLAY\n"
                           "Wait 2\n");
  demo.Pack();
  player_result_c result = Capture("--capture out --fps 10");
  ASSERT_EQ(result.exit_code, 0) << result.errors;
  auto frames = Files();
  ASSERT_GT(frames.size(), 16u);
  // At 0.5 s (frame 15) the square is at x = -1, at 1.5 s (frame 45) at x = 1: 76.8 pixels
  // left or right of the centre of the 640 x 480 display (x / 10 x 2.4 x 320), 38 pixels wide.
  struct {
    int frame, x;
  } cases[] = {{5, 243}, {15, 397}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.frame);
    const std::string &png = frames[size_t(c.frame)].second;
    const uint32_t square = FramePixel(png, c.x, 240);
    EXPECT_GT(Red(square), 200) << std::hex << square;
    EXPECT_LT(Green(square), 30) << std::hex << square;
    EXPECT_EQ(FramePixel(png, 640 - c.x, 240), 0u); // where the other frame has it
    EXPECT_EQ(FramePixel(png, c.x, 240 + 40), 0u);  // below it
  }
}

// A scene command file that places its square at x = 50, loaded into another scene whose camera
// looks at x = 50: the square shows in the middle of the frame.
TEST_F(capture_f, ANestedSceneShowsItsObjectWhereItIsPlaced) {
  demo.Write("square.lwo", GlowingSquare(0.5f, 255, 0, 0));
  demo.Write("inner.scn", "SCENE\nLoadObject square.lwo\nObjectPosition square.lwo \"50 0 0\"\n");
  demo.Write("outer.scn",
             "SCENE\nAddCamera eye\nCameraPosition eye \"50 0 -10\"\nLoadObject inner.scn\n");
  demo.Write("k-vale.dem", "DEMO\n"
                           "AddObject gl GL_RENDERER\n"
                           "AddObject gl outer SCENE outer.scn\n"
                           "AddEvent gl outer show PLAY\n"
                           "Wait 0.3\n");
  demo.Pack();
  player_result_c result = Capture("--capture out --fps 10");
  ASSERT_EQ(result.exit_code, 0) << result.errors;
  auto frames = Files();
  ASSERT_GT(frames.size(), 2u);
  const uint32_t square = FramePixel(frames[1].second, 320, 240);
  EXPECT_GT(Red(square), 200) << std::hex << square;
  EXPECT_LT(Green(square), 30) << std::hex << square;
}

// Starting anywhere: a demo of a scene file stepping on its waits, cut at 1 s to a LightWave
// scene moving on its envelope, over music. A capture from T shows from its first frame on what
// the capture from the start shows from frame T x fps on, and its sound starts with the very
// sample the other has at T.
TEST_F(capture_f, FromLandsOnTheFrameAndSampleOfACaptureFromTheStart) {
  const std::string mp3 = demo.Path("music.mp3");
  ASSERT_TRUE(MakeMp3(mp3, 22050, 2, 3.0));
  demo.Write("music.mp3", ReadFileBytes(mp3));
  demo.Write("square.lwo", GlowingSquare(0.5f, 255, 128, 0));
  std::string steps =
      "SCENE\nAddCamera eye\nCameraPosition eye \"0 0 -10\"\nLoadObject square.lwo\n";
  for (int frame = 3; frame <= 30; frame += 3)
    steps += "WaitFor " + std::to_string(frame) + "\nMoveObject square.lwo \"0.2 0 0\"\n";
  demo.Write("steps.scn", steps);
  demo.Write("move.lws", "LWSC\n1\nFirstFrame 0\nLastFrame 60\nFrameStep 1\nFramesPerSecond 30\n"
                         "LoadObject square.lwo\nObjectMotion (unnamed) 9 2\n"
                         "-2 0 0 0 0 0 1 1 1 0 0 0 0 0\n2 1 0 90 0 0 1 1 1 60 0 0 0 0\n"
                         "EndBehavior 1\nShowCamera 1 0\nCameraMotion (unnamed) 9 1\n"
                         "0 0 -10 0 0 0 1 1 1 0 0 0 0 0\nEndBehavior 1\n");
  demo.Write("k-vale.dem", "DEMO\n"
                           "AddObject m MP3_PLAYER music.mp3\n"
                           "AddObject gl GL_RENDERER\n"
                           "AddObject gl steps SCENE steps.scn\n"
                           "AddObject gl move SCENE move.lws\n"
                           "Wait 0.2\n"
                           "AddEvent m p PLAY\n"
                           "AddEvent gl steps show PLAY\n"
                           "WaitFor 1\n"
                           "RemoveEvent gl steps show\n"
                           "AddEvent gl move show PLAY\n"
                           "WaitFor 2.2\n");
  demo.Pack();
  ASSERT_EQ(Capture("--capture out --fps 20").exit_code, 0);
  const auto whole = Files();
  const std::string whole_sound = WavData(whole.back().second);
  struct {
    const char *name;
    float from;
  } cases[] = {{"inside a wait", 0.55f}, {"at the cut", 1.0f}, {"inside the envelope", 1.5f}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    char arguments[64];
    std::snprintf(arguments, sizeof arguments, "--from %g --capture out --fps 20", double(c.from));
    player_result_c result = Capture(arguments);
    ASSERT_EQ(result.exit_code, 0) << result.errors;
    const auto part = Files();
    const size_t first = size_t(std::lround(c.from * 20));
    ASSERT_EQ(part.size(), whole.size() - first);
    for (size_t i = 0; i + 1 < part.size(); i++)
      EXPECT_TRUE(part[i].second == whole[first + i].second) << "frame " << first + i;
    // Each file ends at its own rounding of the clock: they may differ by a sample at the end.
    const std::string sound = WavData(part.back().second);
    const size_t offset = size_t(std::llround(double(c.from) * 22050)) * 4;
    ASSERT_GT(sound.size(), 4000u);
    ASSERT_NEAR(double(sound.size()), double(whole_sound.size() - offset), 4.0);
    const size_t compared = std::min(sound.size(), whole_sound.size() - offset);
    EXPECT_TRUE(whole_sound.compare(offset, compared, sound, 0, compared) == 0)
        << "the sound differs";
  }
}

// The sample demo as its run script packs it, captured at 10 frames a second.
TEST_F(capture_f, TheSampleDemoPlaysItsScenesInStepWithItsMusic) {
  demo.PackSampleDemo();
  const int32_t fps = 10;
  player_result_c result = Capture("--capture out --fps 10");
  ASSERT_EQ(result.exit_code, 0) << result.errors;
  EXPECT_EQ(result.errors, "");
  auto first = Files();
  // A frame a tick until the script's last "WaitFor 32".
  const int frames = TicksToWait(32.0f, fps);
  ASSERT_EQ(first.size(), size_t(frames) + 1);

  // Frame i shows the demo at i / 10 s (the 640 x 480 test display; y counts from the top).
  struct {
    const char *name;
    int frame, x, y;
    bool (*expected)(uint32_t color);
  } cases[] = {
      // The crate scene fades in over its first second. At 1 s the camera looks at the crate,
      // turned by 45 degrees, from 6 units; the crate fills the middle (its picture is brown
      // planks)...
      {"crate in the middle", 10, 320, 240,
       [](uint32_t c) { return Red(c) > 60 && Red(c) > Blue(c) + 20; }},
      // ... the red flag shows beside it ...
      {"flag beside the crate", 10, 520, 240,
       [](uint32_t c) { return Red(c) > 100 && Green(c) < 60 && Blue(c) < 60; }},
      // ... and the corners are the black background.
      {"background in the corner", 10, 5, 5, [](uint32_t c) { return c == 0; }},
      // At 7 s the ball scene is a window at the top right, drawn over the crate scene without
      // clearing it: the ball's unlit side hides the red flag there, and the crate still turns
      // in the middle of the screen.
      {"ball in its window", 70, 477, 122,
       [](uint32_t c) { return Red(c) < 40 && Green(c) < 40 && Blue(c) < 40; }},
      {"crate still beside it", 70, 320, 300, [](uint32_t c) { return Red(c) > Blue(c); }},
      // At 12 s the ball has the whole screen; the cold light shines on it from the camera's
      // side.
      {"ball alone", 120, 320, 240, [](uint32_t c) { return Blue(c) > 100 && Blue(c) > Red(c); }},
      {"black around it", 120, 5, 5, [](uint32_t c) { return c == 0; }},
      // On the bar line at 10 s a white flash at alpha 0.8 goes over the ball scene, in the
      // frame at 10 s itself; it fades by 0.1 a scene frame (three a capture frame), to 0.2 in
      // the frame at 10.2 s, and is gone in the next.
      {"flash", 100, 5, 5, [](uint32_t c) { return c == 0xCCCCCC; }},
      {"flash fading", 102, 5, 5, [](uint32_t c) { return c == 0x333333; }},
      {"flash gone", 103, 5, 5, [](uint32_t c) { return c == 0; }},
      // From 16 s a flight down the tunnel: the far end in the middle has faded to black, the
      // walls beside it show their purple panels.
      {"far end of the tunnel", 200, 320, 240,
       [](uint32_t c) { return Red(c) < 20 && Green(c) < 20 && Blue(c) < 20; }},
      {"tunnel wall", 200, 10, 240, [](uint32_t c) { return Blue(c) > 90 && Blue(c) > Red(c); }},
      // At 24 s the LightWave scene starts: the camera aims at the crate, the ball circles it,
      // the sun's lens flare shines at the top left, over the dark blue backdrop.
      {"orbit: crate in aim", 240, 320, 250,
       [](uint32_t c) { return Red(c) > 100 && Red(c) > Blue(c) + 60; }},
      {"orbit: ball beside it", 240, 500, 200, [](uint32_t c) { return Blue(c) > Red(c) + 40; }},
      {"orbit: the sun's flare", 240, 60, 44,
       [](uint32_t c) { return Red(c) > 180 && Green(c) > 150; }},
      {"orbit: backdrop", 240, 5, 5,
       [](uint32_t c) { return Red(c) < 16 && Blue(c) > 24 && Blue(c) < 36; }},
      // Two seconds on (60 of the scene's frames) the hub has turned the ball round to the left
      // of the crate; after the scene file's "WaitFor 120" (4 s) the crate has grown by half.
      {"orbit: ball gone round", 260, 100, 190, [](uint32_t c) { return Blue(c) > Red(c) + 40; }},
      {"orbit: not where it was", 260, 500, 200, [](uint32_t c) { return Blue(c) < 36; }},
      {"orbit: crate as it was", 279, 150, 300, [](uint32_t c) { return Red(c) < 16; }},
      {"orbit: crate grown", 280, 150, 300,
       [](uint32_t c) { return Red(c) > 100 && Red(c) > Blue(c) + 60; }},
      // Under the ball stands the 3D Studio pedestal, lit warm by the file's own lamp, whose
      // lens flare glows past the ball's upper right.
      {"pedestal under the ball", 90, 200, 465,
       [](uint32_t c) { return Red(c) > 150 && Red(c) > Blue(c) + 60; }},
      {"the lamp's flare", 90, 572, 61,
       [](uint32_t c) { return Red(c) > 150 && Green(c) > 140 && Blue(c) > 100; }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_LT(size_t(c.frame), first.size());
    uint32_t color = FramePixel(first[size_t(c.frame)].second, c.x, c.y);
    EXPECT_TRUE(c.expected(color)) << std::hex << color;
  }
  // The fade-in starts from black, stars shine over the crate scene's upper edge, and the
  // tunnel fades out in its last second.
  EXPECT_EQ(Brightest(first[0].second), 0);
  EXPECT_GT(LitPixels(first[10].second, 0, 60), 5);
  EXPECT_GT(Brightest(first[200].second), 150);
  EXPECT_LT(Brightest(first[239].second), 30);

  // The soundtrack from the first tick on, as mpg123 decodes it, for as long as the demo ran.
  ASSERT_EQ(first.back().first, "sound.wav");
  std::string data = WavData(first.back().second);
  std::string music = ReferencePcm(BinDir() + "/demo-music.mp3");
  EXPECT_NEAR(data.size() / 4.0 / 44100, double(frames) / fps, 0.25);
  size_t start = MusicStart(data, music);
  ASSERT_NE(start, std::string::npos);
  EXPECT_NEAR(start / 4.0 / 44100, 0.0, 2.0 / fps);
  const size_t compared = std::min(data.size() - start, music.size());
  EXPECT_TRUE(data.compare(start, compared, music, 0, compared) == 0)
      << "the sound file differs from the decoded music";

  ASSERT_EQ(Capture("--capture out --fps 10").exit_code, 0);
  EXPECT_TRUE(Files() == first) << "a second capture gave other bytes";
}

} // namespace
