// LightWave scene files: the input is loaded into a scene, which is prepared, described and played
// for a few frames, its clock and envelopes running as they do in the player.

#include "fuzz/playing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  LoadAndPlayScene(data, size);
  return 0;
}
