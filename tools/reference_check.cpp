#include "tools/reference_check.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string_view>

#include "base/error.h"
#include "base/strings.h"
#include "files/fshell.h"
#include "image/image.h"
#include "image/image_preparation.h"
#include "loaders/directory_scope.h"
#include "loaders/gltf_document.h"
#include "loaders/load3ds.h"
#include "loaders/loadgltf.h"
#include "loaders/loadlws.h"
#include "loaders/loadscn.h"
#include "loaders/open_item.h"
#include "loaders/primitive_file.h"
#include "loaders/sprite_file.h"
#include "render/headless_renderer.h"
#include "scene/scene.h"
#include "script/script.h"
#include "tools/tree_access.h"

namespace {

const char *module = "K7R";
const char *demo_script = "k-vale.dem";

// A renderer whose texture makers decode and check a picture as the player does when the tree
// holds it and its alpha image; otherwise they only look the alpha image up, so that it is noted
// when missing (the colour image was already read through the file access when the image cache
// asked for it).
class reference_renderer_c : public headless_renderer_c {
public:
  reference_renderer_c(const tree_access_c &tree_access, std::set<std::string> &reached_files)
      : access(tree_access), reached(reached_files) {}

  texture_c *CreateTexture(const ifsfile_c &file, const char *alpha_name, bool alpha_inverted,
                           bool mipmapping, bool filtering, bool high_quality) override {
    reached.insert(FoldedName(file.GetPath()));
    bool present = access.Has(file.GetPath());
    if (alpha_name) {
      const ifsfile_c alpha(alpha_name);
      reached.insert(FoldedName(alpha.GetPath()));
      present = present && access.Has(alpha.GetPath());
    }
    if (present)
      return headless_renderer_c::CreateTexture(file, alpha_name, alpha_inverted, mipmapping,
                                                filtering, high_quality);
    return new headless_texture_c(1, 1, 32, alpha_name != nullptr, mipmapping);
  }

private:
  const tree_access_c &access;
  std::set<std::string> &reached; // folded paths of the pictures looked at
};

bool IsScene(const ifsfile_c &file) {
  return loadgltf_c::check_header(file) || load3ds_c::check_header(file) ||
         loadlws_c::check_header(file) || loadscn_c::IsSceneFile(file);
}

// Follows the references from file to file, as the player opens them.
class reference_walk_c {
public:
  explicit reference_walk_c(tree_access_c &tree_access) : access(tree_access) {}

  // The demo script's music and its renderers' scenes; nothing when the tree has no script.
  void DemoScript();
  // Every content file that nothing reached, scenes first so that what they load counts as
  // reached from them. A scene or an object the engine refuses ends the walk with its fatal
  // error.
  void Unreached(const std::vector<source_file_c> &files);
  const std::string &GetWarnings() const { return warnings; }

private:
  using file_t = std::unique_ptr<ifsfile_c>;

  // True when the tree holds the name in the current directory; noted as missing otherwise.
  bool Present(const char *name, const std::string &named_by);
  // The first time this file is opened from the current directory.
  bool FirstVisit(const ifsfile_c &file);

  // What loading into a scene opens (3D Studio, LightWave scene, scene command file); true when
  // a scene command file is left waiting, so that its includer waits too.
  bool SceneFile(const char *name, const std::string &named_by);
  bool Scene(file_t &file, const char *name);
  // What opening an object opens: a LightWave object, a scene of any format, a sprite.
  void Item(const char *name, const std::string &named_by);
  void Primitive(const char *name, const std::string &named_by);

  bool CommandFile(file_t &file);
  // What one command of a scene command file opens; true when it makes the file wait.
  bool Command(const script_c &script, const char *command, const std::string &path);
  void LightWaveScene(file_t &file);
  // A file of the tree that is no scene, object, sprite or primitive file and that nothing
  // reached: a picture must decode; any other file but the script and music is warned about.
  void OtherFile(const std::string &name, const ifsfile_c &file);
  // One warning line for a file that nothing reached and that the engine refuses.
  void Unreadable(const std::string &name, std::exception_ptr error);
  // Walks a file one way, taking the files it misses out of the list, and the fatal error that
  // stopped the walk, if one did.
  template <class walk_t>
  void Attempt(walk_t walk, std::vector<missing_file_c> &misses, std::exception_ptr &error);
  // Runs an engine loader over a content file, with missing maps noted against it.
  template <class load_t> void Load(const ifsfile_c &file, load_t load);

