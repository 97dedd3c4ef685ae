/*
 * Tests a settings store kept as registry-style text: bracketed section headers, quoted value
 * names and values written as dword, quoted string or continued hex. Each test writes a file into
 * a fresh temporary directory made in SetUp, then drives settings_file_c through Load, GetDword,
 * SetDword, Save and Text, and checks values, the saved text, failures and load time. Load comes
 * first in every test, and a missing file loads as an empty store. DefaultPath is checked against
 * the environment variables it reads.
 */
#include "platform/settings_store.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <string>
#include <sys/stat.h>

namespace {

// The key every test reads and sets. The first test shows that lookups ignore case: a header with
// this key in other case matches it, and the value name "HEIGHT" finds the line "height".
const char *key = "Software\\Oskvar\\K-Vale\\K7R OpenGL Renderer";

class SettingsStoreTest : public testing::Test {
protected:
  void SetUp() override {
    // mkdtemp replaces the six X's in place, so the pattern has to be a writable array. A null
    // result stops the test before dir is set.
    char pattern[] = "/tmp/kvale-store-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    path = dir + "/user.reg";
  }
  // Also removes whatever the tests create inside the directory, such as the nested a/b made by
  // Save and the directory made where the file should be.
  void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

  // A new file each time: rewriting one in place makes the file system flush it at once.
  void Write(const std::string &text) {
    std::remove(path.c_str());
    std::ofstream(path, std::ios::binary) << text;
  }
  std::string Read() {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::string dir;
  std::string path;
};

TEST_F(SettingsStoreTest, ReadsDwordsOnlyInTheirOwnForm) {
  // Traced: dword:00000280 is 640 and dword:1E0 is 480, so fewer than eight digits and spaces
  // around '=' are accepted. A string, a non-hex digit, nine digits and a hex value are each
  // refused. The same name in a section of another key is ignored. A number after the header's
  // closing bracket and CRLF line ends still let the section be read.
  Write("; comment\n"
        "[Software\\Oskvar\\Other\\K7R OpenGL Renderer]\n"
        "\"Height\"=dword:00000111\n"
        "\n"
        "[software\\oskvar\\k-vale\\K7R OPENGL RENDERER] 1700000000\r\n"
        "\"Width\"=dword:00000280\r\n"
        "\"height\" = dword:1E0\n"
        "\"ColorBits\"=\"32\"\n"
        "\"DepthBits\"=dword:0000001g\n"
        "\"Big\"=dword:ffffffff\n"
        "\"TooLong\"=dword:000000010\n"
        "\"Binary\"=hex:01,02,\\\n"
        "  03,04\n");
  settings_file_c file;
  ASSERT_TRUE(file.Load(path));
  EXPECT_TRUE(file.HasKey(key));
  uint32_t value = 7;
  EXPECT_TRUE(file.GetDword(key, "Width", value));
  EXPECT_EQ(value, 640u);
  EXPECT_TRUE(file.GetDword(key, "HEIGHT", value));
  EXPECT_EQ(value, 480u);
  EXPECT_TRUE(file.GetDword(key, "Big", value));
  EXPECT_EQ(value, 0xFFFFFFFFu);
  for (const char *name : {"ColorBits", "DepthBits", "TooLong", "Binary", "Missing"})
    EXPECT_FALSE(file.GetDword(key, name, value)) << name;
  EXPECT_FALSE(file.GetDword("Software\\Oskvar\\Nobody", "Width", value));
}

TEST_F(SettingsStoreTest, MissingFileIsAnEmptyStoreAndUnreadableOneIsAFailure) {
  settings_file_c file;
  EXPECT_TRUE(file.Load(path));
  EXPECT_FALSE(file.HasKey(key));
  // Once the store path is a directory, Load reports false. Before that, the missing file loaded
  // as true with no keys.
  ASSERT_EQ(mkdir(path.c_str(), 0700), 0); // a directory where the file should be
  EXPECT_FALSE(file.Load(path));
}

TEST_F(SettingsStoreTest, SetKeepsEverythingElseAndReplacesTheValue) {
  const std::string other = "[Software\\Wine\\Direct3D]\n"
                            "\"Renderer\"=\"gl\"\n"
                            "\"Blob\"=hex:01,02,\\\n"
                            "  03\n";
  // The key's section holds a string "Width", an unrelated dword and a duplicate "width" in lower
  // case. The text ends in a section with no final newline.
  Write("; header\n" + other + "\n[" + key +
        "]\n\"Width\"=\"wide\"\n\"Extra\"=dword:00000001\n\"width\"=dword:00000001\n\n"
        "[After]\n\"A\"=dword:00000002");
  settings_file_c file;
  ASSERT_TRUE(file.Load(path));
  file.SetDword(key, "Width", 800);
  file.SetDword(key, "Height", 600);
  ASSERT_TRUE(file.Save(path));
  // Traced: 800 = 0x320 replaces the first Width line in place, and the duplicate "width" line is
  // gone. 600 = 0x258 is added at the end of the section, before its blank line. Every other line
  // is kept as it was, and a newline is added after the last one.
  EXPECT_EQ(Read(), "; header\n" + other + "\n[" + key +
                        "]\n\"Width\"=dword:00000320\n\"Extra\"=dword:00000001\n"
                        "\"Height\"=dword:00000258\n\n[After]\n\"A\"=dword:00000002\n");
}

TEST_F(SettingsStoreTest, SaveCreatesDirectoriesAndLeavesNoTemporaryFile) {
  std::string nested = dir + "/a/b/user.reg";
  settings_file_c file;
  // Directories that do not exist yet make a missing file like any other, so Load succeeds with an
  // empty store.
  ASSERT_TRUE(file.Load(nested));
  file.SetDword(key, "Width", 1);
  ASSERT_TRUE(file.Save(nested));
  settings_file_c again;
  ASSERT_TRUE(again.Load(nested));
  EXPECT_EQ(again.Text(), "[" + std::string(key) + "]\n\"Width\"=dword:00000001\n");
  // ls -A also lists hidden entries, so a count of exactly one means only user.reg remains in a/b.
  EXPECT_EQ(std::system(("test $(ls -A '" + dir + "/a/b' | wc -l) -eq 1").c_str()), 0);
}

TEST_F(SettingsStoreTest, FailedSaveLeavesTheOldFile) {
  Write("[Keep]\n");
  settings_file_c file;
  ASSERT_TRUE(file.Load(path));
  file.SetDword(key, "Width", 1);
  // A file where a directory is needed: the directory cannot be made.
  EXPECT_FALSE(file.Save(path + "/user.reg"));
  // An empty path must fail as well, and neither failed Save may touch the existing file.
  EXPECT_FALSE(file.Save(""));
  EXPECT_EQ(Read(), "[Keep]\n");
}

// Whatever a damaged store holds, it loads, keeps its text, and a value set in it reads back the
// same both at once and once its text is read again.
TEST_F(SettingsStoreTest, DamagedStoresStillTakeAValue) {
  // A valid store covering a comment, an escaped backslash in a string, a continued hex value and
  // a second section, so that edits can land in each.
  const std::string good = "; comment\n[" + std::string(key) +
                           "]\n\"Width\"=dword:00000280\n\"Name\"=\"a\\\\b\"\n"
                           "\"Blob\"=hex:01,02,\\\n  03\n\n[Other]\n\"Height\"=dword:1e0\n";
  // Edits draw from characters that are delimiters in the format, so most of them change how lines
  // parse.
  const std::string alphabet = "[]\"\\=\n\r\t :;@dwordhex0fF1";
  // The fixed seed makes the 3000 damaged texts the same on every run.
  std::mt19937 random(8);
  for (int round = 0; round < 3000; round++) {
    std::string text = good;
    // Every fifth text is also cut short, possibly to nothing, since random() % size can be 0.
    if (round % 5 == 0)
      text.resize(random() % text.size());
    for (int edits = 1 + random() % 4; edits > 0 && !text.empty(); edits--)
      text[random() % text.size()] = alphabet[random() % alphabet.size()];
    Write(text);
    settings_file_c file;
    ASSERT_TRUE(file.Load(path));
    // Loaded text ends with a newline: one is added after an unterminated last line, and an empty
    // file stays empty.
    std::string kept = text.empty() || text.back() == '\n' ? text : text + "\n";
    ASSERT_EQ(file.Text(), kept);

    uint32_t value = 0;
    file.SetDword(key, "Width", 0x1234);
    ASSERT_TRUE(file.GetDword(key, "Width", value)) << text;
    EXPECT_EQ(value, 0x1234u);
    // Reloading the text that SetDword produced checks that it parses back to the same value, not
    // just that it reads back from memory.
    Write(file.Text());
    settings_file_c again;
    ASSERT_TRUE(again.Load(path));
    ASSERT_TRUE(again.GetDword(key, "Width", value)) << text << "\n--- saved as ---\n" << Read();
    EXPECT_EQ(value, 0x1234u);
  }
}

// A long binary value is read at the cost of reading it, and what follows it is still found.
TEST_F(SettingsStoreTest, LongContinuedValueLoadsQuickly) {
  std::string blob = "\"Blob\"=hex:";
  // Each line ends in a backslash, so the value runs over 200001 lines (about 1 MB). Width follows
  // its last line and must still be read as 0x280 = 640.
  for (int i = 0; i < 200000; i++)
    blob += "00,\\\n";
  Write("[" + std::string(key) + "]\n" + blob + "  00\n\"Width\"=dword:00000280\n");
  settings_file_c file;
  auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(file.Load(path));
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 2.0);
  uint32_t value = 0;
  EXPECT_TRUE(file.GetDword(key, "Width", value));
  EXPECT_EQ(value, 640u);
}

TEST_F(SettingsStoreTest, DefaultPathFollowsTheConfigurationHome) {
  // Both variables are saved, with unset kept apart from empty, so that the end of the test
  // restores or removes each one.
  const char *saved = std::getenv("XDG_CONFIG_HOME");
  std::string restore = saved ? saved : "";
  const char *saved_home = std::getenv("HOME");
  std::string restore_home = saved_home ? saved_home : "";
  setenv("XDG_CONFIG_HOME", "/cfg", 1);
  EXPECT_EQ(settings_file_c::DefaultPath(), "/cfg/oskvar/user.reg");
  // A relative XDG_CONFIG_HOME is skipped, and the path falls back to HOME plus .config.
  setenv("XDG_CONFIG_HOME", "relative", 1); // not absolute: ignored
  setenv("HOME", "/home/u", 1);
  EXPECT_EQ(settings_file_c::DefaultPath(), "/home/u/.config/oskvar/user.reg");
  if (saved)
    setenv("XDG_CONFIG_HOME", restore.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
  if (saved_home)
    setenv("HOME", restore_home.c_str(), 1);
  else
    unsetenv("HOME");
}

} // namespace
