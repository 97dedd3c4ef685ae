#include "scene/scene.h"

#include <ostream>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/error.h"
#include "scene/renderer.h"

namespace {

const char *module = "K7R";
constexpr float MAX_COORDINATE = 3.4028235e38f;
// Frames per second of the time a scene without clocks gives its scripts: a clock's default.
constexpr float DEFAULT_FRAME_RATE = 30.0f;

// What an item must come after: its parent, its target and its dependency.
void Links(transformation_c *item, transformation_c *links[3]) {
  links[0] = item->parent;
  links[1] = item->target;
  links[2] = item->GetDependency();
}

// True when following the links of the items (by their places in the order) comes back to an
// item on the way: such items cannot all come after what they depend on.
bool HasCycle(transformation_c *const *items, int32_t count,
              const std::unordered_map<const transformation_c *, int32_t> &place) {
  // 0 not visited, 1 on the current path, 2 done.
  std::vector<uint8_t> state(size_t(count), 0);
  std::vector<std::pair<int32_t, int32_t>> path; // item and the next link to follow
  for (int32_t start = 0; start < count; start++) {
    if (state[start])
      continue;
    path.push_back({start, 0});
    state[start] = 1;
    while (!path.empty()) {
      auto &[item, next_link] = path.back();
      if (next_link == 3) {
        state[item] = 2;
        path.pop_back();
        continue;
      }
      transformation_c *links[3];
      Links(items[item], links);
      auto found = place.find(links[next_link++]);
      if (found == place.end())
        continue;
      if (state[found->second] == 1)
        return true;
      if (state[found->second] == 0) {
        state[found->second] = 1;
        path.push_back({found->second, 0});
      }
    }
  }
  return false;
}

} // namespace

scene_c::scene_c(const char *scene_name) : object_c(scene_name) {
  item_flags = ITEM_VISIBLE | ITEM_LIT | ITEM_FOG | SCENE_CLEAR_BUFFERS | SCENE_BACKGROUND |
               SCENE_LENS_FLARES;
}

scene_c::~scene_c() {
  fog.reset();
  backdrop.reset();
  order.clear();
  objects.DeleteAll();
  lights.DeleteAll();
  cameras.DeleteAll();
  clocks.DeleteAll();
  // Innermost first, as they would have finished.
  while (!scripts.empty())
    scripts.pop_back();
}

void scene_c::Prepare() {
  OrderItems();
  ComputeBox();
}

void scene_c::OrderItems() {
  const int32_t n = objects.Count() + lights.Count();
  if (n == 0) {
    std::vector<transformation_c *>().swap(order);
    return;
  }
  {
    error_c context(module, GetName(), true);
    order.resize(size_t(n));
  }
  transformation_c **items = order.data();
  int32_t filled = 0;
  for (object_c *object = objects.Head(); object; object = object->Next())
    items[filled++] = object;
  for (light_c *light = lights.Head(); light; light = light->Next())
    items[filled++] = light;
  if (n == 1)
    return;

  std::unordered_map<const transformation_c *, int32_t> place;
  for (int32_t i = 0; i < n; i++)
    place[items[i]] = i;
  // Items that depend on each other in a circle are never all in order: their passes stop
  // after n. Any other order settles by itself.
  const int64_t pass_limit = HasCycle(items, n, place) ? n : int64_t(n) * n + 1;
  for (int64_t passes = 0; passes < pass_limit; passes++) {
    bool swapped = false;
    // An item swapped forward is visited again at its new place, so it moves behind all it
    // depends on.
    for (int32_t i = 0; i + 1 < n; i++) {
      transformation_c *links[3];
      Links(items[i], links);
      bool depends_on_later = false;
      for (transformation_c *link : links) {
        auto found = place.find(link);
        if (found != place.end() && found->second > i)
          depends_on_later = true;
      }
      if (!depends_on_later)
        continue;
      std::swap(items[i], items[i + 1]);
      place[items[i]] = i;
      place[items[i + 1]] = i + 1;
      swapped = true;
    }
    if (!swapped)
      break;
  }
}

void scene_c::ComputeBox() {
  object_c *first = objects.Head();
  if (!first)
    return;
  vec3_c low(MAX_COORDINATE, MAX_COORDINATE, MAX_COORDINATE);
  vec3_c high(-MAX_COORDINATE, -MAX_COORDINATE, -MAX_COORDINATE);
  for (object_c *object = first; object; object = object->Next()) {
    const vec3_c &a = object->GetMinCorner();
    const vec3_c &b = object->GetMaxCorner();
    low.Set(a.x < low.x ? a.x : low.x, a.y < low.y ? a.y : low.y, a.z < low.z ? a.z : low.z);
    high.Set(b.x > high.x ? b.x : high.x, b.y > high.y ? b.y : high.y, b.z > high.z ? b.z : high.z);
  }
  Set(low, high);
}

void scene_c::UpdateItems(camera_c *camera, transformation_c *enclosing) {
  for (transformation_c *item : order)
    item->Update(enclosing);
  if (!camera)
    return;
  camera->Update();
  ambient_light = vec3_c(ambient_color).Scale(ambient_intensity);
}

void scene_c::EvaluateClocks() {
  for (frame_clock_c *clock = clocks.Head(); clock; clock = clock->Next())
    clock->Evaluate();
}

void scene_c::SetRepeat(bool repeat) {
  for (frame_clock_c *clock = clocks.Head(); clock; clock = clock->Next())
    clock->SetRepeat(repeat);
}

fog_c &scene_c::SetFog(int32_t flags) {
  if (fog)
    *fog = fog_c();
  else
    fog.reset(new fog_c);
  fog->flags = flags;
  fog_on = true;
  return *fog;
}