  tree_access_c &access;
  std::set<std::string> visited; // folded path and directory of every file walked
  std::set<std::string> reached; // folded path of every file walked and picture looked at
  std::string warnings;          // a line for each file nothing reached that the engine cannot read
};

bool reference_walk_c::Present(const char *name, const std::string &named_by) {
  const std::string path = std::string(GetDirectory()) + name;
  if (access.Has(path))
    return true;
  access.Note(path, named_by);
  return false;
}

bool reference_walk_c::FirstVisit(const ifsfile_c &file) {
  reached.insert(FoldedName(file.GetPath()));
  return visited.insert(FoldedName(std::string(file.GetPath()) + '\n' + GetDirectory())).second;
}

template <class load_t> void reference_walk_c::Load(const ifsfile_c &file, load_t load) {
  struct naming_c {
    tree_access_c &access;
    ~naming_c() { access.naming = nullptr; }
  } naming{access};
  access.naming = file.GetPath();
  reference_renderer_c renderer(access, reached);
  load(renderer);
}

bool reference_walk_c::SceneFile(const char *name, const std::string &named_by) {
  if (!Present(name, named_by))
    return false;
  file_t file(new ifsfile_c(name));
  return FirstVisit(*file) && Scene(file, name);
}

bool reference_walk_c::Scene(file_t &file, const char *name) {
  if (loadgltf_c::check_header(*file)) {
    // Its buffers and pictures, named relative to its own folder.
    for (const std::string &named : GltfReferences(*file))
      Present(named.c_str(), file->GetPath());
    return false;
  }
  if (load3ds_c::check_header(*file)) {
    Load(*file, [&](renderer_c &renderer) {
      scene_c scene(file->GetPath());
      load3ds_c::Load(scene, file, &renderer);
    });
    return false;
  }
  if (loadlws_c::check_header(*file)) {
    LightWaveScene(file);
    return false;
  }
  if (loadscn_c::IsSceneFile(*file))
    return CommandFile(file);
  FatalError(module, name, "Unknown file format!");
}

void reference_walk_c::Item(const char *name, const std::string &named_by) {
  if (!Present(name, named_by))
    return;
  file_t file(new ifsfile_c(name));
  if (!FirstVisit(*file))
    return;
  if (IsLightWaveObject(*file))
    Load(*file, [&](renderer_c &renderer) {
      std::unique_ptr<mesh_c> mesh(LoadLightWaveObject(*file, &renderer));
    });
  else if (IsScene(*file))
    Scene(file, name);
  else if (IsSpriteFile(*file))
    Load(*file, [&](renderer_c &renderer) {
      sprite_c sprite(file->GetPath());
      LoadSprite(sprite, *file, &renderer);
    });
  else
    FatalError(module, name, "Unknown file format!");
}

void reference_walk_c::Primitive(const char *name, const std::string &named_by) {
  if (!Present(name, named_by))
    return;
  const ifsfile_c file(name);
  if (FirstVisit(file))
    Load(file, [&](renderer_c &renderer) {
      std::unique_ptr<rt_object_c> primitive(LoadRtObject(name, &renderer));
    });
}

// Commands before the first wait run while the file loads, in the directory it was opened
// from; the rest run when the scene resumes the script, from the root.
bool reference_walk_c::CommandFile(file_t &file) {
  std::optional<current_directory_scope_c> from_root; // once the first wait is met
  const std::string path = file->GetPath();
  script_c script(*file);
  script.NextCommand(); // "SCENE"
  bool waiting = false;
  {
    // A file a line opens that the engine refuses is reported at that line, as the player does.
    text_place_scope_c place(script.GetFileName(), script.GetLine());
    while (const char *command = script.NextCommand())
      if (Command(script, command, path) && !waiting) {
        waiting = true;
        from_root.emplace("");
      }
  }
  // Once nothing is missing, the file is loaded as the player loads it, from where it was opened,
  // through the player's own loader and checks: all of its commands, those after its waits too.
  from_root.reset();
  if (access.missing.empty())
    Load(*file, [&](renderer_c &renderer) {
      scene_c scene(path.c_str());
      loadscn_c::LoadThroughWaits(scene, file, &renderer);
    });
  return waiting;
}

bool reference_walk_c::Command(const script_c &script, const char *command,
                               const std::string &path) {
  if (EqualsNoCase(command, "WaitFor") || EqualsNoCase(command, "Wait"))
    return std::strtof(script.GetString(1, "0"), nullptr) > 0.0f;
  if (EqualsNoCase(command, "IncludeScene")) {
    directory_scope_c scope(script.GetString(1, ""));
    return *scope.Name() && SceneFile(scope.Name(), path);
  }
  if (EqualsNoCase(command, "LoadObject")) {
    directory_scope_c scope(script.GetString(1, ""));
    if (*scope.Name())
      Item(scope.Name(), path);
  } else if ((EqualsNoCase(command, "AddPreProcess") || EqualsNoCase(command, "AddPostProcess")) &&
             EqualsNoCase(script.GetString(2, ""), "GRID")) {
    directory_scope_c scope(script.GetString(3, ""));
    if (*scope.Name())
      Primitive(scope.Name(), path);
  }
  return false;
}

// The objects a LightWave scene loads, each the word after "LoadObject", from the current
// directory.
void reference_walk_c::LightWaveScene(file_t &file) {
  const std::string path = file->GetPath();
  {
    // A file a line opens that the engine refuses is reported at that line, as the player does.
    int32_t line = 0;
    text_place_scope_c place(path.c_str(), line);
    for (const loadlws_c::object_file_c &object : loadlws_c::ObjectFiles(*file)) {
      line = object.line;
      Item(object.name.c_str(), path);
    }
  }
  // Once nothing is missing, the file goes through the player's own loader, which refuses what
  // the player would refuse (a version it does not read, a value the file ends inside).
  if (access.missing.empty())
    Load(*file, [&](renderer_c &renderer) {
      scene_c scene(path.c_str());
      loadlws_c::Load(scene, file, &renderer);
    });
}

void reference_walk_c::DemoScript() {
  current_directory_scope_c root("");
  if (!access.Has(demo_script))
    return;
  script_c script(demo_script);
  text_place_scope_c place(script.GetFileName(), script.GetLine());
  std::map<std::string, std::string> types; // folded object name to folded type
  while (const char *command = script.NextCommand()) {
    if (!EqualsNoCase(command, "AddObject"))
      continue;
    const std::string name = FoldedName(script.GetString(1, ""));
    const auto found = types.find(name);
    if (found == types.end()) {
      const std::string type = FoldedName(script.GetString(2, ""));
      types.emplace(name, type);
      if (type == "mp3_player" && *script.GetString(3, ""))
        Present(script.GetString(3, ""), demo_script);
    } else if (found->second == "gl_renderer" && EqualsNoCase(script.GetString(3, ""), "SCENE") &&
               *script.GetString(4, "")) {
      SceneFile(script.GetString(4, ""), demo_script);
    }
  }
}

void reference_walk_c::Unreached(const std::vector<source_file_c> &files) {
  for (bool scenes : {true, false})
    for (const source_file_c &source : files) {
      if (reached.count(FoldedName(source.name)))
        continue;
      current_directory_scope_c root("");
      const ifsfile_c file(source.name.c_str());
      const bool primitive = !scenes && IsRtObjectFile(file);
      if (!scenes && !primitive && !IsScene(file) && !IsLightWaveObject(file) &&
          !IsSpriteFile(file)) {
        OtherFile(source.name, file);
        continue;
      }
      if (IsScene(file) != scenes ||
          (!scenes && !primitive && !IsLightWaveObject(file) && !IsSpriteFile(file)))
        continue;
      const auto open = [&](const char *name) {
        if (primitive)
          Primitive(name, "");
        else
          Item(name, "");
      };
      // Nothing says from where the player would open it: from the root, as --dump does, or
      // from its own folder, as a scene command file loads it in a scope. The root is taken
      // unless the folder finds more of the files it names, or the file fails from the root
      // only. A first folder whose name starts with a dot cannot be entered by a scope.
      std::vector<missing_file_c> misses, folder_misses;
      std::exception_ptr error, folder_error;
      Attempt([&] { open(source.name.c_str()); }, misses, error);
      if ((error || !misses.empty()) && source.name.find('\\') != std::string::npos &&
          source.name[0] != '.') {
        Attempt(
            [&] {
              directory_scope_c scope(source.name.c_str());
              open(scope.Name());
            },
            folder_misses, folder_error);
        if (!folder_error && (error || folder_misses.size() < misses.size())) {
          misses.swap(folder_misses);
          error = nullptr;
        }
      }
      // A scene or an object the player would refuse ends the packing whether the demo reaches
      // it or not, as a broken one is found only when someone plays it.
      if (error)
        std::rethrow_exception(error);
      access.missing.insert(access.missing.end(), misses.begin(), misses.end());
    }
}

void reference_walk_c::OtherFile(const std::string &name, const ifsfile_c &file) {
  // The script and its music are read by name, not opened as content.
  const std::string folded = FoldedName(name);
  if (folded == demo_script ||
      (folded.size() > 4 && folded.compare(folded.size() - 4, 4, ".mp3") == 0))
    return;
  if (!StartsLikePicture(file.GetData(), size_t(file.GetSize()))) {
    warnings += "zar: warning: " + name + ": not reached from " + demo_script +
                ", and of no format the engine reads\n";
    return;
  }
  try {
    image_c picture;
    picture.Decode(file, 0);
  } catch (const fatal_error_c &) {
    Unreadable(name, std::current_exception());
  }
}

void reference_walk_c::Unreadable(const std::string &name, std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const fatal_error_c &fatal) {
    std::string message = fatal.what();
    while (!message.empty() && message.back() == '\n')
      message.pop_back();
    warnings += "zar: warning: " + name + ": not reached from " + demo_script +
                ", and the engine cannot read it: " + message + "\n";
  }
}

template <class walk_t>
void reference_walk_c::Attempt(walk_t walk, std::vector<missing_file_c> &misses,
                               std::exception_ptr &error) {
  const size_t before = access.missing.size();
  current_directory_scope_c root("");
  try {
    walk();
  } catch (const fatal_error_c &) {
    error = std::current_exception();
  }
  misses.assign(access.missing.begin() + long(before), access.missing.end());
  access.missing.resize(before);
}

} // namespace

std::vector<missing_file_c> FindMissingFiles(const std::vector<source_file_c> &files,
                                             std::string *warnings) {
  tree_access_c access(files);
  reference_walk_c walk(access);
  walk.DemoScript();
  walk.Unreached(files);
  if (warnings)
    *warnings = walk.GetWarnings();
  else
    std::fputs(walk.GetWarnings().c_str(), stderr);
  return access.missing;
}
