// The glTF scene loader: the node hierarchy with its placements, meshes, cameras and lights,
// and the animations on a frame clock of their own.

#include "loaders/loadgltf.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "base/error.h"
#include "files/fshell.h"
#include "loaders/gltf_animation.h"
#include "loaders/gltf_axes.h"
#include "loaders/gltf_document.h"
#include "loaders/gltf_material.h"
#include "loaders/gltf_mesh.h"
#include "scene/mesh.h"
#include "scene/scene.h"

namespace {

const char *module = "K7R";
const float clock_rate = 30.0f;                  // frames a second of the animations' clock
const int32_t endless_frames = int32_t(1) << 30; // over a year at 30 frames a second

// The rotation quaternion of an orthonormal matrix with columns c0, c1, c2.
quat_c QuaternionOf(const double (&c)[3][3]) {
  // r(i, j): row i, column j of the column-vector matrix.
  auto r = [&](int i, int j) { return c[j][i]; };
  const double trace = r(0, 0) + r(1, 1) + r(2, 2);
  double x, y, z, w;
  if (trace > 0.0) {
    const double s = 2.0 * std::sqrt(1.0 + trace);
    w = s / 4, x = (r(2, 1) - r(1, 2)) / s, y = (r(0, 2) - r(2, 0)) / s,
    z = (r(1, 0) - r(0, 1)) / s;
  } else if (r(0, 0) > r(1, 1) && r(0, 0) > r(2, 2)) {
    const double s = 2.0 * std::sqrt(std::max(0.0, 1.0 + r(0, 0) - r(1, 1) - r(2, 2)));
    x = s / 4, w = (r(2, 1) - r(1, 2)) / s, y = (r(0, 1) + r(1, 0)) / s,
    z = (r(0, 2) + r(2, 0)) / s;
  } else if (r(1, 1) > r(2, 2)) {
    const double s = 2.0 * std::sqrt(std::max(0.0, 1.0 + r(1, 1) - r(0, 0) - r(2, 2)));
    y = s / 4, w = (r(0, 2) - r(2, 0)) / s, x = (r(0, 1) + r(1, 0)) / s,
    z = (r(1, 2) + r(2, 1)) / s;
  } else {
    const double s = 2.0 * std::sqrt(std::max(0.0, 1.0 + r(2, 2) - r(0, 0) - r(1, 1)));
    z = s / 4, w = (r(1, 0) - r(0, 1)) / s, x = (r(0, 2) + r(2, 0)) / s,
    y = (r(1, 2) + r(2, 1)) / s;
  }
  if (!std::isfinite(x + y + z + w))
    return quat_c();
  return quat_c{float(x), float(y), float(z), float(w)};
}

class builder_c {
public:
  builder_c(scene_c &target, const ifsfile_c &gltf_file, renderer_c *owner)
      : scene(target), file(gltf_file), renderer(owner), reader(model, file.GetPath()),
        materials(reader, renderer, FolderOf(file),
                  std::string(file.GetPath() + std::strlen(GetDirectory()))) {}

  void Build();

private:
  std::vector<int> Roots() const;
  void Walk(const std::vector<int> &roots);
  void MakeNode(int index, object_c *parent);
  void Place(const tinygltf::Node &node, track_c &track) const;
  void AddCamera(int index, const tinygltf::Node &node, object_c *object);
  void AddLight(const tinygltf::Node &node, object_c *object);
  void AddAnimations();
  void AddDefaultView();

