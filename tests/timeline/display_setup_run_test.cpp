// The player's start-up with the display setup, driven from outside with synthetic key presses
// (xdotool) on an X server.
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/demo_run.h"
#include "tests/support/named_windows.h"
#include "timeline/display_config.h"

namespace {

const char *dialog_title = "^K-Vale - Display Setup$";

std::string Shell(const std::string &command) {
  std::string output;
  if (FILE *pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe))
      output += buffer;
    pclose(pipe);
  }
  while (!output.empty() && (output.back() == '\n' || output.back() == ' '))
    output.pop_back();
  return output;
}

// Sends a key press straight to the first window of the process (any process when pid is 0)
// whose title matches, so that tests running side by side on one X server do not compete for
// the input focus. False when no such window appears in time. A search can fail at once when
// another test's window vanishes while xdotool looks at it (an X error ends xdotool), so it is
// repeated until the time is up. The key release may find the window gone, so xdotool's own
// result is not looked at.
bool PressKey(pid_t pid, const char *title, const char *key, int wait_seconds) {
  std::string owner = pid > 0 ? " --pid " + std::to_string(pid) : "";
  std::string window;
  for (int tries = 0; window.empty() && tries < wait_seconds * 10; tries++) {
    window =
        Shell("xdotool search --all" + owner + " --name '" + title + "' 2>/dev/null | head -n 1");
    if (window.empty())
      usleep(100000);
  }
  if (window.empty())
    return false;
  std::system(("timeout 10 xdotool key --window " + window + " " + key + " 2>/dev/null").c_str());
  return true;
}

// A packed demo whose second script line is a fatal error: seeing that error proves that the
// demo started. The settings store lives in the same directory.
class PlayerRunTest : public testing::Test {
protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY"))
      GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    const char *bin = std::getenv("KVALE_BIN_DIR");
    ASSERT_NE(bin, nullptr);
    player = std::string(bin) + "/k-vale";
    ASSERT_EQ(access(player.c_str(), X_OK), 0) << player;
    demo.Write("k-vale.dem", "DEMO\nBogus\n");
    demo.Pack();
    dir = demo.Path(".");
    mkdir((dir + "/oskvar").c_str(), 0700);
    store = dir + "/oskvar/user.reg";
  }
  void TearDown() override {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }

  void Start(bool batch) {
    pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      if (chdir(dir.c_str()) != 0)
        _exit(127);
      setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
      // Without a runtime folder, a library now and then says so on standard error.
      setenv("XDG_RUNTIME_DIR", (dir + "/oskvar").c_str(), 1);
      setenv("SDL_AUDIODRIVER", "dummy", 1);
      int err = open((dir + "/stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(err, 2);
      execl(player.c_str(), player.c_str(), batch ? "--batch" : nullptr, nullptr);
      _exit(127);
    }
  }

  // Waits for the player to end; a message box of the demo's error, where the system can show
  // one, is dismissed with Enter. -1 when it does not end in time.
  int Finish() {
    std::string box;
    for (int tries = 0; tries < 200; tries++) {
      int status;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        pid = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      for (std::istringstream boxes(Shell(NamedWindowsCommand("DEMO Error"))); boxes >> box;)
        std::system(("timeout 10 xdotool key --window " + box + " Return 2>/dev/null").c_str());
      usleep(100000);
    }
    return -1;
  }

  std::string Errors() { return ReadFileBytes(dir + "/stderr.txt"); }

  demo_run_c demo;
  std::string player;
  std::string dir;
  std::string store;
  pid_t pid = 0;
};

const char *stored_text = "[Software\\Oskvar\\K-Vale\\K7R OpenGL Renderer]\n"
                          "\"Width\"=dword:00000400\n\"Height\"=dword:00000300\n"
                          "\"ColorBits\"=dword:00000020\n\"DepthBits\"=dword:00000018\n";
const char *demo_error = "*** DEMO Error [Bogus]: Unknown command!";

TEST_F(PlayerRunTest, EnterStoresThePreselectedChoiceAndTheDemoStarts) {
  std::ofstream(store) << stored_text;
  Start(false);
  ASSERT_TRUE(PressKey(pid, dialog_title, "Return", 30)) << "the dialog did not open";
  EXPECT_EQ(Finish(), 255);
  EXPECT_NE(Errors().find(demo_error), std::string::npos) << Errors();

  // The line nearest to the stored 1024x768x32 among the modes this display offers.
  gl_display_config_c stored;
  stored.width = 1024;
  stored.height = 768;
  stored.color_bits = 32;
  std::vector<display_setup_line_c> modes = BuildModeLines(ListDisplayModes());
  uint32_t expected = modes[NearestModeLine(modes, stored)].value;
  const char *config_home = std::getenv("XDG_CONFIG_HOME");
  std::string restore = config_home ? config_home : "";
  setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
  gl_display_config_c saved;
  LoadSettings(saved, "K-Vale");
  if (config_home)
    setenv("XDG_CONFIG_HOME", restore.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(PackDisplayMode(saved.width, saved.height, saved.color_bits), expected);
  EXPECT_EQ(saved.depth_bits, 24);
}

TEST_F(PlayerRunTest, EscapeEndsWithCodeZeroAndStoresNothing) {
  std::ofstream(store) << "[Other]\n";
  Start(false);
  ASSERT_TRUE(PressKey(pid, dialog_title, "Escape", 30)) << "the dialog did not open";
  EXPECT_EQ(Finish(), 0);
  EXPECT_EQ(Errors(), "");
  EXPECT_EQ(ReadFileBytes(store), "[Other]\n");
}

TEST_F(PlayerRunTest, BatchRunShowsNoDialogAndKeepsTheStore) {
  std::ofstream(store) << stored_text;
  Start(true);
  EXPECT_EQ(Finish(), 255);
  EXPECT_NE(Errors().find(demo_error), std::string::npos) << Errors();
  EXPECT_EQ(ReadFileBytes(store), stored_text);
}

} // namespace
