// Triangulating LightWave objects as zar --prepare does: the input is rewritten, and what comes
// out is loaded by a scene as its object, described and drawn for a few frames.

#include <vector>

#include "fuzz/playing.h"
#include "tools/lwob_triangulation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  bool prepared = false;
  ExpectingFatalErrors([&] {
    TriangulateLwob(fuzz_files_c::input_name, bytes);
    prepared = true;
  });
  if (prepared)
    LoadAndPlayObject(bytes.data(), bytes.size());
  return 0;
}
