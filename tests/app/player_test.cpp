// Runs the real player in a scratch directory. The tests run under an X server (xvfb-run).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct run_result_c {
  int exit_code;
  std::string error_output;
  double seconds;
};

class player_f : public ::testing::Test {
protected:
  void SetUp() override {
    char pattern[] = "/tmp/kvale-player-XXXXXX";
    dir = mkdtemp(pattern);
    const char *bin = std::getenv("KVALE_BIN_DIR");
    player = std::string(bin ? bin : ".") + "/k-vale";
  }
  void TearDown() override { std::system(("rm -rf " + dir).c_str()); }

  void WriteScript(const std::string &text) { std::ofstream(dir + "/k-vale.dem") << text; }

  run_result_c Run(const std::string &arguments = "--batch") {
    auto start = std::chrono::steady_clock::now();
    std::string command = "cd " + dir + " && SDL_AUDIODRIVER=dummy timeout 60 " + player + " " +
                          arguments + " 2>" + dir + "/stderr.txt";
    int status = std::system(command.c_str());
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::ifstream in(dir + "/stderr.txt");
    std::stringstream text;
    text << in.rdbuf();
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text.str(), seconds};
  }

  std::string dir, player;
};

TEST_F(player_f, EndsWithCodeZeroWhenTheScriptEnds) {
  WriteScript("DEMO\n; nothing else\n");
  run_result_c result = Run();
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.error_output, "");
}

TEST_F(player_f, FatalErrorsExitWith255AndTheStreamLine) {
  struct {
    const char *script, *line;
  } cases[] = {
      {"demo\n", "\n*** DEMO Error [k-vale.dem]: Unknown file format!\n"},
      {"DEMO\nFly 3\n", "\n*** DEMO Error [Fly]: Unknown command!\n"},
      {"DEMO\nAddObject m NO_SUCH_TYPE\n", "\n*** DEMO Error [NO_SUCH_TYPE]: Unknown object type!\n"},
      {"DEMO\nWait\n", "\n*** SCRIPT Error [Wait]: Invalid number of parameters!\n"},
  };
  for (const auto &c : cases) {
    WriteScript(c.script);
    run_result_c result = Run();
    EXPECT_EQ(result.exit_code, 255) << c.script;
    EXPECT_EQ(result.error_output, c.line) << c.script;
  }
}

TEST_F(player_f, MissingScriptIsAFileError) {
  run_result_c result = Run();
  EXPECT_EQ(result.exit_code, 255);
  EXPECT_EQ(result.error_output, "\n*** FSHELL Error [k-vale.dem]: File does not exist!\n");
}

TEST_F(player_f, UnknownArgumentsPrintUsageAndExitWithCode2) {
  WriteScript("DEMO\n");
  for (const char *arguments : {"--fullscreen", "--batch extra", "batch"}) {
    run_result_c result = Run(arguments);
    EXPECT_EQ(result.exit_code, 2) << arguments;
    EXPECT_NE(result.error_output.find("usage: "), std::string::npos) << arguments;
  }
}

} // namespace
