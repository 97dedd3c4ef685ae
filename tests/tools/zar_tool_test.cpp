#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "base/error.h"
#include "files/zar.h"

namespace fs = std::filesystem;

namespace {

std::string ReadBytes(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path &path, const std::string &bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

struct result_c {
  int status;
  std::string output; // standard output and standard error together
};

// Runs the zar tool from the build directory with the given arguments.
result_c RunZar(const std::string &arguments) {
  const char *bin = std::getenv("KVALE_BIN_DIR");
  std::string command = std::string(bin ? bin : ".") + "/zar " + arguments + " 2>&1";
  result_c result{-1, ""};
  FILE *pipe = popen(command.c_str(), "r");
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
    result.output.append(buffer, n);
  int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

class ZarToolTest : public ::testing::Test {
protected:
  void SetUp() override {
    root = fs::path(::testing::TempDir()) /
           ("zar_tool_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(root);
    fs::create_directories(root);
  }
  void TearDown() override { fs::remove_all(root); }
  std::string Quote(const fs::path &path) { return "'" + path.string() + "'"; }
  fs::path root;
};

TEST_F(ZarToolTest, ExtractReproducesThePackedTreeByteForByte) {
  fs::path source = root / "src";
  std::string random(70000, '\0');
  uint32_t seed = 7;
  for (char &c : random)
    c = char((seed = seed * 1664525u + 1013904223u) >> 24);
  std::string digits(500000, '0');
  for (char &c : digits)
    c = char('0' + ((seed = seed * 1664525u + 1013904223u) >> 16) % 10);
  WriteBytes(source / "k-vale.dem", "DEMO\nWait 1\n");
  WriteBytes(source / "noise.bin", random);
  WriteBytes(source / "scenes" / "deep" / "Digits.txt", digits);
  WriteBytes(source / "empty", "");
  fs::path archive = source / "packed.zar"; // packing into the tree itself leaves it out
  for (int pass = 0; pass < 2; pass++)
    ASSERT_EQ(RunZar("c " + Quote(archive) + " " + Quote(source)).status, 0);

  result_c listing = RunZar("t " + Quote(archive));
  ASSERT_EQ(listing.status, 0) << listing.output;
  EXPECT_NE(listing.output.find("empty\t0\t0\n"), std::string::npos) << listing.output;
  EXPECT_NE(listing.output.find("noise.bin\t70000\t70000\n"), std::string::npos)
      << "incompressible data is stored: " << listing.output;
  EXPECT_EQ(listing.output.find("packed.zar"), std::string::npos) << listing.output;
  {
    std::string name = archive.string();
    zar_c zar(name.c_str());
    ASSERT_EQ(zar.GetEntryCount(), 4);
    int compressed = 0;
    for (const zar_entry_c &entry : zar.GetEntries())
      if (entry.stored_size != entry.unpacked_size) {
        compressed++;
        EXPECT_STREQ(entry.name, "scenes\\deep\\Digits.txt");
        EXPECT_LT(entry.stored_size, entry.unpacked_size);
        EXPECT_GT(entry.stored_size, uint32_t(zar_c::staging_size));
      }
    EXPECT_EQ(compressed, 1);
  }

  fs::path target = root / "out";
  result_c extract = RunZar("x " + Quote(archive) + " " + Quote(target));
  ASSERT_EQ(extract.status, 0) << extract.output;
  int files = 0;
  for (const fs::directory_entry &entry : fs::recursive_directory_iterator(source)) {
    if (!entry.is_regular_file() || entry.path() == archive)
      continue;
    files++;
    fs::path copy = target / entry.path().lexically_relative(source);
    EXPECT_EQ(ReadBytes(copy), ReadBytes(entry.path())) << copy;
  }
  EXPECT_EQ(files, 4);
  int extracted = 0;
  for (const fs::directory_entry &entry : fs::recursive_directory_iterator(target))
    extracted += entry.is_regular_file();
  EXPECT_EQ(extracted, 4);
}

TEST_F(ZarToolTest, ExtractRefusesNamesThatLeaveTheDirectory) {
  fs::path source = root / "src";
  WriteBytes(source / "xx" / "evil", "escaped");
  WriteBytes(source / "ok", "fine");
  fs::path archive = root / "a.zar";
  ASSERT_EQ(RunZar("c " + Quote(archive) + " " + Quote(source)).status, 0);
  std::string bytes = ReadBytes(archive);

  // Same-length rewrites of the name "xx\evil".
  const char *names[] = {"..\\evil", "x/../..", "\\x\\evil", "./xevil", "x\\\\evil"};
  for (const char *name : names) {
    SCOPED_TRACE(name);
    std::string patched = bytes;
    size_t at = patched.find("xx\\evil");
    ASSERT_NE(at, std::string::npos);
    patched.replace(at, 7, name);
    fs::path bad = root / "bad.zar";
    WriteBytes(bad, patched);
    fs::path target = root / "out" / "inner";
    result_c result = RunZar("x " + Quote(bad) + " " + Quote(target));
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.output.find("refusing"), std::string::npos) << result.output;
    EXPECT_FALSE(fs::exists(root / "out" / "evil"));
    EXPECT_FALSE(fs::exists(root / "evil"));
    EXPECT_FALSE(fs::exists(target / "ok")) << "nothing is extracted from such an archive";
    fs::remove_all(root / "out");
  }

  // A symbolic link in the target tree is not followed out of it.
  fs::path target = root / "linked";
  fs::create_directories(target);
  fs::create_directories(root / "elsewhere");
  fs::create_directory_symlink(root / "elsewhere", target / "xx");
  result_c result = RunZar("x " + Quote(archive) + " " + Quote(target));
  EXPECT_EQ(result.status, 1) << result.output;
  EXPECT_FALSE(fs::exists(root / "elsewhere" / "evil"));
}

// An archive from elsewhere may hold an empty file as a zlib stream; it extracts as an empty
// file.
TEST_F(ZarToolTest, ExtractsACompressedEmptyEntry) {
  const unsigned char empty_stream[] = {0x78, 0x9c, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01};
  auto u32 = [](uint32_t value) {
    std::string bytes;
    for (int i = 0; i < 4; i++)
      bytes += char(value >> (8 * i));
    return bytes;
  };
  std::string record = u32(20) + u32(0) + u32(8) + u32(36) + std::string("e\0\0\0", 4);
  std::string archive = "ZAR4" + u32(44) + u32(20) + u32(1) + record +
                        std::string(reinterpret_cast<const char *>(empty_stream), 8);
  WriteBytes(root / "empty.zar", archive);
  result_c result = RunZar("x " + Quote(root / "empty.zar") + " " + Quote(root / "out"));
  ASSERT_EQ(result.status, 0) << result.output;
  EXPECT_TRUE(fs::is_regular_file(root / "out" / "e"));
  EXPECT_EQ(fs::file_size(root / "out" / "e"), 0u);
}

TEST_F(ZarToolTest, ErrorsGoToStandardErrorWithAFailureCode) {
  fs::path missing = root / "missing.zar";
  result_c result = RunZar("t " + Quote(missing));
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.output.find("File does not exist!"), std::string::npos) << result.output;

  WriteBytes(root / "junk.zar", "JUNKJUNKJUNKJUNKJUNK");
  result = RunZar("x " + Quote(root / "junk.zar") + " " + Quote(root / "out"));
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.output.find("Not a ZAR file!"), std::string::npos) << result.output;

  fs::create_directories(root / "none");
  result = RunZar("c " + Quote(root / "e.zar") + " " + Quote(root / "none"));
  EXPECT_EQ(result.status, 1) << "an archive without entries could not be mounted";
  EXPECT_FALSE(fs::exists(root / "e.zar"));

  // The engine finds names regardless of case, so one of these two could never be read.
  WriteBytes(root / "cased" / "music" / "Song.mp3", "one");
  WriteBytes(root / "cased" / "MUSIC" / "song.mp3", "two");
  result = RunZar("c " + Quote(root / "c.zar") + " " + Quote(root / "cased"));
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.output.find("differ only in case"), std::string::npos) << result.output;
  EXPECT_FALSE(fs::exists(root / "c.zar"));

  for (const char *arguments : {"", "q a b", "c onlyone", "t a b", "x a b c"})
    EXPECT_EQ(RunZar(arguments).status, 2) << arguments;
}

} // namespace
