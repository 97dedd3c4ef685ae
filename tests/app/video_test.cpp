// Videos of packed demos made through ffmpeg, checked with ffprobe and against captured frames.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "image/decoders.h"
#include "image/image.h"
#include "tests/loaders/lwo_bytes.h"
#include "tests/support/demo_run.h"
#include "tests/support/message_box_recorder.h"
#include "tests/support/music_files.h"

namespace {

// The demo the video tests play: music from the start, and after half a second a renderer whose
// LightWave scene moves a glowing red square, four units wide, from x = -3 to x = 3 over 1.5 s
// before a camera 10 units back (about 300 pixels wide on the 640 x 480 test display, 30 pixels
// further on each tenth of a second).
void WriteMovingSquareDemo(demo_run_c &demo) {
  std::string mp3 = demo.Path("music.mp3");
  ASSERT_TRUE(MakeMp3(mp3, 22050, 2, 6.0)); // decoded for longer than the demo lasts
  demo.Write("music.mp3", ReadFileBytes(mp3));
  demo.Write("square.lwo", GlowingSquare(2, 255, 0, 0));
  demo.Write("move.lws", "LWSC\n1\n\nFirstFrame 0\nLastFrame 45\nFrameStep 1\n"
                         "FramesPerSecond 30\n\nLoadObject square.lwo\n"
                         "ObjectMotion (unnamed)\n  9\n  2\n"
                         "  -3 0 0 0 0 0 1 1 1\n  0 1 0 0 0\n"
                         "  3 0 0 0 0 0 1 1 1\n  45 1 0 0 0\nEndBehavior 1\n\n"
                         "ShowCamera 1 0\nCameraMotion (unnamed)\n  9\n  1\n"
                         "  0 0 -10 0 0 0 1 1 1\n  0 0 0 0 0\nEndBehavior 1\n");
  demo.Write("k-vale.dem", "DEMO\n"
                           "AddObject m MP3_PLAYER music.mp3\n"
                           "AddEvent m p PLAY\n"
                           "Wait 0.5\n"
                           "AddObject gl GL_RENDERER\n"
                           "AddObject gl move SCENE move.lws\n"
                           "AddEvent gl move show PLAY\n"
                           "Wait 1.5\n");
  demo.Pack();
}

// What ffprobe says of a file's streams and length, one line each, as
// "stream|codec_name=h264|codec_type=video|r_frame_rate=10/1|duration=2.000000|nb_frames=20"
// and "format|duration=2.000000".
std::string Probe(const std::string &file) {
  std::string output = file + ".probe";
  std::string command = "ffprobe -v error -show_entries stream=codec_type,codec_name,"
                        "r_frame_rate,duration,nb_frames:format=duration -of compact '" +
                        file + "' >'" + output + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return ReadFileBytes(output);
}

// The number that follows the start of a line of the probe; -1 when no line starts so.
double ProbedNumber(const std::string &probe, const std::string &start) {
  size_t at = ("\n" + probe).find("\n" + start);
  return at == std::string::npos ? -1 : std::atof(probe.c_str() + at + start.size());
}

// The pixels of a PNG file, three bytes each, row after row.
std::vector<uint8_t> PngPixels(const std::string &path) {
  image_c image;
  std::string png = ReadFileBytes(path);
  DecodePng(image, path.c_str(), reinterpret_cast<const uint8_t *>(png.data()), int32_t(png.size()),
            -24);
  std::vector<uint8_t> pixels;
  for (int32_t y = 0; y < image.height; y++)
    pixels.insert(pixels.end(), image.pixels + int64_t(y) * image.RowSize(),
                  image.pixels + int64_t(y) * image.RowSize() + 3 * image.width);
  return pixels;
}

// Pixels where some channel of two pictures of the same size differs by more than a lossy codec
// moves it.
int DifferentPixels(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b) {
  EXPECT_EQ(a.size(), b.size());
  int different = 0;
  for (size_t i = 0; i + 2 < a.size() && i + 2 < b.size(); i += 3)
    if (std::abs(a[i] - b[i]) > 64 || std::abs(a[i + 1] - b[i + 1]) > 64 ||
        std::abs(a[i + 2] - b[i + 2]) > 64)
      different++;
  return different;
}

std::string FrameName(const std::string &directory, int number) {
  char name[16];
  std::snprintf(name, sizeof name, "/%06d.png", number);
  return directory + name;
}

class video_f : public ::testing::Test {
protected:
  // Runs the player with the arguments; its temporary files go into tmp/.
  player_result_c Run(const std::string &arguments, const std::string &environment = "") {
    std::filesystem::create_directories(demo.Path("tmp"));
    demo.arguments = arguments;
    return demo.Run("TMPDIR='" + demo.Path("tmp") + "' " + environment);
  }
  bool TemporariesRemoved() { return std::filesystem::is_empty(demo.Path("tmp")); }