float scene_c::GetSceneTime() const {
  if (const frame_clock_c *clock = clocks.Head())
    return clock->current_frame;
  return playing_time * DEFAULT_FRAME_RATE;
}

void scene_c::Step() {
  for (object_c *object = objects.Head(); object; object = object->Next())
    object->Step();
  while (!scripts.empty()) {
    const size_t depth = scripts.size();
    scene_script_c *innermost = scripts.back().get();
    if (!innermost->Step())
      return;
    // The finished script may have left scripts of its own above it; they have run already.
    for (size_t i = scripts.size(); i-- > 0;)
      if (scripts[i].get() == innermost) {
        scripts.erase(scripts.begin() + std::ptrdiff_t(i));
        break;
      }
    if (scripts.size() >= depth)
      return;
  }
}

void scene_c::Render(renderer_c *renderer, camera_c *camera) {
  if (item_flags & SCENE_CLEAR_BUFFERS) {
    if (!(item_flags & SCENE_BACKGROUND))
      renderer->ClearDepth();
    else if (backdrop)
      renderer->DrawBackdrop(backdrop.get());
    else
      renderer->ClearScreen(backdrop_color);
  }
  if (!camera)
    camera = cameras.Head();
  EvaluateClocks();
  Step();
  UpdateItems(camera, nullptr);

  renderer->SetViewportFraction(viewport_x, viewport_y, viewport_width, viewport_height);
  renderer->SetScene(this, camera, GetFog());
  if (camera)
    camera->Project(renderer->GetHalfViewportWidth(), renderer->GetHalfViewportHeight(),
                    renderer->GetPixelAspect());
  for (process_c *process = pre_processes.Head(); process; process = process->Next())
    process->Run(renderer, this, camera);
  // Without a camera there is nothing to look through: the scene only clears and runs its
  // processes.
  if (camera)
    for (object_c *object = objects.Head(); object; object = object->Next())
      object->Draw(renderer, this, camera, 0);
  renderer->Flush();
  for (process_c *process = post_processes.Head(); process; process = process->Next())
    process->Run(renderer, this, camera);
}

void scene_c::Replay() {
  EvaluateClocks();
  Step();
  // A frame draws its objects only through a camera, and a nested scene steps only when drawn.
  if (!cameras.Head())
    return;
  for (object_c *object = objects.Head(); object; object = object->Next()) {
    auto *nested = dynamic_cast<scene_c *>(object);
    if (nested && (nested->item_flags & ITEM_VISIBLE) && nested->dissolve < 1.0f)
      nested->Replay();
  }
}

void scene_c::Draw(renderer_c *renderer, scene_c *scene, camera_c *camera, int32_t incoming) {
  if (!(item_flags & ITEM_VISIBLE) || dissolve >= 1.0f)
    return;
  EvaluateClocks();
  Step();
  UpdateItems(nullptr, this);
  // Each object culls itself by its own box where it is placed now. The scene's box encloses
  // its objects' boxes as loaded, without their placement or motion, so it would hide objects
  // that stand in view.
  clip_flags = incoming;
  // The enclosing scene's lights light the nested objects.
  for (object_c *object = objects.Head(); object; object = object->Next())
    object->Draw(renderer, scene, camera, incoming);
}

// Sets or advances every clock, then every object, by the change given for one of them; a clock
// that stops hides the scene.
template <class change_t> bool scene_c::ChangeTime(change_t change) {
  bool running = true;
  for (frame_clock_c *clock = clocks.Head(); clock; clock = clock->Next())
    running = change(*clock) && running;
  for (object_c *object = objects.Head(); object; object = object->Next())
    change(*object);
  if (!running)
    SetItemFlag(ITEM_VISIBLE, false);
  return running;
}

bool scene_c::SetTime(float seconds) {
  playing_time = seconds;
  return ChangeTime([seconds](auto &item) { return item.SetTime(seconds); });
}

bool scene_c::AdvanceTime(double seconds) {
  playing_time += seconds;
  return ChangeTime([seconds](auto &item) { return item.AdvanceTime(seconds); });
}

int32_t scene_c::SumOverObjects(int32_t (object_c::*count)()) {
  int32_t sum = 0;
  for (object_c *object = objects.Head(); object; object = object->Next())
    sum += (object->*count)();
  return sum;
}

int32_t scene_c::CountPoints() { return SumOverObjects(&object_c::CountPoints); }

int32_t scene_c::CountFaces() { return SumOverObjects(&object_c::CountFaces); }

int32_t scene_c::CountMaterials() { return SumOverObjects(&object_c::CountMaterials); }

void scene_c::Dump(std::ostream &out) {
  out << "SCENE \"" << GetName() << "\"\n";
  object_c::Dump(out);
  boundbox_c::Dump(out);
  out << "Objects: " << objects.Count() << "\nPoints: " << CountPoints()
      << "\nFaces: " << CountFaces() << "\nMaterials: " << CountMaterials()
      << "\nLights: " << lights.Count() << '\n';
  for (process_c *process = pre_processes.Head(); process; process = process->Next())
    process->Dump(out);
  for (process_c *process = post_processes.Head(); process; process = process->Next())
    process->Dump(out);
  for (object_c *object = objects.Head(); object; object = object->Next()) {
    out << '\n';
    object->Dump(out);
  }
  for (light_c *light = lights.Head(); light; light = light->Next()) {
    out << '\n';
    light->Dump(out);
  }
  for (const camera_c *camera = cameras.Head(); camera; camera = camera->Next()) {
    out << '\n';
    camera->Dump(out);
  }
  for (const frame_clock_c *clock = clocks.Head(); clock; clock = clock->Next()) {
    out << '\n';
    clock->Dump(out);
  }
}
