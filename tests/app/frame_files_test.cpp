#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "app/frame_files.h"
#include "image/decoders.h"
#include "image/image.h"
#include "tests/support/fatal_error.h"
#include "tests/support/file_bytes.h"

namespace {

const int32_t width = 160, height = 120;

// Frame n: a gradient that differs from every other frame's; noisy frames do not compress.
std::vector<uint8_t> Frame(int n, bool noisy = false) {
  std::vector<uint8_t> rgb(size_t(width) * height * 3);
  uint32_t state = 0x9E3779B9u * uint32_t(n + 1);
  for (size_t i = 0; i < rgb.size(); i++) {
    state = state * 1664525u + 1013904223u;
    rgb[i] = noisy ? uint8_t(state >> 24) : uint8_t(i / 3 % width + n * 7);
  }
  return rgb;
}

class frame_files_f : public ::testing::Test {
protected:
  frame_files_f() {
    char pattern[] = "/tmp/kvale-frames-XXXXXX";
    directory = mkdtemp(pattern);
  }
  ~frame_files_f() override { std::filesystem::remove_all(directory); }

  std::string Name(int n) const {
    return (directory / ("f" + std::to_string(n) + ".png")).string();
  }

  std::filesystem::path directory;
};

// The files are the frames' in order, and the same bytes whatever the number of encoders.
TEST_F(frame_files_f, EveryFrameInItsOwnFileTheSameWithAnyNumberOfEncoders) {
  const int frames = 40;
  std::vector<std::string> written[2];
  for (int pass = 0; pass < 2; pass++) {
    const int32_t threads = pass == 0 ? 1 : 4;
    frame_files_c files(threads);
    EXPECT_EQ(files.GetThreads(), threads);
    for (int n = 0; n < frames; n++) {
      const std::vector<uint8_t> rgb = Frame(n);
      files.Add(Name(n), width, height, rgb.data());
    }
    files.Finish();
    for (int n = 0; n < frames; n++) {
      written[pass].push_back(ReadFileBytes(Name(n)));
      std::filesystem::remove(Name(n));
    }
  }
  EXPECT_TRUE(written[0] == written[1]);
  for (int n = 0; n < frames; n++) {
    SCOPED_TRACE(n);
    image_c decoded, alpha;
    const std::string &bytes = written[1][size_t(n)];
    DecodePngWithAlpha(decoded, alpha, "frame", reinterpret_cast<const uint8_t *>(bytes.data()),
                       int32_t(bytes.size()));
    ASSERT_EQ(decoded.width, width);
    ASSERT_EQ(decoded.height, height);
    const std::vector<uint8_t> rgb = Frame(n);
    EXPECT_EQ(std::memcmp(decoded.pixels, rgb.data(), rgb.size()), 0);
  }
}

// A file that cannot be written whole (here: larger than the process may write) ends the frames
// with the file layer's message naming it; the frames before it are complete files and no part
// of it stays behind.
TEST_F(frame_files_f, AWriteFailureNamesTheFileAndLeavesNoHalfFrame) {
  struct rlimit kept;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &kept), 0);
  struct sigaction ignore = {}, kept_action;
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(sigaction(SIGXFSZ, &ignore, &kept_action), 0);
  struct rlimit small = kept;
  small.rlim_cur = 20000; // a gradient frame compresses below it, a noisy one does not
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string error;
  {
    frame_files_c files(2);
    error = FatalErrorOf([&] {
      for (int n = 0; n < 8; n++) {
        const std::vector<uint8_t> rgb = Frame(n, n == 3);
        files.Add(Name(n), width, height, rgb.data());
      }
      files.Finish();
    });
  }
  setrlimit(RLIMIT_FSIZE, &kept);
  sigaction(SIGXFSZ, &kept_action, nullptr);
  EXPECT_EQ(error, "FSHELL|" + Name(3) + "|Unable to write file!");
  for (int n = 0; n < 3; n++) {
    SCOPED_TRACE(n);
    image_c decoded, alpha;
    const std::string bytes = ReadFileBytes(Name(n));
    DecodePngWithAlpha(decoded, alpha, "frame", reinterpret_cast<const uint8_t *>(bytes.data()),
                       int32_t(bytes.size()));
    EXPECT_EQ(decoded.height, height);
  }
  EXPECT_FALSE(std::filesystem::exists(Name(3)));
}

} // namespace
