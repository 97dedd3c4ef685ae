#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "base/error.h"
#include "files/fshell.h"
#include "files/llfile.h"
#include "tests/support/fatal_error.h"

namespace {

// A temporary directory that is the working directory while the test runs.
class disk_f : public ::testing::Test {
protected:
  void SetUp() override {
    char pattern[] = "/tmp/kvale-fshell-XXXXXX";
    dir = mkdtemp(pattern);
    old_cwd = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(dir.c_str()), 0);
  }
  void TearDown() override {
    ASSERT_EQ(chdir(old_cwd), 0);
    free(old_cwd);
    std::system(("rm -rf " + dir).c_str());
  }
  void Write(const std::string &name, const std::string &bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  std::string dir;
  char *old_cwd = nullptr;
};

TEST(Directory, SetAndChange) {
  struct {
    const char *start, *change, *result;
  } cases[] = {
      {"data", nullptr, "data\\"},
      {"data\\", nullptr, "data\\"},
      {"", nullptr, ""},
      {"data", "..\\gfx", "gfx\\"},
      {"a\\b\\", "..\\..\\c", "c\\"},
      {"a\\b\\", "..", "a\\"},
      {"a\\", ".\\x", "a\\x\\"},
      {"a\\", ".", "a\\"},
      {"a\\", "x\\..\\y", "a\\x\\..\\y\\"}, // only leading dots are interpreted
      {"a\\", "", "a\\"},
      {"", "gfx\\", "gfx\\"},
  };
  for (const auto &c : cases) {
    current_directory_scope_c start(c.start);
    if (c.change)
      ChangeDirectory(c.change);
    EXPECT_STREQ(GetDirectory(), c.result) << c.start << " + " << (c.change ? c.change : "");
  }
  EXPECT_STREQ(GetDirectory(), ""); // each scope put back the directory it found
}

TEST(Directory, InvalidChanges) {
  EXPECT_EQ(FatalErrorOf([] { ChangeDirectory(".."); }), "FSHELL|..|Invalid path!");
  current_directory_scope_c a("a");
  EXPECT_EQ(FatalErrorOf([] { ChangeDirectory("\\abs"); }), "FSHELL|\\abs|Invalid path!");
  EXPECT_EQ(FatalErrorOf([] { ChangeDirectory(".x"); }), "FSHELL|.x|Invalid path!");
}

TEST(Directory, LengthIsCappedAt130Characters) {
  std::string long_name(200, 'd');
  {
    current_directory_scope_c set(long_name);
    EXPECT_EQ(std::string(GetDirectory()), std::string(129, 'd') + "\\");
  }
  current_directory_scope_c root("");
  ChangeDirectory(long_name.c_str());
  EXPECT_EQ(std::string(GetDirectory()), std::string(130, 'd'));
}

// Records the names it is asked for and serves fixed bytes.
struct recording_access_c : illaccess_c {
  std::string asked;
  int32_t FileSize(const char *path) override {
    asked = path;
    return 3;
  }
  int32_t LoadFile(const char *, void *buffer, int32_t size) override {
    EXPECT_EQ(size, 3);
    std::memcpy(buffer, "abc", 3);
    return 3;
  }
};

TEST(Files, NamesArePrefixedWithTheDirectoryAndAskedOfTheCurrentAccess) {
  illaccess_c *disk = GetFileAccess();
  recording_access_c access;
  {
    file_access_scope_c installed(&access);
    ifsfile_c bare("song.mp3");
    EXPECT_EQ(access.asked, "song.mp3");
    current_directory_scope_c music("music");
    ifsfile_c file("song.mp3");
    EXPECT_EQ(access.asked, "music\\song.mp3");
    ASSERT_EQ(file.GetSize(), 3);
    EXPECT_EQ(std::string((const char *)file.GetData(), 3), "abc");
  }
  EXPECT_EQ(GetFileAccess(), disk);
}

TEST_F(disk_f, LoadsWholeFilesThroughBackslashPaths) {
  ASSERT_EQ(mkdir("sub", 0755), 0);
  Write("sub/data.bin", std::string("x\0y\nz", 5));
  Write("empty", "");
  {
    current_directory_scope_c sub("sub");
    ifsfile_c file("data.bin");
    EXPECT_STREQ(file.GetPath(), "sub\\data.bin");
    ASSERT_EQ(file.GetSize(), 5);
    EXPECT_EQ(std::string((const char *)file.GetData(), 5), std::string("x\0y\nz", 5));
  }
  ifsfile_c empty("empty");
  EXPECT_EQ(empty.GetSize(), 0);
}

// Content made on Windows names its files in any case: every folder and the file match on disk
// ignoring case, the given case first; of two others, the first in byte order, with a warning.
TEST_F(disk_f, NamesMatchOnDiskInAnyCase) {
  ASSERT_EQ(mkdir("Maps", 0755), 0);
  Write("Maps/Wood.PNG", "wood");
  Write("two.txt", "lower");
  Write("TWO.txt", "upper");
  struct {
    const char *asked, *read;
    const char *warning; // the path named, or null for none
  } cases[] = {
      {"Maps\\Wood.PNG", "wood", nullptr}, {"maps\\WOOD.png", "wood", nullptr},
      {"two.txt", "lower", nullptr},       {"TWO.txt", "upper", nullptr},
      {"Two.Txt", "upper", "TWO.txt"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.asked);
    std::string warnings;
    report_channel_c channel;
    channel.buffer = &warnings;
    warning_channel_scope_c installed(channel);
    ifsfile_c file(c.asked);
    EXPECT_EQ(std::string((const char *)file.GetData(), size_t(file.GetSize())), c.read);
    EXPECT_EQ(warnings, c.warning ? "*** FSHELL Warning [" + std::string(c.warning) +
                                        "]: Several files match this name in any case: the "
                                        "first in byte order is read!\n"
                                  : "");
  }
  EXPECT_EQ(FatalErrorOf([] { ifsfile_c f("maps\\pine.png"); }),
            "FSHELL|maps\\pine.png|File does not exist!");
}

TEST_F(disk_f, DiskFailuresNameTheirCause) {
  Write("five", "12345");
  ASSERT_EQ(mkdir("folder", 0755), 0);
  {
    current_directory_scope_c nowhere("nowhere");
    EXPECT_EQ(FatalErrorOf([] { ifsfile_c f("x"); }), "FSHELL|nowhere\\x|File does not exist!");
  }
  EXPECT_EQ(FatalErrorOf([] { ifsfile_c f("folder"); }), "FSHELL|folder|Unable to open file!");
  EXPECT_EQ(FatalErrorOf([] {
              char buffer[4];
              GetFileAccess()->LoadFile("five", buffer, 4);
            }),
            "FSHELL|five|Out of buffer!");
  EXPECT_EQ(FatalErrorOf([] {
              illfile_c f("five");
              char buffer[8];
              f.Read(buffer, 8);
            }),
            "FSHELL|five|Unable to read file!");
  EXPECT_EQ(FatalErrorOf([] {
              illfile_c f("five");
              f.Seek(-10, llfile_c::FROM_START);
            }),
            "FSHELL|five|Invalid function arguments!");
  EXPECT_EQ(FatalErrorOf([] {
              illfile_c f("five");
              f.Close();
              f.Close();
            }),
            "FSHELL|five|Invalid file handle!");
  EXPECT_EQ(FatalErrorOf([] { ollfile_c f("missing\\dir\\out"); }),
            "FSHELL|missing\\dir\\out|Invalid path!");
  EXPECT_EQ(FatalErrorOf([] {
              ollfile_c f("/dev/full");
              f.Write("abc", 3);
            }),
            "FSHELL|/dev/full|Disk full!");
  if (geteuid() != 0) { // root opens anything
    Write("secret", "s");
    chmod("secret", 0);
    EXPECT_EQ(FatalErrorOf([] { illfile_c f("secret"); }), "FSHELL|secret|Access denied!");
  }
}

TEST_F(disk_f, WrittenFilesReadBack) {
  {
    ollfile_c out("out.bin");
    EXPECT_EQ(out.Write("hello", 5), 5);
    out.Close();
  }
  illfile_c in("out.bin");
  EXPECT_EQ(in.Seek(0, llfile_c::FROM_END), 5);
  EXPECT_EQ(in.Seek(1, llfile_c::FROM_START), 1);
  char buffer[4];
  EXPECT_EQ(in.Read(buffer, 4), 4);
  EXPECT_EQ(std::string(buffer, 4), "ello");
}

} // namespace
