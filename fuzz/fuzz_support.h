#pragma once

// What the fuzz targets share. A target hands its input to one parser the way the player
// does. The engine's fatal errors are how a malformed file is meant to end, so a target catches
// them; anything else (a crash, a sanitizer report, any other exception, a hang, a huge
// allocation) reaches libFuzzer and is a finding.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>

#include "base/error.h"
#include "files/fshell.h"
#include "tests/loaders/lwo_bytes.h"
#include "tests/support/png_bytes.h"

// Runs one step of a target; a fatal error of the engine ends the step and nothing else. With
// KVALE_FUZZ_VERBOSE set, the error is printed, which shows how far a seed gets.
template <class step_t> void ExpectingFatalErrors(step_t step) {
  try {
    step();
  } catch (const fatal_error_c &error) {
    static const bool verbose = std::getenv("KVALE_FUZZ_VERBOSE") != nullptr;
    if (verbose)
      std::fputs(error.what(), stderr);
  }
}

// A file on disk for parsers that read by path (the archive, the settings store): the input is
// written to it before each run, and it is removed when the program ends.
class scratch_file_c {
public:
  explicit scratch_file_c(const char *extension)
      : path(std::filesystem::temp_directory_path() /
             ("kvale-fuzz-" + std::to_string(getpid()) + extension)) {}
  ~scratch_file_c() { std::filesystem::remove(path); }

  void Write(const uint8_t *data, size_t size) const {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(data), size);
  }
  const char *Path() const { return path.c_str(); }

private:
  std::filesystem::path path;
};

// The file access while a target runs: the input under input_name, the files a target adds by
// name, and under every other name a small file that the engine can open, so that the files an
// input names load and parsing goes on past them: a LightWave object of one triangle for a name
// ending in ".lwo", a scene of one light for ".scn", and a picture for anything else.
class fuzz_files_c : public illaccess_c {
public:
  static constexpr const char *input_name = "input";

  fuzz_files_c(const uint8_t *data, size_t size)
      : input(reinterpret_cast<const char *>(data), size), installed(this) {}

  std::map<std::string, std::string> files;

  int32_t FileSize(const char *path) override { return int32_t(Find(path).size()); }
  int32_t LoadFile(const char *path, void *buffer, int32_t) override {
    const std::string &bytes = Find(path);
    std::memcpy(buffer, bytes.data(), bytes.size());
    return int32_t(bytes.size());
  }

private:
  const std::string &Find(const char *path) const {
    static const std::string object =
        Form(Chunk("PNTS", BeFloat(0) + BeFloat(0) + BeFloat(0) + BeFloat(1) + BeFloat(0) +
                               BeFloat(0) + BeFloat(0) + BeFloat(1) + BeFloat(0)) +
             Chunk("SRFS", Name("surface")) +
             Chunk("POLS", Be16(3) + Be16(0) + Be16(1) + Be16(2) + Be16(1)));
    static const std::string scene = "SCENE\nAddLight light POINT\n";
    static const std::string picture = PngBytes(4, 4, 3);
    if (std::strcmp(path, input_name) == 0)
      return input;
    auto file = files.find(path);
    if (file != files.end())
      return file->second;
    std::string name(path);
    auto ends_with = [&](const char *end) {
      size_t n = std::strlen(end);
      return name.size() >= n && name.compare(name.size() - n, n, end) == 0;
    };
    return ends_with(".lwo") ? object : ends_with(".scn") ? scene : picture;
  }

  std::string input;
  file_access_scope_c installed;
};
