// Runs the real player on packed demos.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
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
      {"DEMO\nFly 3\n", "\n*** DEMO Error [Fly]: Unknown command!\nin k-vale.dem, line 2\n"},
      {"DEMO\nAddObject m NO_SUCH_TYPE\n",
       "\n*** DEMO Error [NO_SUCH_TYPE]: Unknown object type!\nin k-vale.dem, line 2\n"},
      {"DEMO\n; music\n\nWait\n",
       "\n*** SCRIPT Error [Wait]: Invalid number of parameters!\nin k-vale.dem, line 4\n"},
      {"DEMO\nAddObject m MP3_PLAYER missing.mp3\n",
       "\n*** ZAR Error [missing.mp3]: File does not exist!\nin k-vale.dem, line 2\n"},
  };
  for (const auto &c : cases) {
    demo_run_c demo;
    player_result_c result = demo.Play(c.script);
    EXPECT_EQ(result.exit_code, 255) << c.script;
    EXPECT_EQ(result.errors, c.line) << c.script;
  }
}

// An error met on a line of a scene command file (here after a wait, while the demo plays) or
// of a LightWave scene names the file and the line under the report line.
TEST(Player, ErrorsOfSceneFilesNameTheirFileAndLine) {
  struct {
    const char *name, *text, *errors;
  } cases[] = {
      {"scenes\\a.scn", "SCENE\nAddCamera Cam\nWait 6\n\nMoveObject Ghost {1 0 0}\n",
       "\n*** K7R Error [Ghost]: Cannot find item!\nin scenes\\a.scn, line 5\n"},
      {"scenes\\a.lws", "LWSC\n1\n\nAddLight\nLightName Sun\nLightType 7\n",
       "\n*** K7R Error [Sun]: Unsupported light type!\nin scenes\\a.lws, line 6\n"},
  };
  for (const auto &c : cases) {
    demo_run_c demo;
    demo.Write(c.name, c.text);
    player_result_c result =
        demo.Play(std::string("DEMO\nAddObject gl GL_RENDERER\nAddObject gl s SCENE ") + c.name +
                  "\nAddEvent gl s show PLAY\nWait 1\n");
    EXPECT_EQ(result.exit_code, 255) << c.name;
    EXPECT_EQ(result.errors, c.errors) << c.name;
  }
}

// Under a window manager with title bars, the author's window stays where it is through reloads
// and seeks: the same window, at the same place.
TEST(Player, InDevModeTheWindowStaysPutThroughReloadsAndSeeks) {
  demo_run_c demo;
  demo.Write("k-vale.dem", "DEMO\nAddObject gl GL_RENDERER\nWait 60\n");
  demo.Pack();
  demo.arguments = "--dev";
  demo.window_manager = true;
  const player_result_c result = demo.Run(
      "", "window() { xdotool search --all --pid $PLAYER --name '^K-Vale$' | head -1; }\n"
          "place() { w=$(window); echo \"$w $(xdotool getwindowgeometry $w | grep Position)\"; }\n"
          "timeout 10 xdotool search --sync --all --pid $PLAYER --name '^K-Vale$' >/dev/null\n"
          "sleep 1; place >before.txt\n"
          "for i in 1 2 3 4 5; do xdotool key --window $(window) r; sleep 0.3;\n"
          "  xdotool key --window $(window) Right; sleep 0.3; done\n"
          "sleep 0.5; place >after.txt\n"
          "xdotool key --window $(window) Escape");
  EXPECT_EQ(result.exit_code, 0) << result.errors;
  const std::string before = ReadFileBytes(demo.Path("before.txt"));
  EXPECT_NE(before.find("Position"), std::string::npos) << before;
  EXPECT_EQ(ReadFileBytes(demo.Path("after.txt")), before);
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
  // Once the message is out (and SDL's own box, where it shows one, answered), the player is
  // given a moment to end if it would; then Escape.
  player_result_c result =
      demo.Run("PATH='" + boxes.GetDirectory() + "':\"$PATH\"",
               "for i in $(seq 300); do grep -q Fly stderr.txt && break; sleep 0.1; done\n"
               "sleep 1\n" +
                   boxes.AnswerSdlBoxes("DEMO Error") +
                   "sleep 1; kill -0 $PLAYER && timeout 10 xdotool search --sync --all --pid "
                   "$PLAYER --name '^K-Vale$' key --window %1 Escape");
  EXPECT_EQ(result.exit_code, 0) << result.errors;
  EXPECT_EQ(result.errors, "\n*** DEMO Error [Fly]: Unknown command!\nin k-vale.dem, line 4\n");
  const std::string shown = boxes.Boxes();
  EXPECT_TRUE(shown.find("--title DEMO Error --text [Fly]") != std::string::npos ||
              shown.find("--title DEMO Error (SDL's own box)") != std::string::npos)
      << shown;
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

// With a full-screen mode stored, as the display setup stores it, the demo plays to its end
// without any input, with or without a window manager, and again after the focus went to
// another window and came back: the focus the window gains after a display-mode change must
// not be slept through.
TEST(Player, FullScreenDemosPlayWithoutInputAndResumeWhenTheFocusReturns) {
  // Moves the focus to a window of another program and back to the player's: through the
  // window manager where one runs, else straight. The player's window is looked up when the
  // focus goes back to it, since its renderer may make the window anew once it has started.
  const char *away_and_back =
      "focus() { timeout 10 xdotool windowactivate --sync $1 2>/dev/null || "
      "timeout 10 xdotool windowfocus --sync $1; }\n"
      "timeout 10 xdotool search --sync --pid $PLAYER --name '^K-Vale$' >/dev/null\n"
      "sleep 0.5\n"
      "xmessage -geometry 200x50+10+10 away 2>/dev/null &\n"
      "AWAY=$!\n"
      "focus $(timeout 10 xdotool search --sync --classname xmessage | head -n 1)\n"
      "sleep 0.5\n"
      "focus $(timeout 10 xdotool search --sync --pid $PLAYER --name '^K-Vale$' | tail -n 1)\n"
      "kill $AWAY\n";
  struct {
    bool window_manager;
    const char *driver;
  } cases[] = {{false, ""}, {true, ""}, {false, away_and_back}, {true, away_and_back}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.window_manager ? "openbox" : "no window manager") +
                 (*c.driver ? ", focus away and back" : ""));
    demo_run_c demo;
    // 640x480 in 32 bits: the one mode of the test's X server.
    std::filesystem::create_directories(demo.Path("oskvar"));
    WriteFileBytes(demo.Path("oskvar/user.reg"),
                   "[Software\\Oskvar\\K-Vale\\K7R OpenGL Renderer]\n"
                   "\"Width\"=dword:00000280\n\"Height\"=dword:000001e0\n"
                   "\"ColorBits\"=dword:00000020\n\"DepthBits\"=dword:00000018\n");
    demo.window_manager = c.window_manager;
    demo.Write("k-vale.dem", "DEMO\nAddObject gl GL_RENDERER\nWait 2.5\n");
    demo.Pack();
    player_result_c result = demo.Run("XDG_CONFIG_HOME='" + demo.Path(".") + "'", c.driver);
    EXPECT_EQ(result.exit_code, 0) << result.errors;
    EXPECT_EQ(result.errors, "");
    EXPECT_LT(result.seconds, 20.0);
  }
}

} // namespace
