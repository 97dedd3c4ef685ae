#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "app/temporary_directory.h"
#include "tests/support/file_bytes.h"

namespace {

// A process number that no process has any more: a child's, once it has ended and been reaped.
pid_t GonePid() {
  const pid_t child = fork();
  if (child == 0)
    _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

// Runs killed before they cleaned up leave their directories behind; the next run of the same
// kind removes those whose process is gone, and nothing else.
TEST(TemporaryDirectory, TheNextRunRemovesWhatKilledRunsLeftBehind) {
  char pattern[] = "/tmp/kvale-tmp-XXXXXX";
  const std::filesystem::path scratch = mkdtemp(pattern);
  const char *kept_tmpdir = std::getenv("TMPDIR");
  const std::string previous = kept_tmpdir ? kept_tmpdir : "";
  setenv("TMPDIR", scratch.c_str(), 1);

  const std::string gone = std::to_string(GonePid());
  const std::string alive = std::to_string(getpid());
  struct {
    const char *what;
    std::string name;
    bool directory, removed;
  } cases[] = {
      {"a killed run's", "k-vale-video-" + gone + "-AbC123", true, true},
      {"a running process's", "k-vale-video-" + alive + "-AbC123", true, false},
      {"another kind of run's", "k-vale-dev-" + gone + "-AbC123", true, false},
      {"a name without a process", "k-vale-video-AbC123", true, false},
      {"a file, not a directory", "k-vale-video-" + gone + "-XyZ789", false, false},
  };
  for (const auto &c : cases) {
    if (c.directory) {
      std::filesystem::create_directories(scratch / c.name / "video");
      WriteFileBytes((scratch / c.name / "video" / "000000.png").string(), "png");
    } else {
      WriteFileBytes((scratch / c.name).string(), "file");
    }
  }
  {
    temporary_directory_c directory("k-vale-video");
    EXPECT_EQ(directory.GetPath().rfind((scratch / ("k-vale-video-" + alive + "-")).string(), 0),
              0u)
        << directory.GetPath();
    for (const auto &c : cases) {
      SCOPED_TRACE(c.what);
      EXPECT_EQ(std::filesystem::exists(scratch / c.name), !c.removed);
    }
  }
  if (kept_tmpdir)
    setenv("TMPDIR", previous.c_str(), 1);
  else
    unsetenv("TMPDIR");
  std::filesystem::remove_all(scratch);
}

} // namespace
