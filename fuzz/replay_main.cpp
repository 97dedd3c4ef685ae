// Replays inputs through a fuzz target without fuzzing, so that the tests keep every saved
// finding fixed: each file named on the command line, and each file in each directory named
// (in name order, so that runs repeat). Every path named must exist, and a directory must hold
// files, so that a misnamed folder cannot pass by replaying nothing.
//
// An input fails the replay not only by crashing: one that runs longer than the time limit is
// ended by its alarm, and the replay fails when the process ever held more memory than an input
// of the engine's should cost, so that a file that makes a library allocate gigabytes is caught
// even where the allocation succeeds.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

const unsigned time_limit_seconds = 60;
const long memory_limit_kib = 1024 * 1024;

void Replay(const std::filesystem::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
  std::printf("%s\n", path.c_str());
  std::fflush(stdout);
  alarm(time_limit_seconds);
  LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
  alarm(0);
}

} // namespace

int main(int argc, char **argv) {
  int count = 0;
  for (int i = 1; i < argc; i++) {
    std::filesystem::path path(argv[i]);
    std::vector<std::filesystem::path> files;
    if (std::filesystem::is_directory(path)) {
      for (const auto &entry : std::filesystem::directory_iterator(path))
        if (entry.is_regular_file())
          files.push_back(entry.path());
      std::sort(files.begin(), files.end());
    } else if (std::filesystem::is_regular_file(path)) {
      files.push_back(path);
    }
    if (files.empty()) {
      std::fprintf(stderr, "%s: no such file, or a folder without files\n", path.c_str());
      return 1;
    }
    for (const auto &file : files) {
      Replay(file);
      count++;
    }
  }
  std::printf("%d inputs replayed\n", count);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  if (usage.ru_maxrss > memory_limit_kib) {
    std::fprintf(stderr, "the replay held %ld MiB at its peak\n", usage.ru_maxrss / 1024);
    return 1;
  }
  return 0;
}
