// Scene command files: the input is loaded into a scene, which is prepared, described and
// played for a few frames, its script resuming as it does in the player.

#include "fuzz/playing.h"
#include "loaders/open_item.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz_files_c files(data, size);
  headless_renderer_c renderer;
  ExpectingFatalErrors([&] {
    scene_c scene(fuzz_files_c::input_name);
    LoadInto(&scene, fuzz_files_c::input_name, &renderer);
    Describe(scene);
    Play(scene, renderer);
  });
  return 0;
}
