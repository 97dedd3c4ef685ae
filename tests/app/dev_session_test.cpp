// The author's session in the process itself, on a clock of the test's: seeks land where going
// straight there lands, a pause stops the demo time and the music, a reload shows the changed
// archive or, when it is broken, the last one that played, and no fatal error of the demo ends
// the session.
#include "app/dev_mode.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/gl_context.h"
#include "platform/window.h"
#include "tests/loaders/lwo_bytes.h"
#include "tests/support/demo_run.h"
#include "tests/support/music_files.h"
#include "tests/support/png_bytes.h"
#include "timeline/gl_renderer_type.h"
#include "timeline/mp3_player.h"
#include "tools/content_folder.h"

namespace {

// Keeps the last frame shown, and counts them.
class last_frame_c : public gl_frame_sink_c {
public:
  void Frame(int32_t width, int32_t height, const uint8_t *rgb) override {
    pixels.assign(rgb, rgb + size_t(width) * size_t(height) * 3);
    frame_width = width;
    count++;
  }
  // The colour at a pixel, as 0xRRGGBB (y from the top).
  uint32_t At(int x, int y) const {
    if (size_t(y) * size_t(frame_width) + size_t(x) >= pixels.size() / 3) {
      ADD_FAILURE() << "no frame holds the pixel " << x << ", " << y;
      return 0;
    }
    const uint8_t *p = pixels.data() + (size_t(y) * size_t(frame_width) + size_t(x)) * 3;
    return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
  }
  std::vector<uint8_t> pixels;
  int32_t frame_width = 0;
  int count = 0;
};

// A square moving from x = -2 to x = 2 over 60 frames at 30 a second, over a backdrop of the
// given colour, for 60 seconds, with music.
std::string MovingScene(const char *backdrop) {
  return std::string("LWSC\n1\nFirstFrame 0\nLastFrame 60\nFrameStep 1\nFramesPerSecond 30\n"
                     "LoadObject square.lwo\nObjectMotion (unnamed) 9 2\n"
                     "-2 0 0 0 0 0 1 1 1 0 1 0 0 0\n2 0 0 0 0 0 1 1 1 60 1 0 0 0\nEndBehavior 2\n"
                     "ShowCamera 1 0\nCameraMotion (unnamed) 9 1\n"
                     "0 0 -10 0 0 0 1 1 1 0 0 0 0 0\nEndBehavior 1\nBackdropColor ") +
         backdrop + "\n";
}

// How many times the text occurs in the errors.
int Occurrences(const std::string &errors, const std::string &text) {
  int count = 0;
  for (size_t at = errors.find(text); at != std::string::npos; at = errors.find(text, at + 1))
    count++;
  return count;
}

class dev_session_f : public ::testing::Test {
protected:
  dev_session_f() : window("K-Vale", 320, 240) {
    // The music plays on a sound device that needs no hardware, whatever the machine has.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    demo_c::AddObjectType("MP3_PLAYER", CreateMp3Player);
    demo_c::AddObjectType("GL_RENDERER", CreateGlRenderer);
    demo.Write("square.lwo", GlowingSquare(0.5f, 255, 255, 255));
    const std::string mp3 = demo.Path("music.mp3");
    MakeMp3(mp3, 22050, 2, 2.0);
    demo.Write("music.mp3", ReadFileBytes(mp3));
    demo.Write("move.lws", MovingScene("255 0 0"));
    demo.Write("k-vale.dem", "DEMO\nAddObject m MP3_PLAYER music.mp3\nAddObject gl GL_RENDERER\n"
                             "AddObject gl move SCENE move.lws\nAddEvent m p PLAY\n"
                             "AddEvent gl move show PLAY\nWait 60\n");
    demo.Pack();
    previous_directory = std::filesystem::current_path();
    std::filesystem::current_path(demo.Path("."));
    clock_installed.emplace(&clock);
    sink_installed.emplace(&frame);
    report_channel_c channel;
    channel.buffer = &errors;
    errors_installed.emplace(channel);
  }
  ~dev_session_f() override {
    errors_installed.reset();
    sink_installed.reset();
    clock_installed.reset();
    std::filesystem::current_path(previous_directory);
  }

  // One tick a step of the test's clock later; the frame it showed.
  const last_frame_c &Tick(dev_session_c &session) {
    clock.Step();
    session.Tick();
    return frame;
  }

