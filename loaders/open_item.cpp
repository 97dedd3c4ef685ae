#include "loaders/open_item.h"

#include <memory>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/strings.h"
#include "files/fshell.h"
#include "loaders/load3ds.h"
#include "loaders/loadgltf.h"
#include "loaders/loadlwo.h"
#include "loaders/loadlwo2.h"
#include "loaders/loadlws.h"
#include "loaders/loadscn.h"
#include "loaders/sprite_file.h"
#include "scene/scene.h"

namespace {

const char *module = "K7R";

// A scene file format: how to tell its files, and how to load one into a scene. A loader that
// goes on running with the scene takes the file.
struct scene_format_c {
  bool (*Check)(const ifsfile_c &file);
  void (*Load)(scene_c &scene, std::unique_ptr<ifsfile_c> &file, renderer_c *renderer);
};

// The scene formats in the order their tests are tried: glTF files, 3D Studio files, LightWave
// scenes, then scene command files. A format joins the list once its loader exists; until then its
// files are not scene files.
const std::vector<scene_format_c> &SceneFormats() {
  static const std::vector<scene_format_c> formats = {
      {loadgltf_c::check_header, loadgltf_c::Load},
      {load3ds_c::check_header, load3ds_c::Load},
      {loadlws_c::check_header, loadlws_c::Load},
      {loadscn_c::IsSceneFile, loadscn_c::Load},
  };
  return formats;
}

const scene_format_c *FindSceneFormat(const ifsfile_c &file) {
  for (const scene_format_c &format : SceneFormats())
    if (format.Check(file))
      return &format;
  return nullptr;
}

// The scene files being loaded, outermost first. A scene file that opens itself while it loads,
// directly or through others, would load for ever: that is an error. (A script that includes
// its own file after a wait is no longer loading then, and may.)
class loading_scene_c {
public:
  explicit loading_scene_c(const char *path) {
    for (const std::string &loading : Loading())
      if (EqualsNoCase(loading.c_str(), path))
        FatalError(module, path, "Scene file includes itself!");
    Loading().push_back(path);
  }
  loading_scene_c(const loading_scene_c &) = delete;
  loading_scene_c &operator=(const loading_scene_c &) = delete;
  ~loading_scene_c() { Loading().pop_back(); }

private:
  static std::vector<std::string> &Loading() {
    static std::vector<std::string> paths;
    return paths;
  }
};

void LoadScene(const scene_format_c &format, scene_c &scene, std::unique_ptr<ifsfile_c> &file,
               renderer_c *renderer) {
  loading_scene_c loading(file->GetPath());
  format.Load(scene, file, renderer);
  scene.Prepare();
}

} // namespace

bool IsLightWaveObject(const ifsfile_c &file) {
  return loadlwo_c::check_header(file) || loadlwo2_c::check_header(file);
}

mesh_c *LoadLightWaveObject(const ifsfile_c &file, renderer_c *renderer) {
  return loadlwo_c::check_header(file) ? loadlwo_c::Load(file, renderer)
                                       : loadlwo2_c::Load(file, renderer);
}

object_c *OpenItem(const char *file_name, renderer_c *renderer) {
  error_c context(module, file_name, true);
  std::unique_ptr<ifsfile_c> file(new ifsfile_c(file_name));
  if (IsLightWaveObject(*file))
    return LoadLightWaveObject(*file, renderer);
  if (const scene_format_c *format = FindSceneFormat(*file)) {
    std::unique_ptr<scene_c> scene(new scene_c(file->GetPath()));
    LoadScene(*format, *scene, file, renderer);
    return scene.release();
  }
  if (IsSpriteFile(*file)) {
    std::unique_ptr<sprite_c> sprite(new sprite_c(file->GetPath()));
    LoadSprite(*sprite, *file, renderer);
    return sprite.release();
  }
  FatalError(module, file_name, "Unknown file format!");
}

void LoadInto(scene_c *scene, const char *file_name, renderer_c *renderer) {
  error_c context(module, file_name, true);
  std::unique_ptr<ifsfile_c> file(new ifsfile_c(file_name));
  const scene_format_c *format = FindSceneFormat(*file);
  if (!format)
    FatalError(module, file_name, "Unknown file format!");
  LoadScene(*format, *scene, file, renderer);
}