  demo_run_c demo;
};

TEST_F(video_f, AVideoHoldsTheCapturedFramesAndTheMusicForAsLongAsTheDemo) {
  WriteMovingSquareDemo(demo);
  const int32_t fps = 10;
  player_result_c capture = Run("--capture out --fps 10");
  ASSERT_EQ(capture.exit_code, 0) << capture.errors;
  player_result_c video = Run("--fps 10 --video out.mp4");
  ASSERT_EQ(video.exit_code, 0) << video.errors;
  EXPECT_TRUE(TemporariesRemoved());

  // A frame a tick from the first on, the half second without a renderer included; the music
  // as long.
  const int frames = TicksToWait(2.0f, fps);
  std::string probe = Probe(demo.Path("out.mp4"));
  EXPECT_EQ(ProbedNumber(probe, "stream|codec_name=h264|codec_type=video|r_frame_rate=10/1|"
                                "duration=2.000000|nb_frames="),
            frames)
      << probe;
  EXPECT_NEAR(ProbedNumber(probe, "stream|codec_name=aac|codec_type=audio|r_frame_rate=0/0|"
                                  "duration="),
              double(frames) / fps, 1.0 / fps)
      << probe;
  EXPECT_NEAR(ProbedNumber(probe, "format|duration="), double(frames) / fps, 1.0 / fps) << probe;

  // The progress line counted every frame.
  EXPECT_NE(video.errors.find("\r" + std::to_string(frames) + " frames, 2.00 s of demo, "),
            std::string::npos)
      << video.errors;
  EXPECT_EQ(video.errors.back(), '\n');

  // Decoded, the video shows black until the renderer's first frame, then the captured frames
  // one by one: each resembles its own capture far more than the frame before or after it.
  std::filesystem::create_directories(demo.Path("decoded"));
  std::string command = "ffmpeg -v error -i '" + demo.Path("out.mp4") + "' '" +
                        demo.Path("decoded") + "/%06d.png'"; // numbered from 1
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  int captured = 0;
  while (std::filesystem::exists(FrameName(demo.Path("out"), captured)))
    captured++;
  const int held = frames - captured;
  EXPECT_EQ(held, TicksToWait(0.5f, fps)) << "ticks before the renderer's first frame";
  std::vector<uint8_t> first = PngPixels(FrameName(demo.Path("decoded"), 1));
  EXPECT_EQ(DifferentPixels(first, std::vector<uint8_t>(first.size(), 0)), 0);
  for (int frame : {1, 7, 13}) {
    SCOPED_TRACE(frame);
    std::vector<uint8_t> decoded = PngPixels(FrameName(demo.Path("decoded"), held + frame + 1));
    int own = DifferentPixels(decoded, PngPixels(FrameName(demo.Path("out"), frame)));
    int before = DifferentPixels(decoded, PngPixels(FrameName(demo.Path("out"), frame - 1)));
    int after = DifferentPixels(decoded, PngPixels(FrameName(demo.Path("out"), frame + 1)));
    EXPECT_LT(own, 1500); // edges of the square
    EXPECT_GT(before, 5 * own + 5000);
    EXPECT_GT(after, 5 * own + 5000);
  }
}

// KVALE_VIDEO_OPTIONS reaches the encoder word by word: another codec makes another video; an
// option ffmpeg refuses ends with its message.
TEST_F(video_f, EncoderOptionsComeFromTheEnvironment) {
  WriteMovingSquareDemo(demo);
  player_result_c video =
      Run("--fps 10 --video out.mp4", "KVALE_VIDEO_OPTIONS='-c:v  mpeg4 -q:v 3'");
  ASSERT_EQ(video.exit_code, 0) << video.errors;
  std::string probe = Probe(demo.Path("out.mp4"));
  EXPECT_NE(probe.find("codec_name=mpeg4|codec_type=video"), std::string::npos) << probe;
  video = Run("--fps 10 --video out.mp4", "KVALE_VIDEO_OPTIONS='-no_such_option 1'");
  EXPECT_EQ(video.exit_code, 255);
  EXPECT_NE(video.errors.find("*** K-Vale Error [ffmpeg]: Failed with exit status"),
            std::string::npos)
      << video.errors;
  EXPECT_TRUE(TemporariesRemoved());
}

// The sample demo as its run script packs it, made into a video at 5 frames a second (a low rate
// keeps the test short): ffprobe finds the demo's length within a frame, the rate and the music,
// and frames decoded from it at a few times resemble the frames a capture at the same rate
// wrote, far more than the capture's frames of a second before.
TEST_F(video_f, TheSampleDemoMakesAVideoAsLongAsItselfWithItsMusic) {
  demo.PackSampleDemo();
  const int32_t fps = 5;
  player_result_c capture = Run("--capture out --fps 5");
  ASSERT_EQ(capture.exit_code, 0) << capture.errors;
  player_result_c video = Run("--video out.mp4 --fps 5");
  ASSERT_EQ(video.exit_code, 0) << video.errors;
  EXPECT_TRUE(TemporariesRemoved());

  // A frame a tick until the script's last "WaitFor 32".
  const int frames = TicksToWait(32.0f, fps);
  const double seconds = double(frames) / fps;
  std::string probe = Probe(demo.Path("out.mp4"));
  EXPECT_EQ(ProbedNumber(probe, "stream|codec_name=h264|codec_type=video|r_frame_rate=5/1|"
                                "duration=32.000000|nb_frames="),
            frames)
      << probe;
  EXPECT_NEAR(ProbedNumber(probe, "stream|codec_name=aac|codec_type=audio|r_frame_rate=0/0|"
                                  "duration="),
              seconds, 1.0 / fps)
      << probe;
  EXPECT_NEAR(ProbedNumber(probe, "format|duration="), seconds, 1.0 / fps) << probe;

  // The crate scene, the ball with the pedestal, the tunnel and the orbit with its flare.
  const int compared[] = {10, 45, 100, 120};
  std::filesystem::create_directories(demo.Path("decoded"));
  std::string select = "select='";
  for (int frame : compared)
    select += (frame == compared[0] ? "eq(n," : "+eq(n,") + std::to_string(frame) + ")";
  std::string command = "ffmpeg -v error -i '" + demo.Path("out.mp4") + "' -vf \"" + select +
                        "'\" -fps_mode passthrough '" + demo.Path("decoded") +
                        "/%06d.png'"; // from 1
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const int pixels = 640 * 480;
  for (int i = 0; i < 4; i++) {
    const int frame = compared[i];
    SCOPED_TRACE(frame);
    std::vector<uint8_t> decoded = PngPixels(FrameName(demo.Path("decoded"), i + 1));
    int own = DifferentPixels(decoded, PngPixels(FrameName(demo.Path("out"), frame)));
    int earlier = DifferentPixels(decoded, PngPixels(FrameName(demo.Path("out"), frame - fps)));
    EXPECT_LT(own, pixels / 50);
    EXPECT_GT(earlier, 3 * own + pixels / 100);
  }
}

// Every error ends the player with its message on standard error and no message box: a video
// is made unattended.
TEST_F(video_f, FfmpegMissingOrFailingEndsWithTheEngineMessage) {
  std::filesystem::create_directories(demo.Path("fake"));
  const message_box_recorder_c boxes(demo.Path("boxes"));
  const std::string boxes_path = "PATH='" + boxes.GetDirectory() + "':\"$PATH\"";
  const std::string fake_path =
      "PATH='" + demo.Path("fake") + "':'" + boxes.GetDirectory() + "':\"$PATH\"";
  const char *frames = "DEMO\nAddObject gl GL_RENDERER\nWait 1\n";
  const char *not_run = "DEMO\nFly 3\n"; // an error of its own, once it runs
  struct {
    const char *name;
    const char *fake_ffmpeg; // a script that stands in for ffmpeg on the PATH
    std::string environment;
    const char *script, *arguments;
    std::string errors_end;
  } cases[] = {
      {"no ffmpeg on the PATH", nullptr, "PATH='" + boxes.GetDirectory() + "'", not_run,
       "--video out.mp4", "\n*** K-Vale Error [ffmpeg]: Program not found!\n"},
      {"a file that cannot be made", nullptr, boxes_path, not_run, "--video no/such/out.mp4",
       "\n*** K-Vale Error [no/such/out.mp4]: Unable to create video file!\n"},
      // It ends before the first frame is through: its last ten lines of standard error show.
      {"encoding fails",
       "#!/bin/sh\nfor i in $(seq 15); do echo \"ffmpeg says $i\" >&2; done\nexit 3\n", fake_path,
       frames, "--video out.mp4",
       "ffmpeg says 6\nffmpeg says 7\nffmpeg says 8\nffmpeg says 9\nffmpeg says 10\n"
       "ffmpeg says 11\nffmpeg says 12\nffmpeg says 13\nffmpeg says 14\nffmpeg says 15\n"
       "\n*** K-Vale Error [ffmpeg]: Failed with exit status 3!\n"},
      {"encoding stops early", "#!/bin/sh\nexit 0\n", fake_path, frames, "--video out.mp4",
       "\n*** K-Vale Error [ffmpeg]: Stopped reading the frames!\n"},
      // The frames go through; putting them into the file fails.
      {"muxing fails",
       "#!/bin/sh\ncase \" $* \" in *\" -nostdin \"*) echo 'cannot mux' >&2; exit 4;; esac\n"
       "cat >/dev/null\n",
       fake_path, frames, "--video out.mp4",
       " real time   \ncannot mux\n\n*** K-Vale Error [ffmpeg]: Failed with exit status 4!\n"},
      {"a demo without pictures", nullptr, boxes_path, "DEMO\nWait 0.2\n", "--video out.mp4",
       "\n*** K-Vale Error [out.mp4]: No frame was shown!\n"},
      // The encoder is stopped and its files removed.
      {"a fatal error while encoding", nullptr, boxes_path,
       "DEMO\nAddObject gl GL_RENDERER\nWait 0.5\nFly 3\n", "--video out.mp4",
       "\n*** DEMO Error [Fly]: Unknown command!\nin k-vale.dem, line 4\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(demo.Path("fake/ffmpeg"));
    if (c.fake_ffmpeg) {
      WriteFileBytes(demo.Path("fake/ffmpeg"), c.fake_ffmpeg);
      std::filesystem::permissions(demo.Path("fake/ffmpeg"), std::filesystem::perms::owner_all);
    }
    demo.Write("k-vale.dem", c.script);
    demo.Pack();
    player_result_c result = Run(c.arguments, c.environment);
    EXPECT_EQ(result.exit_code, 255);
    ASSERT_GE(result.errors.size(), c.errors_end.size()) << result.errors;
    EXPECT_EQ(result.errors.substr(result.errors.size() - c.errors_end.size()), c.errors_end)
        << result.errors;
    if (c.script == not_run) {
      EXPECT_EQ(result.errors, c.errors_end);
    }
    EXPECT_TRUE(TemporariesRemoved());
    EXPECT_FALSE(std::filesystem::exists(demo.Path("out.mp4")));
    EXPECT_EQ(boxes.Boxes(), "");
  }
}

} // namespace
