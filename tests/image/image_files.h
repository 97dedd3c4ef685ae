#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "files/fshell.h"
#include "image/image.h"

// A temporary directory of image files for one test suite, written by ImageMagick's convert
// (which also gives the reference pixels: an independent decoder) or by the test itself.
class image_files_c {
public:
  image_files_c() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kvale-image-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
      throw std::runtime_error("cannot create a temporary directory");
    directory = pattern;
  }
  ~image_files_c() { std::filesystem::remove_all(directory); }

  std::string Path(const std::string &name) const { return directory + "/" + name; }

  void Write(const std::string &name, const std::vector<uint8_t> &bytes) const {
    std::ofstream(Path(name), std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()), bytes.size());
  }

  std::vector<uint8_t> Read(const std::string &name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }

  // Runs convert in the directory; file names in the arguments are relative to it.
  void Convert(const std::string &arguments) const {
    std::string command = "cd '" + directory + "' && convert " + arguments + " 2>/dev/null";
    if (std::system(command.c_str()) != 0)
      throw std::runtime_error("convert failed: " + arguments);
  }

  // The file's pixels as ImageMagick decodes them: R, G, B, A per pixel, 8 bits each. Samples
  // are exported at 16 bits and cut to their high byte, which is how the engine reduces 16-bit
  // PNG samples.
  std::vector<uint8_t> Reference(const std::string &name) const {
    Convert(name + " -depth 16 -endian MSB rgba:" + name + ".rgba");
    std::vector<uint8_t> wide = Read(name + ".rgba");
    std::vector<uint8_t> bytes(wide.size() / 2);
    for (size_t i = 0; i < bytes.size(); i++)
      bytes[i] = wide[2 * i];
    return bytes;
  }

  void Decode(image_c &image, const std::string &name, int32_t depth) const {
    ifsfile_c file(Path(name).c_str());
    image.Decode(file, depth);
  }

  void DecodeAs(image_c &image, const std::string &name, int32_t depth) const {
    ifsfile_c file(Path(name).c_str());
    image.DecodeAs(file, depth);
  }

private:
  std::string directory;
};

// The pixel bytes of an image without its pad.
inline std::vector<uint8_t> PixelBytes(const image_c &image) {
  std::vector<uint8_t> bytes;
  size_t row = size_t(image.width) * image.BytesPerPixel();
  for (int32_t y = 0; y < image.height; y++) {
    const uint8_t *start = image.pixels + size_t(y) * image.RowSize();
    bytes.insert(bytes.end(), start, start + row);
  }
  return bytes;
}
