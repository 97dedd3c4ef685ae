// Runs the real player on packed demos.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>

#include "tests/support/demo_run.h"
#include "tests/support/message_box_recorder.h"
#include "tests/support/music_files.h"

namespace {

TEST(Player, EndsWithCodeZeroWhenTheScriptEndsOrNothingIsActive) {
  for (const char *script : {"DEMO\n; nothing else\n", "DEMO\nWait 20\n"}) {
    demo_run_c demo;
    player_result_c result = demo.Play(script);
    EXPECT_EQ(result.exit_code, 0) << script;
    EXPECT_EQ(result.errors, "") << script;
    EXPECT_LT(result.seconds, 5.0) << script;
  }
}

TEST(Player, FatalErrorsExitWith255AndTheStreamLine) {
  struct {
    const char *script, *line;
  } cases[] = {
      {"demo\n", "\n*** DEMO Error [k-vale.dem]: Unknown file format!\n"},
      {"DEMO\nFly 3\n", "\n*** DEMO Error [Fly]: Unknown command!\n"},
      {"DEMO\nAddObject m NO_SUCH_TYPE\n",
       "\n*** DEMO Error [NO_SUCH_TYPE]: Unknown object type!\n"},
      {"DEMO\nWait\n", "\n*** SCRIPT Error [Wait]: Invalid number of parameters!\n"},
      {"DEMO\nAddObject m MP3_PLAYER missing.mp3\n",
       "\n*** ZAR Error [missing.mp3]: File does not exist!\n"},
  };
  for (const auto &c : cases) {
    demo_run_c demo;
    player_result_c result = demo.Play(c.script);
    EXPECT_EQ(result.exit_code, 255) << c.script;
    EXPECT_EQ(result.errors, c.line) << c.script;
  }
}

TEST(Player, EverythingComesFromTheArchive) {
  demo_run_c demo;
  player_result_c result = demo.Run();
  EXPECT_EQ(result.exit_code, 255);
  EXPECT_EQ(result.errors, "\n*** FSHELL Error [k-vale.zar]: File does not exist!\n");

  demo.Write("other.txt", "x");
  demo.Pack();
  WriteFileBytes(demo.Path("k-vale.dem"), "DEMO\n"); // on disk beside the archive: not used
  result = demo.Run();
  EXPECT_EQ(result.exit_code, 255);
  EXPECT_EQ(result.errors, "\n*** ZAR Error [k-vale.dem]: File does not exist!\n");
}

TEST(Player, WithoutADisplayTheWindowCannotBeCreated) {
  demo_run_c demo;
  demo.Write("k-vale.dem", "DEMO\nWait 5\n");
  demo.Pack();
  // No display to reach: the player must say so, not play in a window nobody can see.
  std::string command = "cd '" + demo.Path(".") + "' && env -u DISPLAY -u WAYLAND_DISPLAY " +
                        "timeout 30 '" + BinDir() + "/k-vale' --batch 2>stderr.txt";
  int status = std::system(command.c_str());
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 255);
  std::string errors = ReadFileBytes(demo.Path("stderr.txt"));
  EXPECT_NE(errors.find("\n*** K-Vale Error: Unable to create window!\n"), std::string::npos)
      << errors;
}

TEST(Player, UnknownArgumentsPrintUsageAndExitWithCode2) {
  demo_run_c demo;
  for (const char *arguments : {"--fullscreen", "--batch extra", "batch"}) {
    std::string command = BinDir() + "/k-vale " + arguments + " 2>'" + demo.Path("usage.txt") + "'";
    int status = std::system(command.c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 2) << arguments;
    EXPECT_EQ(ReadFileBytes(demo.Path("usage.txt")).rfind("usage: ", 0), 0u) << arguments;
  }
}

// The author's window outlives a fatal error of the demo: the message is shown in a box and on
// standard error, and the window waits for the author (here, for Escape).
TEST(Player, InDevModeAFatalErrorIsShownAndTheWindowStaysOpen) {
  demo_run_c demo;
  demo.Write("k-vale.dem", "DEMO\nAddObject gl GL_RENDERER\nWait 0.3\nFly 3\n");
  demo.Pack();
  const message_box_recorder_c boxes(demo.Path("boxes"));
  demo.arguments = "--dev";
  // Once the message is out, the player is given a moment to end if it would; then Escape.
  player_result_c result =
      demo.Run("PATH='" + boxes.GetDirectory() + "':\"$PATH\"",
               "for i in $(seq 300); do grep -q Fly stderr.txt && break; sleep 0.1; done\n"
               "sleep 1; kill -0 $PLAYER && timeout 10 xdotool search --sync --all --pid $PLAYER "
               "--name '^K-Vale$' key --window %1 Escape");
  EXPECT_EQ(result.exit_code, 0) << result.errors;
  EXPECT_EQ(result.errors, "\n*** DEMO Error [Fly]: Unknown command!\n");
  EXPECT_NE(boxes.Boxes().find("--title DEMO Error --text [Fly]"), std::string::npos)
      << boxes.Boxes();
}

// A demo that plays music (an active object) for as long as its script waits.
class music_demo_f : public ::testing::Test {
protected:
  void SetUp() override {
    std::string mp3 = demo.Path("music.mp3");
    ASSERT_TRUE(MakeMp3(mp3, 22050, 1, 5.0));
    demo.Write("music.mp3", ReadFileBytes(mp3));
  }
  demo_run_c demo;
};

TEST_F(music_demo_f, WaitsLastAsLongAsTheySay) {
  player_result_c result = demo.Play("DEMO\n"
                                     "AddObject m MP3_PLAYER music.mp3\n"
                                     "AddEvent m start PLAY\n"
                                     "WaitFor 1.0\n"
                                     "Wait 0.5\n");
  EXPECT_EQ(result.exit_code, 0) << result.errors;
  // Frame accuracy is the timeline tests' business; here the waits must not end early, and
  // the player must end by itself soon after them.
  EXPECT_GE(result.seconds, 1.5);
  EXPECT_LT(result.seconds, 6.0);
}

TEST_F(music_demo_f, DoesNotSpinWhileWaiting) {
  // The music is decoded well ahead in the first ticks; after that the player has nothing to do
  // but wait. Measured by GNU time, with a bound a busy machine keeps: a spinning loop takes
  // most of a core.
  player_result_c result =
      demo.Play("DEMO\nAddObject m MP3_PLAYER music.mp3\nAddEvent m start PLAY\nWait 3\n",
                "/usr/bin/time -o time.txt -f '%U %S %e'");
  ASSERT_EQ(result.exit_code, 0) << result.errors;
  double user = 0, system = 0, wall = 0;
  ASSERT_EQ(std::sscanf(ReadFileBytes(demo.Path("time.txt")).c_str(), "%lf %lf %lf", &user, &system,
                        &wall),
            3);
  EXPECT_GE(wall, 3.0);
  EXPECT_LT(user + system, 0.25 * wall) << "user " << user << " s, system " << system << " s";
}

TEST_F(music_demo_f, EscapeEndsTheDemo) {
  player_result_c result =
      demo.Play("DEMO\nAddObject m MP3_PLAYER music.mp3\nAddEvent m start PLAY\nWait 30\n", "",
                "sleep 1; timeout 10 xdotool search --sync --all --pid $PLAYER --name '^K-Vale$' "
                "key --window %1 Escape");
  EXPECT_EQ(result.exit_code, 0) << result.errors;
  EXPECT_LT(result.seconds, 10.0);
}

} // namespace
