#pragma once

// Runs the real player on a demo packed for the test: a scratch directory whose data/ folder is
// packed into k-vale.zar with the zar tool, then played by k-vale --batch on an X server of its
// own (on a shared one another test's window could take the focus, and an inactive player does
// not tick). A player that hangs is ended by a time limit and fails the test.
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

struct player_result_c {
  int exit_code;      // -1 when the player did not exit by itself
  std::string errors; // what it wrote to standard error
  double seconds;     // how long the player itself ran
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

  // Packs data/ into k-vale.zar beside it.
  void Pack() {
    std::string command =
        BinDir() + "/zar c '" + Path("k-vale.zar") + "' '" + Path("data") + "' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }

  // Writes the script, packs, and runs the player.
  player_result_c Play(const std::string &script, const std::string &environment = "",
                       const std::string &driver = "") {
    Write("k-vale.dem", script);
    Pack();
    return Run(environment, driver);
  }

  // Runs the player in the scratch directory. environment is put before its command line;
  // driver is a shell command run beside it on the same X server, with $PLAYER set to the
  // player's process id (for example to send it keys with xdotool).
  player_result_c Run(const std::string &environment = "", const std::string &driver = "") {
    std::string inner = "start=$(date +%s%N); SDL_AUDIODRIVER=dummy " + environment + " '" +
                        BinDir() + "/k-vale' --batch 2>stderr.txt & PLAYER=$!; " +
                        (driver.empty() ? "true" : driver) +
                        "; wait $PLAYER; code=$?; "
                        "echo $(( ($(date +%s%N) - start) / 1000 )) > microseconds.txt; "
                        "exit $code";
    std::string command = "cd '" + directory.string() + "' && timeout 60 xvfb-run -a -n " +
                          std::to_string(100 + getpid() % 800) +
                          " -s '-screen 0 640x480x24' sh -c '" + Quote(inner) + "'";
    int status = std::system(command.c_str());
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return {code == 124 ? -1 : code, ReadFileBytes(Path("stderr.txt")),
            std::atof(ReadFileBytes(Path("microseconds.txt")).c_str()) / 1e6};
  }

private:
  // Escapes single quotes for a single-quoted shell word.
  static std::string Quote(const std::string &text) {
    std::string quoted;
    for (char c : text)
      quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted;
  }

  std::filesystem::path directory;
};
