#include "timeline/display_config.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <string>
#include <sys/stat.h>

#include "base/error.h"
#include "tests/support/fatal_error.h"

namespace {

const char *app = "K-Vale";

// Points the settings store at a fresh directory and collects warnings.
class DisplayConfigTest : public testing::Test {
protected:
  void SetUp() override {
    char pattern[] = "/tmp/kvale-display-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    const char *config = std::getenv("XDG_CONFIG_HOME");
    had_config = config != nullptr;
    if (config)
      saved_config = config;
    SetConfigHome(dir);
    report_channel_c channel;
    channel.buffer = &warnings;
    warnings_installed.emplace(channel);
  }
  void TearDown() override {
    warnings_installed.reset();
    if (had_config)
      setenv("XDG_CONFIG_HOME", saved_config.c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
    std::system(("rm -rf '" + dir + "'").c_str());
  }

  void SetConfigHome(const std::string &home) {
    setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    store = home + "/oskvar/user.reg";
  }
  void WriteStore(const std::string &text) {
    mkdir((dir + "/oskvar").c_str(), 0700);
    std::ofstream(store, std::ios::binary) << text;
  }
  std::string ReadStore() {
    std::ifstream in(store, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static gl_display_config_c Loaded(gl_display_config_c config = {}) {
    LoadSettings(config, app);
    return config;
  }

  std::string dir;
  std::string store;
  std::string warnings;
  std::optional<warning_channel_scope_c> warnings_installed;
  bool had_config = false;
  std::string saved_config;
};

void ExpectConfig(const gl_display_config_c &c, int32_t w, int32_t h, int32_t bits, int32_t z) {
  EXPECT_EQ(c.width, w);
  EXPECT_EQ(c.height, h);
  EXPECT_EQ(c.color_bits, bits);
  EXPECT_EQ(c.depth_bits, z);
}

const std::string section = "[Software\\Oskvar\\K-Vale\\K7R OpenGL Renderer]\n";

TEST_F(DisplayConfigTest, SaveThenLoadRoundTrips) {
  gl_display_config_c config;
  config.width = 1280;
  config.height = 1024;
  config.color_bits = 32;
  config.depth_bits = 24;
  ASSERT_TRUE(SaveSettings(config, app));
  EXPECT_EQ(ReadStore(), section + "\"Width\"=dword:00000500\n\"Height\"=dword:00000400\n"
                                   "\"ColorBits\"=dword:00000020\n\"DepthBits\"=dword:00000018\n");
  ExpectConfig(Loaded(), 1280, 1024, 32, 24);
}

TEST_F(DisplayConfigTest, MissingValuesKeepWhatTheRecordHeld) {
  gl_display_config_c preset;
  preset.width = 1;
  preset.height = 2;
  preset.color_bits = 3;
  preset.depth_bits = 4;
  ExpectConfig(Loaded(preset), 1, 2, 3, 4); // no file
  WriteStore("[Software\\Oskvar\\Other\\K7R OpenGL Renderer]\n\"Width\"=dword:00000280\n");
  ExpectConfig(Loaded(preset), 1, 2, 3, 4); // no section of ours
  WriteStore(section + "\"Width\"=\"640\"\n\"Height\"=dword:000001e0\n");
  ExpectConfig(Loaded(), 0, 480, 0, 0); // a string is not a DWORD
  ExpectConfig(Loaded(preset), 1, 480, 3, 4);
}

TEST_F(DisplayConfigTest, SaveKeepsUnrelatedSectionsAndValues) {
  const std::string other = "[Software\\Oskvar\\Other]\n\"Name\"=\"x\"\n\n";
  WriteStore(other + section + "\"Width\"=\"old\"\n\"Gamma\"=dword:00000002\n");
  gl_display_config_c config;
  config.width = 640;
  ASSERT_TRUE(SaveSettings(config, app));
  EXPECT_EQ(ReadStore(), other + section +
                             "\"Width\"=dword:00000280\n\"Gamma\"=dword:00000002\n"
                             "\"Height\"=dword:00000000\n\"ColorBits\"=dword:00000000\n"
                             "\"DepthBits\"=dword:00000000\n");
}

TEST_F(DisplayConfigTest, FailingWriteIsReportedAndLosesNothing) {
  // The store is a directory: it cannot be read, so it is not overwritten either.
  ASSERT_EQ(mkdir((dir + "/oskvar").c_str(), 0700), 0);
  ASSERT_EQ(mkdir(store.c_str(), 0700), 0);
  EXPECT_FALSE(SaveSettings(gl_display_config_c(), app));
  struct stat info;
  ASSERT_EQ(stat(store.c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  ExpectConfig(Loaded(), 0, 0, 0, 0);

  // The configuration home is a file: no directory can be made in it.
  std::ofstream(dir + "/file") << "x";
  SetConfigHome(dir + "/file");
  EXPECT_FALSE(SaveSettings(gl_display_config_c(), app));
}

TEST(DisplaySetupLines, ModesAreFilteredSortedAndPacked) {
  std::vector<display_setup_line_c> lines = BuildModeLines({{1024, 768, 32},
                                                            {640, 480, 16},
                                                            {1024, 768, 16},
                                                            {640, 480, 8},
                                                            {800, 600, 32},
                                                            {1024, 768, 32},
                                                            {640, 400, 32},
                                                            {5120, 2880, 32}});
  std::vector<std::string> texts;
  for (const display_setup_line_c &line : lines)
    texts.push_back(line.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"Current", "640x400x32", "640x480x16", "800x600x32",
                                             "1024x768x16", "1024x768x32", "1024x768x32"}));
  EXPECT_EQ(lines[0].value, 0u);
  EXPECT_EQ(lines[3].value, 800u | 600u << 12 | 32u << 24);
  EXPECT_EQ(PackDisplayMode(4095, 4095, 255), 0xFFFFFFFFu);

  std::vector<display_setup_line_c> only_8_bit = BuildModeLines({{640, 480, 8}, {320, 200, 4}});
  ASSERT_EQ(only_8_bit.size(), 1u);
  EXPECT_EQ(only_8_bit[0].text, "Current");
  EXPECT_EQ(BuildModeLines({}).size(), 1u);
}

TEST(DisplaySetupLines, NearestLinesBySummedDistance) {
  std::vector<display_setup_line_c> modes =
      BuildModeLines({{1024, 768, 32}, {1280, 960, 32}, {1600, 1200, 32}, {1280, 960, 16}});
  auto nearest = [&](int32_t w, int32_t h, int32_t bits) {
    gl_display_config_c config;
    config.width = w;
    config.height = h;
    config.color_bits = bits;
    return modes[NearestModeLine(modes, config)].text;
  };
  EXPECT_EQ(nearest(0, 0, 0), "Current");
  EXPECT_EQ(nearest(1280, 1024, 32), "1280x960x32"); // no longer offered
  EXPECT_EQ(nearest(1280, 960, 24), "1280x960x16");  // a tie goes to the first line
  EXPECT_EQ(nearest(1600, 1200, 32), "1600x1200x32");
  EXPECT_EQ(nearest(INT32_MIN, INT32_MAX, -1), "Current"); // stored garbage is no overflow

  std::vector<display_setup_line_c> depths = BuildDepthLines();
  std::vector<std::string> texts;
  for (const display_setup_line_c &line : depths)
    texts.push_back(line.text + "=" + std::to_string(line.value));
  EXPECT_EQ(texts, (std::vector<std::string>{"Default=0", "16-bit=16", "24-bit=24", "32-bit=32"}));
  EXPECT_EQ(NearestDepthLine(depths, 0), 0);
  EXPECT_EQ(NearestDepthLine(depths, 20), 1);
  EXPECT_EQ(NearestDepthLine(depths, 31), 3);
  EXPECT_EQ(NearestDepthLine(depths, INT32_MIN), 0);
}

// The screen as a test sets it up: a fixed mode set, and a dialog that records what it was
// shown and answers with a chosen result and selections.
class fake_host_c : public display_setup_host_c {
public:
  std::vector<listed_display_mode_c> ListModes() override {
    std::vector<listed_display_mode_c> listed;
    listed.reserve(modes_to_reserve);
    listed = modes;
    return listed;
  }
  setup_dialog_result_e RunDialog(setup_dialog_c &dialog) override {
    shown = dialog;
    if (choose_mode >= 0)
      dialog.mode_selection = choose_mode;
    if (choose_depth >= 0)
      dialog.depth_selection = choose_depth;
    return result;
  }

  std::vector<listed_display_mode_c> modes{{1024, 768, 32}, {800, 600, 32}, {1280, 960, 32}};
  setup_dialog_result_e result = SETUP_DIALOG_OK;
  int choose_mode = -1;
  int choose_depth = -1;
  size_t modes_to_reserve = 0; // a size no allocation can meet stands for a full memory
  setup_dialog_c shown;
};

TEST_F(DisplayConfigTest, SetupPreselectsTheStoredModeAndStoresTheChoice) {
  WriteStore(section + "\"Width\"=dword:00000500\n\"Height\"=dword:00000400\n"
                       "\"ColorBits\"=dword:00000020\n\"DepthBits\"=dword:00000018\n");
  fake_host_c host;
  EXPECT_TRUE(RunDisplaySetup(app, host));
  EXPECT_EQ(host.shown.caption, "K-Vale - Display Setup");
  EXPECT_EQ(host.shown.modes,
            (std::vector<std::string>{"Current", "800x600x32", "1024x768x32", "1280x960x32"}));
  EXPECT_EQ(host.shown.depths, (std::vector<std::string>{"Default", "16-bit", "24-bit", "32-bit"}));
  EXPECT_EQ(host.shown.mode_selection, 3);
  EXPECT_EQ(host.shown.depth_selection, 2);
  ExpectConfig(Loaded(), 1280, 960, 32, 24);

  host.choose_mode = 1;
  host.choose_depth = 3;
  EXPECT_TRUE(RunDisplaySetup(app, host));
  ExpectConfig(Loaded(), 800, 600, 32, 32);
  EXPECT_EQ(warnings, "");
}

TEST_F(DisplayConfigTest, ChoosingCurrentStoresZeros) {
  WriteStore(section + "\"Width\"=dword:00000400\n\"Height\"=dword:00000300\n"
                       "\"ColorBits\"=dword:00000020\n\"DepthBits\"=dword:00000010\n");
  fake_host_c host;
  host.choose_mode = 0;
  host.choose_depth = 0;
  EXPECT_TRUE(RunDisplaySetup(app, host));
  ExpectConfig(Loaded(), 0, 0, 0, 0);
}

TEST_F(DisplayConfigTest, NothingStoredPreselectsCurrentAndDefault) {
  fake_host_c host;
  EXPECT_TRUE(RunDisplaySetup(app, host));
  EXPECT_EQ(host.shown.mode_selection, 0);
  EXPECT_EQ(host.shown.depth_selection, 0);
  EXPECT_NE(ReadStore().find("\"Width\"=dword:00000000"), std::string::npos);
}

TEST_F(DisplayConfigTest, CancelStoresNothing) {
  fake_host_c host;
  host.result = SETUP_DIALOG_CANCEL;
  host.choose_mode = 1;
  EXPECT_FALSE(RunDisplaySetup(app, host));
  struct stat info;
  EXPECT_NE(stat(store.c_str(), &info), 0);
}

TEST_F(DisplayConfigTest, FailedSaveIsAWarningAndTheSetupGoesOn) {
  std::ofstream(dir + "/file") << "x";
  SetConfigHome(dir + "/file");
  fake_host_c host;
  EXPECT_TRUE(RunDisplaySetup(app, host));
  EXPECT_EQ(warnings, "*** K7R_GL Warning [Display Setup]: Cannot write to registry!\n");
}

TEST_F(DisplayConfigTest, DialogThatCannotOpenOrNoMemoryForTheModesIsFatal) {
  fake_host_c host;
  host.result = SETUP_DIALOG_FAILED;
  EXPECT_EQ(FatalErrorOf([&] { RunDisplaySetup(app, host); }),
            "K7R_GL|Display Setup|Unable to open dialog box!");

  fake_host_c full;
  full.modes_to_reserve = size_t(1) << 58;
  EXPECT_EQ(FatalErrorOf([&] { RunDisplaySetup(app, full); }),
            "K7R_GL|Display Setup|Out of memory!");
  struct stat info;
  EXPECT_NE(stat(store.c_str(), &info), 0); // nothing stored
}

} // namespace
