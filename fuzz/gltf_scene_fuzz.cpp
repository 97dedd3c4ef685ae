// glTF files, binary or text: the input is loaded into a scene, which is prepared, described and
// played for a few frames, its animation channels and morph weights running as in the player.
// Files the input names are served by the fuzz file access (a small picture), so the seeds hold
// their buffers and pictures inside (binary chunks and data URIs).

#include "fuzz/playing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  LoadAndPlayScene(data, size);
  return 0;
}
