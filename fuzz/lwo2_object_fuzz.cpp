// The LightWave 6 object loader: the input is loaded by a scene as its object, described, and
// drawn for a few frames.

#include "fuzz/playing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  LoadAndPlayObject(data, size);
  return 0;
}
