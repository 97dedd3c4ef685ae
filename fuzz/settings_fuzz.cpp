// The settings store: the input is loaded as the settings file, a key and values are changed,
// the store is saved and loaded again, and what was set must read back.

#include <cstdlib>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/settings_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const scratch_file_c file(".reg");
  static const char *key = "Software\\Oskvar\\K-Vale\\K7R OpenGL Renderer";
  file.Write(data, size);
  const std::string path = file.Path();
  settings_file_c store;
  if (!store.Load(path))
    return 0;
  uint32_t value = 0;
  store.GetDword(key, "Width", value);
  store.HasKey("Software\\Other");
  store.CreateKey("Software\\Other");
  store.SetDword(key, "Width", 640);
  store.SetDword(key, "ColorBits", 0xffffffff);
  std::string text = store.Text();
  if (!store.Save(path))
    std::abort();
  settings_file_c again;
  uint32_t width = 0, bits = 0;
  if (!again.Load(path) || !again.GetDword(key, "Width", width) ||
      !again.GetDword(key, "ColorBits", bits) || width != 640 || bits != 0xffffffff ||
      !again.HasKey("Software\\Other") || again.Text() != text)
    std::abort(); // what was saved does not read back
  return 0;
}