  // The music object of the session's demo.
  static const mp3_player_object_c *Music(const dev_session_c &session) {
    if (!session.GetDemo())
      return nullptr;
    for (demo_object_c *object = session.GetDemo()->GetObjects().Head(); object;
         object = object->Next())
      if (std::strcmp(object->GetName(), "m") == 0)
        return static_cast<const mp3_player_object_c *>(object);
    return nullptr;
  }

  demo_run_c demo;
  window_c window;
  fixed_step_clock_c clock{30};
  last_frame_c frame;
  std::filesystem::path previous_directory;
  std::optional<clock_scope_c> clock_installed;
  std::optional<gl_frame_sink_scope_c> sink_installed;
  std::string errors; // what the error channel reported
  std::optional<error_channel_scope_c> errors_installed;
};

TEST_F(dev_session_f, SeekingBackAndForthLandsWhereGoingStraightThereLands) {
  // Under the moving square, a ball of stars around the camera and a light in view whose lens
  // flare has random streaks: both draw random numbers when the demo is built.
  demo.Write("sky.lws", MovingScene("0 0 0") +
                            "AddLight\nLightName Sun\nLightMotion (unnamed) 9 1\n"
                            "1.5 1 0 0 0 0 1 1 1 0 0 0 0 0\nEndBehavior 1\n"
                            "LightColor 255 255 255\nLightType 1\nLensFlare 1\n"
                            "FlareIntensity 1\nLensFlareOptions 8\nFlareRandStreakInt 1\n");
  demo.Write("sky.scn", "SCENE\nIncludeScene sky.lws\n"
                        "AddPreProcess stars STARBALL COLOR=\"1 1 1\" RADIUS=60 STARS=3000\n");
  demo.Write("k-vale.dem", "DEMO\nAddObject gl GL_RENDERER\nAddObject gl sky SCENE sky.scn\n"
                           "AddEvent gl sky show PLAY\nWait 60\n");
  demo.Pack();
  std::vector<uint8_t> straight, there_and_back, other;
  {
    dev_session_c session(&window, "K-Vale", 0.5f);
    straight = Tick(session).pixels;
  }
  {
    dev_session_c session(&window, "K-Vale", 0.0f);
    Tick(session);
    session.Seek(1.5f);
    other = Tick(session).pixels;
    session.Seek(0.5f);
    there_and_back = Tick(session).pixels;
    EXPECT_NEAR(session.GetTime(), 0.5f + 1.0f / 30, 1e-4);
  }
  ASSERT_FALSE(straight.empty());
  EXPECT_TRUE(there_and_back == straight);
  EXPECT_FALSE(other == straight); // the square has moved meanwhile
}

TEST_F(dev_session_f, APausedDemoNeitherMovesNorQueuesMusic) {
  dev_session_c session(&window, "K-Vale", 0.0f);
  for (int i = 0; i < 5; i++)
    Tick(session);
  const mp3_player_object_c *music = Music(session);
  ASSERT_NE(music, nullptr);
  EXPECT_FALSE(music->GetWaveOutput().IsPaused());
  session.SetPaused(true);
  EXPECT_TRUE(music->GetWaveOutput().IsPaused()) << "the sound card plays what it has queued";
  const float time = session.GetTime();
  const uint64_t queued = music->GetWaveOutput().GetSubmittedBytes();
  for (int i = 0; i < 90; i++) {
    clock.Step();
    EXPECT_FALSE(session.Tick());
  }
  EXPECT_EQ(session.GetTime(), time);
  EXPECT_EQ(music->GetWaveOutput().GetSubmittedBytes(), queued);
  // Going on, the three seconds paused do not count: one tick is one step.
  session.SetPaused(false);
  EXPECT_FALSE(music->GetWaveOutput().IsPaused());
  Tick(session);
  EXPECT_NEAR(session.GetTime(), time + 1.0f / 30, 1e-5);
}

TEST_F(dev_session_f, AReloadShowsTheChangedArchiveOrTheLastGoodOne) {
  dev_session_c session(&window, "K-Vale", 0.5f);
  EXPECT_EQ(Tick(session).At(5, 5), 0xFF0000u);
  demo.Write("move.lws", MovingScene("0 255 0"));
  demo.Pack();
  session.Reload();
  EXPECT_NEAR(session.GetTime(), 0.5f + 1.0f / 30, 1e-4); // where it was
  EXPECT_EQ(Tick(session).At(5, 5), 0x00FF00u);
  // A broken scene: the message, then the archive that played last, at the same time.
  demo.Write("move.lws", "LWSC\n6\n");
  demo.Pack();
  session.Reload();
  EXPECT_NE(errors.find("Invalid file version 6"), std::string::npos) << errors;
  EXPECT_FALSE(session.HasFailed());
  EXPECT_EQ(Tick(session).At(5, 5), 0x00FF00u);
  EXPECT_GT(session.GetTime(), 0.5f);
  // A broken archive is named as the author knows it, not by its private copy.
  for (const std::string &broken :
       {std::string("ZAR4"), ReadFileBytes("k-vale.zar").substr(0, 60)}) {
    errors.clear();
    WriteFileBytes("k-vale.zar", broken);
    session.Reload();
    EXPECT_NE(errors.find(" Error [k-vale.zar]: "), std::string::npos) << errors;
    EXPECT_EQ(errors.find("k-vale-dev"), std::string::npos) << errors;
    EXPECT_EQ(Tick(session).At(5, 5), 0x00FF00u);
  }
}

// A demo that fails half a second in: the session holds, silent, on the last frame drawn, and
// does not go on past the error; seeking before it plays, seeking past it fails again, and a
// reload of the mended demo plays on from where the session stood.
TEST_F(dev_session_f, AFatalErrorWhilePlayingHoldsTheSessionUntilASeekOrAReload) {
  const char *start = "DEMO\nAddObject m MP3_PLAYER music.mp3\nAddObject gl GL_RENDERER\n"
                      "AddObject gl move SCENE move.lws\nAddEvent m p PLAY\n"
                      "AddEvent gl move show PLAY\nWait 0.5\n";
  demo.Write("k-vale.dem", std::string(start) + "Fly 3\n");
  demo.Pack();
  const std::string message = "*** DEMO Error [Fly]: Unknown command!\n";
  dev_session_c session(&window, "K-Vale", 0.0f);
  for (int i = 0; i < 30 && !session.HasFailed(); i++)
    Tick(session);
  ASSERT_TRUE(session.HasFailed());
  EXPECT_EQ(Occurrences(errors, message), 1) << errors;
  EXPECT_NEAR(session.GetTime(), 0.5f, 0.04f);
  ASSERT_NE(session.GetDemo(), nullptr);
  EXPECT_TRUE(Music(session)->GetWaveOutput().IsPaused());
  const int frames = frame.count;
  const float time = session.GetTime();
  session.SetPaused(false); // Space does not resume a failed demo
  for (int i = 0; i < 5; i++) {
    clock.Step();
    EXPECT_FALSE(session.Tick());
  }
  EXPECT_EQ(frame.count, frames);
  EXPECT_EQ(session.GetTime(), time);

  session.Seek(0.2f);
  EXPECT_FALSE(session.HasFailed());
  EXPECT_EQ(Tick(session).count, frames + 1);
  EXPECT_NEAR(session.GetTime(), 0.2f + 1.0f / 30, 1e-4);

  session.Seek(1.0f);
  EXPECT_TRUE(session.HasFailed());
  EXPECT_EQ(Occurrences(errors, message), 2) << errors;
  EXPECT_FALSE(session.Tick());
  // Reloading what failed reports it once more, and holds.
  session.Reload();
  EXPECT_TRUE(session.HasFailed());
  EXPECT_EQ(Occurrences(errors, message), 3) << errors;

  demo.Write("k-vale.dem", std::string(start) + "Wait 60\n");
  demo.Pack();
  session.Reload();
  EXPECT_FALSE(session.HasFailed());
  EXPECT_EQ(Tick(session).At(5, 5), 0xFF0000u);
  EXPECT_NEAR(session.GetTime(), 1.0f + 1.0f / 30, 1e-4);
  EXPECT_EQ(Occurrences(errors, "***"), 3) << errors;
}

// A session whose first load fails keeps going with nothing to play, its copies of the archive
// in the system's temporary directory, and a reload once the archive is mended plays; nothing
// of the session is left behind.
TEST_F(dev_session_f, AFirstLoadThatFailsWaitsForAReloadAndLeavesNothingBehind) {
  const std::string temporary = demo.Path("tmp");
  std::filesystem::create_directories(temporary);
  const char *previous_tmpdir = std::getenv("TMPDIR");
  const std::string kept_tmpdir = previous_tmpdir ? previous_tmpdir : "";
  setenv("TMPDIR", temporary.c_str(), 1);
  const std::string good = ReadFileBytes(demo.Path("k-vale.zar"));
  struct {
    const char *name;
    const char *script; // null: no archive at all
    std::string message;
  } cases[] = {
      {"no archive", nullptr, "*** FSHELL Error [k-vale.zar]: File does not exist!\n"},
      {"a broken script", "DEMO\nAddObject gl GL_RENDERER\nFly 3\n",
       "*** DEMO Error [Fly]: Unknown command!\nin k-vale.dem, line 3\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    errors.clear();
    std::filesystem::remove(demo.Path("k-vale.zar"));
    if (c.script) {
      demo.Write("k-vale.dem", c.script);
      demo.Pack();
    }
    {
      dev_session_c session(&window, "K-Vale", 0.5f);
      EXPECT_EQ(errors, c.message);
      EXPECT_TRUE(session.HasFailed());
      EXPECT_EQ(session.GetDemo(), nullptr);
      clock.Step();
      EXPECT_FALSE(session.Tick());
      session.Seek(1.0f);
      EXPECT_TRUE(session.HasFailed());
      std::vector<std::string> made;
      for (const auto &entry : std::filesystem::directory_iterator(temporary))
        made.push_back(entry.path().filename().string());
      EXPECT_EQ(made.size(), 1u);
      for (const std::string &name : made)
        EXPECT_EQ(name.rfind("k-vale-dev-", 0), 0u) << name;
      WriteFileBytes(demo.Path("k-vale.zar"), good);
      session.Reload();
      EXPECT_FALSE(session.HasFailed());
      EXPECT_EQ(Tick(session).At(5, 5), 0xFF0000u);
      EXPECT_NEAR(session.GetTime(), 1.0f + 1.0f / 30, 1e-4);
    }
    EXPECT_TRUE(std::filesystem::is_empty(temporary));
  }
  if (previous_tmpdir)
    setenv("TMPDIR", kept_tmpdir.c_str(), 1);
  else
    unsetenv("TMPDIR");
}

// A content folder plays as the archive that zar c --prepare packs of it, frame for frame: the
// quad is made into triangles and its picture of 5 x 3 pixels (which the player refuses as it is)
// resized, in memory; names are found in any case and in folders.
TEST_F(dev_session_f, AFolderPlaysAsItsPreparedArchive) {
  demo.Write(
      "objects\\quad.lwo",
      Form(PointsChunk({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}) +
           SurfaceNamesChunk({"skin"}) + PolygonsChunk({{{0, 1, 2, 3}, 1}}) +
           SurfaceChunk("skin",
                        SubChunk("FLAG", Be16(0x104)) + SubChunk("CTEX", Text("Planar Image Map")) +
                            SubChunk("TFLG", Be16(4)) + SubChunk("TIMG", Text("Skin.PNG")))));
  demo.Write("objects\\skin.png", PngBytes(5, 3, 3, 0xC0));
  demo.Write("both.scn", "SCENE\nIncludeScene MOVE.lws\nLoadObject Objects\\Quad.lwo\n");
  demo.Write("k-vale.dem", "DEMO\nAddObject m MP3_PLAYER music.mp3\nAddObject gl GL_RENDERER\n"
                           "AddObject gl both SCENE both.scn\nAddEvent m p PLAY\n"
                           "AddEvent gl both show PLAY\nWait 60\n");
  demo.Pack("--prepare");
  std::vector<std::vector<uint8_t>> packed, folder;
  for (auto *frames : {&packed, &folder}) {
    dev_session_c session(&window, "K-Vale", 0.5f, frames == &folder ? "data" : nullptr);
    for (int i = 0; i < 3; i++) {
      ASSERT_FALSE(session.HasFailed()) << errors;
      frames->push_back(Tick(session).pixels);
    }
  }
  EXPECT_EQ(errors, "");
  ASSERT_EQ(packed.size(), 3u);
  EXPECT_NE(packed[0], packed[2]); // the square moves
  for (size_t i = 0; i < packed.size(); i++)
    EXPECT_TRUE(folder[i] == packed[i]) << "frame " << i;
}

// Saving a file of the folder reloads it by itself once the folder has stayed as it is for the
// delay, on the session's clock, at the same demo time and still paused, in the same window. A
// broken file keeps the last good state, with the message and its place over the frame, until a
// save mends it.
TEST_F(dev_session_f, SavingAFileReloadsTheFolderAtTheSameTime) {
  dev_session_c session(&window, "K-Vale", 0.5f, "data");
  EXPECT_EQ(Tick(session).At(5, 5), 0xFF0000u);
  session.SetPaused(true);
  const float time = session.GetTime();
  SDL_Window *const shown = window.GetSDLWindow();
  // Polls the session every step of its clock, n steps; the frames shown meanwhile.
  const auto poll = [&](int steps) {
    const int frames = frame.count;
    for (int i = 0; i < steps; i++) {
      clock.Step();
      session.Poll();
      session.Tick();
    }
    return frame.count - frames;
  };
  const int delay_steps = int(dev_session_c::reload_delay_ms * 30 / 1000) + 1;
  demo.Write("move.lws", MovingScene("0 255 0"));
  EXPECT_EQ(poll(delay_steps - 1), 0) << "reloaded before the folder was quiet";
  EXPECT_EQ(poll(2), 1);
  EXPECT_EQ(frame.At(5, 5), 0x00FF00u);
  EXPECT_EQ(session.GetTime(), time);
  EXPECT_TRUE(session.IsPaused());
  EXPECT_EQ(session.GetShownError(), "");

  demo.Write("move.lws", MovingScene("0 0 255") + "AddLight\nLightName Sun\nLightType 9\n");
  poll(delay_steps + 1);
  const std::string message = "*** K7R Error [Sun]: Unsupported light type!\nin move.lws, line 19";
  EXPECT_EQ(session.GetShownError(), message);
  EXPECT_NE(errors.find(message), std::string::npos) << errors;
  EXPECT_FALSE(session.HasFailed());
  EXPECT_EQ(frame.At(5, 5), 0x00FF00u) << "the last good state";
  EXPECT_NE(frame.At(20, 20), 0x00FF00u) << "no message over the frame";
  EXPECT_EQ(session.GetTime(), time);

  demo.Write("move.lws", MovingScene("0 0 255"));
  poll(delay_steps + 1);
  EXPECT_EQ(session.GetShownError(), "");
  EXPECT_EQ(frame.At(5, 5), 0x0000FFu);
  EXPECT_EQ(frame.At(20, 20), 0x0000FFu);
  EXPECT_EQ(session.GetTime(), time);
  EXPECT_EQ(window.GetSDLWindow(), shown) << "the window was made again";
}

// A loop plays its section over and over: the frame after the last one before its end is the
// one a session started at its start shows first, and the round plays again frame for frame.
TEST_F(dev_session_f, TheFrameAfterTheLoopEndIsTheLoopStartsFrame) {
  std::vector<uint8_t> first;
  {
    dev_session_c session(&window, "K-Vale", 0.5f);
    first = Tick(session).pixels;
  }
  dev_session_c session(&window, "K-Vale", 0.5f);
  session.SetLoopStart(0.5f);
  session.SetLoopEnd(1.0f);
  session.SetLooping(true);
  // The first round: up to the tick after which the time has gone back.
  std::vector<std::vector<uint8_t>> round;
  for (float before = -1.0f; session.GetTime() > before && round.size() < 100;) {
    before = session.GetTime();
    round.push_back(Tick(session).pixels);
  }
  EXPECT_EQ(round.size(), 15u); // at 0.5, 0.5 + 1/30 s, ... 0.5 + 14/30 s
  EXPECT_NEAR(session.GetTime(), 0.5f, 1e-4);
  EXPECT_TRUE(round.front() == first);
  EXPECT_FALSE(round.back() == first); // the square has moved
  for (int again = 0; again < 2; again++)
    for (size_t i = 0; i < round.size(); i++)
      EXPECT_TRUE(Tick(session).pixels == round[i]) << "round " << again << ", frame " << i;
  // The overlay tells the loop, and the scene's own time in its LightWave frames.
  session.ShowOverlay(true);
  Tick(session);
  EXPECT_NE(session.GetOverlayText().find("\nLOOP 0.50 - 1.00 S\nmove FRAME 15.0"),
            std::string::npos)
      << session.GetOverlayText();
  session.SetLooping(false);
  for (size_t i = 0; i < round.size(); i++)
    Tick(session);
  EXPECT_GT(session.GetTime(), 1.0f);
}

// While paused, a frame back and one forth again shows the same bytes; playing, steps do nothing.
TEST_F(dev_session_f, StepsBackAndForthLandOnTheSameFrame) {
  // A square fast enough to move in 1/60 second.
  std::string fast = MovingScene("255 0 0");
  fast.replace(fast.find("-2 0 0 0"), 8, "-20 0 0 0");
  fast.replace(fast.find("\n2 0 0 0"), 8, "\n20 0 0 0");
  demo.Write("move.lws", fast);
  demo.Pack();
  dev_session_c session(&window, "K-Vale", 0.0f);
  Tick(session);
  session.SetPaused(true);
  session.Seek(1.0f);
  const std::vector<uint8_t> at = frame.pixels;
  session.StepFrames(-1);
  EXPECT_NEAR(session.GetTime(), 1.0f - 1.0f / 60, 1e-4);
  EXPECT_FALSE(frame.pixels == at);
  session.StepFrames(1);
  EXPECT_NEAR(session.GetTime(), 1.0f, 1e-4);
  EXPECT_TRUE(frame.pixels == at);
  session.SetPaused(false);
  session.StepFrames(5);
  EXPECT_NEAR(session.GetTime(), 1.0f, 1e-4);
}

TEST_F(dev_session_f, SeekingIntoAMinuteTakesWellUnderASecond) {
  dev_session_c session(&window, "K-Vale", 0.0f);
  const auto start = std::chrono::steady_clock::now();
  session.Seek(55.0f);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("seek to 55 s: %.3f s\n", seconds);
  EXPECT_NEAR(session.GetTime(), 55.0f, 0.02f);
#ifdef __SANITIZE_ADDRESS__
  EXPECT_LT(seconds, 3.0); // the sanitizers slow every tick down
#else
  EXPECT_LT(seconds, 1.0);
#endif
}

// The figures an author waits for on the sample demo: a seek into its last scene, and from saving
// a scene file to the new frame, through the archive (packing it as zar c --prepare does, then
// reloading) and through its folder (reloading the folder). They are printed; the limits are far
// above them, to catch only what breaks the author's rhythm.
TEST_F(dev_session_f, TheSampleDemoSeeksAndReloadsQuickly) {
  demo.PackSampleDemo("sample");
  const std::string unpacked = demo.Path("sample");
  const auto since = [](std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
  };
  for (const char *folder : {(const char *)nullptr, "sample"}) {
    SCOPED_TRACE(folder ? folder : "k-vale.zar");
    dev_session_c session(&window, "K-Vale", 0.0f, folder);
    Tick(session);
    auto start = std::chrono::steady_clock::now();
    session.Seek(30.5f);
    Tick(session);
    const double seek_ms = since(start);
    // A changed light in the orbit scene, saved.
    std::string scene = ReadFileBytes(unpacked + "/orbit.lws");
    scene += "\n";
    start = std::chrono::steady_clock::now();
    WriteFileBytes(unpacked + "/orbit.lws", scene);
    if (!folder) {
      const std::string pack =
          BinDir() + "/zar c --prepare k-vale.zar '" + unpacked + "' >/dev/null";
      ASSERT_EQ(std::system(pack.c_str()), 0);
    }
    session.Reload();
    const int frames = frame.count;
    Tick(session);
    const double reload_ms = since(start);
    EXPECT_EQ(frame.count, frames + 1);
    EXPECT_FALSE(session.HasFailed()) << errors;
    std::printf("%s: seek into the last scene %.0f ms, save to new frame %.0f ms and the %u ms "
                "the files must stay unchanged\n",
                folder ? "folder" : "archive", seek_ms, reload_ms, dev_session_c::reload_delay_ms);
    EXPECT_LT(seek_ms, 5000.0);
    EXPECT_LT(reload_ms, 5000.0);
  }
  // Of a reload of the folder, what reading and preparing the changed file and checking the tree
  // take.
  content_folder_c folder("sample");
  folder.Take();
  WriteFileBytes(unpacked + "/orbit.lws", ReadFileBytes(unpacked + "/orbit.lws") + "\n");
  const auto start = std::chrono::steady_clock::now();
  folder.Take();
  std::printf("folder: %d file read and the tree prepared again in %.0f ms\n",
              folder.GetFilesRead(), since(start));
  EXPECT_EQ(folder.GetFilesRead(), 1);
}

} // namespace
