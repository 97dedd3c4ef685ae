// A whole frame of the sample demo's busiest scene (the ball scene once it has the screen: the
// smoothed ball under two lights and the nested flag scene) through the real OpenGL renderer in
// a window, and the same frame with the OpenGL table pointed at functions that do nothing: the
// second is the engine's own share (script, placement, cull, light, sorting and submission),
// the rest of the first is OpenGL's. Needs an X display (run it under xvfb-run).

#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/no_op_gl.h"
#include "loaders/open_item.h"
#include "platform/video.h"
#include "platform/window.h"
#include "render/gl_renderer.h"
#include "scene/scene.h"
#include "tools/content_preparation.h"

namespace {

// The sample demo's content, written by its generators into a scratch directory that becomes
// the working directory, so that the engine reads it from the disk. Like a modeller's, it is
// made playable first, as zar --prepare makes it (the summary goes to standard error).
class sample_content_c {
public:
  sample_content_c() {
    char pattern[] = "/tmp/kvale-bench-XXXXXX";
    directory = mkdtemp(pattern);
    for (const char *generator :
         {"objects/make-objects.py", "scenes/make-scenes.py", "scenes/make-studio-scene.py"}) {
      std::string command = std::string("python3 '") + KVALE_SOURCE_DIR + "/demo/" + generator +
                            "' '" + directory + "'";
      if (std::system(command.c_str()) != 0)
        std::abort();
    }
    std::vector<source_file_c> files = ListFiles("", directory.c_str());
    PrepareFiles(files, stderr);
    for (const source_file_c &file : files)
      if (file.prepared)
        std::ofstream(file.path, std::ios::binary)
            .write(reinterpret_cast<const char *>(file.bytes.data()),
                   std::streamsize(file.bytes.size()));
    previous = std::filesystem::current_path();
    std::filesystem::current_path(directory);
  }
  ~sample_content_c() {
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(directory);
  }

private:
  std::string directory;
  std::filesystem::path previous;
};

// The ball scene in a window, run on to 9 s where it has the whole screen.
struct ball_scene_c {
  ball_scene_c() : window("K-Vale benchmark"), renderer(&window, 24, 16), scene("ball.scn") {
    LoadInto(&scene, "ball.scn", &renderer);
    scene.AdvanceTime(9.0f);
    scene.Render(&renderer, nullptr);
  }
  window_c window;
  windowed_gl_renderer_c renderer;
  scene_c scene;
};

void BM_SampleFrame(benchmark::State &state, bool no_op_gl) {
  if (!StartVideo()) {
    state.SkipWithError("no X display");
    return;
  }
  {
    sample_content_c content;
    ball_scene_c ball;
    const gl_api_c saved = gl;
    if (no_op_gl)
      gl = NoOpGLApi();
    for (auto _ : state) {
      ball.scene.Render(&ball.renderer, nullptr);
      if (!no_op_gl)
        glFinish(); // the frame is drawn, not just queued
    }
    gl = saved;
  }
  StopVideo();
}
BENCHMARK_CAPTURE(BM_SampleFrame, opengl, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SampleFrame, engine_only, true)->Unit(benchmark::kMillisecond);

} // namespace
