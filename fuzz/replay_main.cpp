// Replays inputs through a fuzz target without fuzzing, so that the tests keep every saved
// finding fixed: each file named on the command line, and each file in each directory named
// (in name order, so that runs repeat). A path that does not exist is skipped, so a target
// without saved reproducers replays its seeds alone.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

void Replay(const std::filesystem::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
  std::printf("%s\n", path.c_str());
  std::fflush(stdout);
  LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
}

} // namespace

int main(int argc, char **argv) {
  int count = 0;
  for (int i = 1; i < argc; i++) {
    std::filesystem::path path(argv[i]);
    if (std::filesystem::is_directory(path)) {
      std::vector<std::filesystem::path> files;
      for (const auto &entry : std::filesystem::directory_iterator(path))
        if (entry.is_regular_file())
          files.push_back(entry.path());
      std::sort(files.begin(), files.end());
      for (const auto &file : files) {
        Replay(file);
        count++;
      }
    } else if (std::filesystem::is_regular_file(path)) {
      Replay(path);
      count++;
    }
  }
  std::printf("%d inputs replayed\n", count);
  return 0;
}
