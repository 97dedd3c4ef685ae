// Opening a file by its contents, as the scene files and the renderer's demo objects do: the
// item is described as --dump would, and a scene is played for a few frames.

#include "fuzz/playing.h"
#include "loaders/open_item.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz_files_c files(data, size);
  headless_renderer_c renderer;
  ExpectingFatalErrors([&] {
    std::unique_ptr<object_c> item(OpenItem(fuzz_files_c::input_name, &renderer));
    Describe(*item);
    if (auto *scene = dynamic_cast<scene_c *>(item.get()))
      Play(*scene, renderer);
  });
  return 0;
}