  scene_c &scene;
  const ifsfile_c &file;
  renderer_c *renderer;
  tinygltf::Model model;
  gltf_reader_c reader;
  gltf_materials_c materials;
  std::vector<object_c *> objects;                   // by node index; null when not shown
  std::vector<std::shared_ptr<gltf_morph_c>> morphs; // by node index
  std::vector<mesh_c *> meshes;
  // By node index, so that they join the scene in node order.
  std::map<int, std::unique_ptr<camera_c>> cameras;
  bool points_warned = false;
  bool skin_warned = false;
};

void builder_c::Build() {
  ParseGltf(file, model);
  objects.assign(model.nodes.size(), nullptr);
  morphs.resize(model.nodes.size());
  Walk(Roots());
  for (auto &camera : cameras)
    scene.cameras.Append(camera.second.release());
  AddAnimations();
  AddDefaultView();
}

std::vector<int> builder_c::Roots() const {
  if (!model.scenes.empty())
    return reader.At(model.scenes, model.defaultScene >= 0 ? model.defaultScene : 0).nodes;
  std::vector<bool> is_child(model.nodes.size());
  for (const tinygltf::Node &node : model.nodes)
    for (int child : node.children)
      if (child >= 0 && size_t(child) < is_child.size())
        is_child[size_t(child)] = true;
  std::vector<int> roots;
  for (size_t i = 0; i < model.nodes.size(); i++)
    if (!is_child[i])
      roots.push_back(int(i));
  return roots;
}

void builder_c::Walk(const std::vector<int> &roots) {
  // Depth first without recursion, so that a deep hierarchy cannot exhaust the stack: each
  // entry is a node and the next of its children to visit.
  enum : uint8_t { UNSEEN, ON_PATH, DONE };
  std::vector<uint8_t> state(model.nodes.size(), UNSEEN);
  std::vector<std::pair<int, size_t>> path;
  auto enter = [&](int index, object_c *parent) {
    reader.At(model.nodes, index);
    if (state[size_t(index)] == ON_PATH)
      reader.Error("Node hierarchy has a cycle!");
    if (state[size_t(index)] == DONE)
      reader.Error("Invalid glTF file!");
    state[size_t(index)] = ON_PATH;
    MakeNode(index, parent);
    path.emplace_back(index, 0);
  };
  for (int root : roots) {
    enter(root, nullptr);
    while (!path.empty()) {
      auto &[index, next] = path.back();
      const std::vector<int> &children = model.nodes[size_t(index)].children;
      if (next < children.size()) {
        const int child = children[next++];
        enter(child, objects[size_t(path.back().first)]);
      } else {
        state[size_t(index)] = DONE;
        path.pop_back();
      }
    }
  }
}

void builder_c::MakeNode(int index, object_c *parent) {
  const tinygltf::Node &node = model.nodes[size_t(index)];
  const std::string name = node.name.empty() ? "Node " + std::to_string(index) : node.name;
  std::unique_ptr<object_c> object;
  if (node.mesh >= 0) {
    std::unique_ptr<mesh_c> mesh = BuildGltfMesh(reader, materials, node.mesh, name, node.weights,
                                                 morphs[size_t(index)], points_warned);
    meshes.push_back(mesh.get());
    object = std::move(mesh);
  } else {
    object.reset(new object_c(name.c_str()));
  }
  if (node.skin >= 0 && !skin_warned) {
    Warning(module, file.GetPath(), "Skins are drawn in their bind pose!");
    skin_warned = true;
  }
  Place(node, *object);
  object->parent = parent;
  objects[size_t(index)] = object.get();
  scene.objects.Append(object.release());
  if (node.camera >= 0)
    AddCamera(index, node, objects[size_t(index)]);
  AddLight(node, objects[size_t(index)]);
}

void builder_c::Place(const tinygltf::Node &node, track_c &track) const {
  double t[3] = {0, 0, 0}, q[4] = {0, 0, 0, 1}, s[3] = {1, 1, 1};
  quat_c rotation;
  if (!node.matrix.empty()) {
    // Column-major: the columns hold the scaled axes, the fourth the translation. A mirroring
    // matrix gets a negative x scale.
    if (node.matrix.size() != 16)
      reader.Error("Invalid glTF file!");
    const std::vector<double> &m = node.matrix;
    double c[3][3];
    for (int j = 0; j < 3; j++) {
      s[j] = std::sqrt(m[4 * j] * m[4 * j] + m[4 * j + 1] * m[4 * j + 1] +
                       m[4 * j + 2] * m[4 * j + 2]);
      for (int i = 0; i < 3; i++)
        c[j][i] = s[j] > 0.0 ? m[4 * j + i] / s[j] : (i == j ? 1.0 : 0.0);
      t[j] = m[12 + j];
    }
    const double det = c[0][0] * (c[1][1] * c[2][2] - c[1][2] * c[2][1]) -
                       c[1][0] * (c[0][1] * c[2][2] - c[0][2] * c[2][1]) +
                       c[2][0] * (c[0][1] * c[1][2] - c[0][2] * c[1][1]);
    if (det < 0.0) {
      s[0] = -s[0];
      for (int i = 0; i < 3; i++)
        c[0][i] = -c[0][i];
    }
    const quat_c r = QuaternionOf(c);
    rotation = RotationFromGltf(r.x, r.y, r.z, r.w);
  } else {
    if ((!node.translation.empty() && node.translation.size() != 3) ||
        (!node.rotation.empty() && node.rotation.size() != 4) ||
        (!node.scale.empty() && node.scale.size() != 3))
      reader.Error("Invalid glTF file!");
    std::copy(node.translation.begin(), node.translation.end(), t);
    std::copy(node.rotation.begin(), node.rotation.end(), q);
    std::copy(node.scale.begin(), node.scale.end(), s);
    rotation = RotationFromGltf(float(q[0]), float(q[1]), float(q[2]), float(q[3]));
  }
  track.position = FromGltf(float(t[0]), float(t[1]), float(t[2]));
  rotation.ToHeadingPitchBank(track.heading, track.pitch, track.bank);
  track.heading += 0.0f, track.pitch += 0.0f, track.bank += 0.0f; // no "-0" in descriptions
  track.scale.Set(float(s[0]), float(s[1]), float(s[2]));
}

void builder_c::AddCamera(int index, const tinygltf::Node &node, object_c *object) {
  const tinygltf::Camera &source = reader.At(model.cameras, node.camera);
  const std::string name = !source.name.empty() ? source.name : object->GetName();
  camera_c *camera = new camera_c(name.c_str());
  cameras[index].reset(camera);
  camera->parent = object;
  // The format's cameras look down their -z, the engine's down +z: the axes' change of hand
  // lines them up. An orthographic camera is drawn in perspective with the engine's zoom.
  if (source.type == "perspective") {
    const double yfov = source.perspective.yfov;
    if (!(yfov > 0.0 && yfov < 3.14159))
      reader.Error("Invalid glTF file!");
    camera->zoom = float(1.0 / std::tan(yfov / 2.0));
  }
}

void builder_c::AddLight(const tinygltf::Node &node, object_c *object) {
  const auto extension = node.extensions.find("KHR_lights_punctual");
  if (extension == node.extensions.end())
    return;
  const tinygltf::Value &value = extension->second;
  if (!value.IsObject() || !value.Has("light") || !value.Get("light").IsInt())
    reader.Error("Invalid glTF file!");
  const tinygltf::Light &source = reader.At(model.lights, value.Get("light").GetNumberAsInt());
  const std::string name = !source.name.empty() ? source.name : object->GetName();
  std::unique_ptr<light_c> light(new light_c(name.c_str()));
  light->parent = object;
  if (source.color.empty())
    light->color.Set(1, 1, 1);
  else if (source.color.size() == 3)
    light->color.Set(float(source.color[0]), float(source.color[1]), float(source.color[2]));
  else
    reader.Error("Invalid glTF file!");
  // Intensities from physical units: a directional light's lux as they are (Blender's sun of
  // strength 1 gives 1); a point or spot light's candela as the kilowatts Blender shows for it
  // (4 pi / 683 kW per cd), so that Blender's 1000 W light has the intensity 1.
  const int32_t kinds = light_c::LIGHT_DISTANT | light_c::LIGHT_POINT | light_c::LIGHT_SPOT;
  light->flags &= ~kinds;
  if (source.type == "directional") {
    light->flags |= light_c::LIGHT_DISTANT;
    light->intensity = float(source.intensity);
  } else if (source.type == "point" || source.type == "spot") {
    light->flags |= source.type == "point" ? light_c::LIGHT_POINT : light_c::LIGHT_SPOT;
    light->intensity = float(source.intensity * 4.0 * 3.14159265358979 / 683.0);
    light->cone_angle = source.type == "spot" ? float(source.spot.outerConeAngle) : 0.0f;
  } else {
    reader.Error("Invalid glTF file!");
  }
  if (source.range > 0.0) {
    light->range = float(source.range);
    light->flags |= light_c::LIGHT_FALLOFF;
  }
  scene.lights.Append(light.release());
}

void builder_c::AddAnimations() {
  std::unique_ptr<frame_clock_c> clock(new frame_clock_c(file.GetPath()));
  float end = 0.0f;
  for (const tinygltf::Animation &animation : model.animations) {
    for (const tinygltf::AnimationChannel &channel : animation.channels) {
      const tinygltf::AnimationSampler &sampler = reader.At(animation.samplers, channel.sampler);
      reader.At(model.nodes, channel.target_node);
      object_c *object = objects[size_t(channel.target_node)];
      const std::shared_ptr<gltf_morph_c> &morph = morphs[size_t(channel.target_node)];
      gltf_channel_c::path_t path;
      if (channel.target_path == "translation")
        path = gltf_channel_c::PATH_TRANSLATION;
      else if (channel.target_path == "rotation")
        path = gltf_channel_c::PATH_ROTATION;
      else if (channel.target_path == "scale")
        path = gltf_channel_c::PATH_SCALE;
      else if (channel.target_path == "weights")
        path = gltf_channel_c::PATH_WEIGHTS;
      else
        reader.Error("Invalid glTF file!");
      std::unique_ptr<gltf_channel_c> made(
          new gltf_channel_c(reader, sampler, path, object, morph, clock_rate));
      // Channels of nodes outside the scene shown, or of weights without targets, drive nothing.
      if (!object || (path == gltf_channel_c::PATH_WEIGHTS && !morph))
        continue;
      end = std::max(end, made->EndTime());
      clock->AddFunction(made.release());
    }
  }
  if (clock->Functions().Count() == 0)
    return;
  // The channels repeat after the end of the longest; the clock itself runs on with the scene
  // and never reaches its end, so that it neither stops the scene nor turns a scene command
  // file's waits back to its start.
  for (timefunc_c *function = clock->Functions().Head(); function; function = function->Next())
    static_cast<gltf_channel_c *>(function)->SetPeriod(end);
  clock->last_frame = endless_frames;
  clock->Evaluate();
  scene.clocks.Append(clock.release());
}

void builder_c::AddDefaultView() {
  if (scene.cameras.Count() > 0 && scene.lights.Count() > 0)
    return;
  // A file without lights shows its colours as they are, under a white ambient light, unless
  // the scene it joins already has lights or ambient light.
  if (scene.lights.Count() == 0 && scene.ambient_intensity == 0.0f) {
    scene.ambient_color.Set(1, 1, 1);
    scene.ambient_intensity = 1.0f;
  }
  if (scene.cameras.Count() > 0)
    return;
  // The world box of the meshes, their parents placed before them as the walk made them.
  vec3_c low(1e30f, 1e30f, 1e30f), high(-1e30f, -1e30f, -1e30f);
  for (object_c *object = scene.objects.Head(); object; object = object->Next())
    object->Update(nullptr);
  for (mesh_c *mesh : meshes) {
    const vec3_c &a = mesh->GetMinCorner(), &b = mesh->GetMaxCorner();
    for (int corner = 0; corner < 8; corner++) {
      vec3_c p((corner & 1) ? b.x : a.x, (corner & 2) ? b.y : a.y, (corner & 4) ? b.z : a.z);
      p.Transform(mesh->world_matrix);
      low.Set(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
      high.Set(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
    }
  }
  if (meshes.empty())
    low = high = vec3_c();
  camera_c *camera = new camera_c(file.GetPath());
  const vec3_c centre((low.x + high.x) / 2, (low.y + high.y) / 2, (low.z + high.z) / 2);
  vec3_c half(high);
  half.Sub(centre);
  const float radius = std::max(std::sqrt(Dot(half, half)), 0.001f);
  // Far enough back that a sphere around the box fills about four fifths of the height.
  camera->position.Set(centre.x, centre.y, centre.z - radius * camera->zoom * 1.25f);
  scene.cameras.Append(camera);
}

} // namespace

bool loadgltf_c::check_header(const ifsfile_c &file) { return IsGltfFile(file); }

void loadgltf_c::Load(scene_c &scene, std::unique_ptr<ifsfile_c> &file, renderer_c *renderer) {
  builder_c builder(scene, *file, renderer);
  builder.Build();
}
