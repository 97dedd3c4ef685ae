#pragma once

// Runs the real player on a demo packed for the test: a scratch directory whose data/ folder is
// packed into k-vale.zar with the zar tool, then played by k-vale --batch on an X server of its
// own (on a shared one another test's window could take the focus, and an inactive player does
// not tick). A player that hangs is ended by a time limit and fails the test.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/file_bytes.h"

// The build directory, where k-vale and zar are.
inline std::string BinDir() {
  const char *bin = std::getenv("KVALE_BIN_DIR");
  return bin ? bin : ".";
}

// How many ticks a "Wait seconds" at the start of a script lasts on a capture's clock of fps
// steps a second: the demo's time after k ticks is k / fps, and the wait ends at the first tick
// whose time has reached it.
inline int TicksToWait(float seconds, int32_t fps) {
  int ticks = 0;
  while (float(double(ticks) / fps) < seconds)
    ticks++;
  return ticks;
}

struct player_result_c {
  int exit_code;      // -1 when the player did not exit by itself
  std::string errors; // what it wrote to standard error
  double seconds;     // how long the player itself ran
};

struct dump_result_c {
  int exit_code;      // -1 when the player did not exit by itself
  std::string output; // what it wrote to standard output
  std::string errors; // what it wrote to standard error
};

class demo_run_c {
public:
  demo_run_c() {
    char pattern[] = "/tmp/kvale-demo-XXXXXX";
    directory = mkdtemp(pattern);
    std::filesystem::create_directories(directory / "data");
  }
  ~demo_run_c() { std::filesystem::remove_all(directory); }

  std::string Path(const std::string &relative) const { return (directory / relative).string(); }

  // Writes a file of the demo; a backslash in the name is a folder separator, as in the archive.
  void Write(std::string name, const std::string &bytes) {
    for (char &c : name)
      if (c == '\\')
        c = '/';
    std::filesystem::path path = directory / "data" / name;
    std::filesystem::create_directories(path.parent_path());
    WriteFileBytes(path.string(), bytes);
  }

  // Packs data/ into k-vale.zar beside it, with zar's options (such as --prepare).
  void Pack(const std::string &options = "") {
    std::string command = BinDir() + "/zar c " + options + " '" + Path("k-vale.zar") + "' '" +
                          Path("data") + "' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }

  // Packs the sample demo as its run script does, into k-vale.zar; with a folder, the content
  // folder it packs is kept there too.
  void PackSampleDemo(const std::string &tree = "") {
    std::string command = std::string("bash '") + KVALE_SOURCE_DIR + "/scripts/pack-demo.sh' '" +
                          BinDir() + "' '" + Path("k-vale.zar") + "'" +
                          (tree.empty() ? "" : " '" + Path(tree) + "'") + " >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }

  // Writes the script, packs, and runs the player.
  player_result_c Play(const std::string &script, const std::string &environment = "",
                       const std::string &driver = "") {
    Write("k-vale.dem", script);
    Pack();
    return Run(environment, driver);
  }

  // Shows the one scene file from the start for the seconds given (as the script writes them),
  // captured at 10 frames a second into out/ with a settings folder of its own: out/000000.png is
  // the scene at 0 s, out/000001.png at 0.1 s.
  player_result_c CaptureScene(const std::string &scene_file, const std::string &seconds) {
    const std::string script = "DEMO\nAddObject gl GL_RENDERER\nAddObject gl scene SCENE " +
                               scene_file + "\nAddEvent gl scene show PLAY\nWait " + seconds + "\n";
    arguments = "--capture out --fps 10";
    return Play(script, "XDG_CONFIG_HOME='" + Path("config") + "'");
  }

  // Runs the player in the scratch directory on an X server of its own, which picks a free
  // display number itself. environment is put before the player's command line; driver is a
  // shell command run beside the player, with $PLAYER set to its process id (for example to send
  // it keys with xdotool).
  player_result_c Run(const std::string &environment = "", const std::string &driver = "") {
    std::string script = "cd \"$(dirname \"$0\")\"\n"
                         // An earlier run's file goes first: the shell empties it for the server
                         // in the background, so its old number could be read before that.
                         "rm -f display.txt\n"
                         "Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>display.txt "
                         "2>/dev/null &\n"
                         "XVFB=$!\n"
                         "trap 'kill $XVFB 2>/dev/null; wait $XVFB 2>/dev/null' EXIT\n"
                         "for i in $(seq 400); do [ -s display.txt ] && break; sleep 0.05; done\n"
                         "export DISPLAY=:$(cat display.txt)\n";
    if (window_manager)
      script += start_window_manager;
    script += "start=$(date +%s%N)\n"
              "SDL_AUDIODRIVER=dummy " +
              environment + " '" + BinDir() + "/k-vale' " + arguments +
              " 2>stderr.txt &\n"
              "PLAYER=$!\n" +
              driver +
              "\n"
              "wait $PLAYER\n"
              "code=$?\n"
              "echo $(( ($(date +%s%N) - start) / 1000 )) > microseconds.txt\n"
              "exit $code\n";
    WriteFileBytes(Path("run.sh"), script);
    int status = std::system(("timeout 60 bash '" + Path("run.sh") + "'").c_str());
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return {code == 124 ? -1 : code, ReadFileBytes(Path("stderr.txt")),
            std::atof(ReadFileBytes(Path("microseconds.txt")).c_str()) / 1e6};
  }

  // Runs "k-vale --dump FILE" in the scratch directory (which reads k-vale.zar when it has
  // one); from data/ itself when from_data is set. No display is needed.
  dump_result_c Dump(const std::string &file, bool from_data = false) {
    std::string folder = from_data ? Path("data") : directory.string();
    std::string command = "cd '" + folder + "' && timeout 60 '" + BinDir() + "/k-vale' --dump '" +
                          file + "' >'" + Path("stdout.txt") + "' 2>'" + Path("stderr.txt") + "'";
    int status = std::system(command.c_str());
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return {code == 124 ? -1 : code, ReadFileBytes(Path("stdout.txt")),
            ReadFileBytes(Path("stderr.txt"))};
  }

  // The player's command line for Run and Play.
  std::string arguments = "--batch";
  // Whether Run starts a window manager (openbox) on the X server before the player, as on a
  // desktop: it manages the focus and the stacking of the player's window.
  bool window_manager = false;

private:
  // Starts openbox and waits until it has taken the screen (it then names its check window on
  // the root window).
  static constexpr const char *start_window_manager =
      "openbox >/dev/null 2>&1 &\n"
      "WM=$!\n"
      "trap 'kill $WM $XVFB 2>/dev/null; wait $WM $XVFB 2>/dev/null' EXIT\n"
      "for i in $(seq 200); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window "
      "&& break; sleep 0.05; done\n";

  std::filesystem::path directory;
};
