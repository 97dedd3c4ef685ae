#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"
#include "loaders/lws_words.h"

class camera_c;
class flare_c;
class flare_params_c;
class frame_clock_c;
class ifsfile_c;
class light_c;
class object_c;
class renderer_c;
class scene_c;
class timefunc_c;
class track_c;

// A LightWave scene file (the word "LWSC", version 1) loaded into a scene: objects opened by
// their contents, null objects, lights with their lens flares, one camera, ambient light,
// backdrop and fog. Every animated value becomes an envelope on one frame clock made for the
// file, which joins the scene when it drives anything. The file is a stream of words separated
// by white space; words that are no keyword are skipped, so unsupported keywords and their
// values pass without effect. Parent, target and morph target numbers count the file's objects
// from 1 and are linked once the whole file is read. Errors are fatal with module "K7R" and the
// file's name as item.
class loadlws_c : public error_c {
public:
  // The first word of the file is exactly "LWSC".
  static bool check_header(const ifsfile_c &file);
  // Loads the file into the scene. Without a renderer, lens flares get no picture and are left
  // out of the scene.
  static void Load(scene_c &scene, std::unique_ptr<ifsfile_c> &file, renderer_c *renderer);

  loadlws_c(const ifsfile_c &file, scene_c &scene, renderer_c *renderer);
  ~loadlws_c() override;

private:
  struct item_record_c;
  struct object_record_c;
  struct light_record_c;
  struct keyword_c;
  static const keyword_c keywords[];

  void Load();
  void Keyword(std::string_view word);
  void Link();

  // The words of the file. A value that the file ends inside is "Unexpected end of file!".
  std::string_view Word();
  int32_t Integer();
  float Number();
  // Three integers: the low bytes of red, green and blue, scaled to 0..1.
  void Color(float *rgb);
  // A number times the scale, or an envelope block of one channel driving the target; returns
  // the envelope made, if any.
  timefunc_c *Value(float &target, float scale);
  // A motion block of nine channels per key, the first kept of which drive the placement.
  timefunc_c *Motion(track_c &placement, int32_t kept);
  // The keys of an envelope block whose count was just read: read_channels numbers per key
  // (converted by convert), the first kept of which drive output; one key stores its values.
  timefunc_c *Keys(float *output, int32_t read_channels, int32_t kept,
                   float (*convert)(int32_t, float), float scale);
  int32_t KeyCount(int32_t read_channels);

  // "LensFlareOptions": which parts of the picture are drawn, the glow colour, glowing behind
  // objects and the distortion switch.
  void FlareOptions(light_record_c &record, int32_t options);
  // "LightType": distant, point or spot; another number is "Unsupported light type!".
  void LightType(light_c &light);
  // "LensFlare": a new flare for the light, replacing one it had.
  void AddFlare(light_record_c &record);
  // The items that keywords of their kind act on: the last one read, or null.
  item_record_c *CurrentItem();
  object_c *CurrentObject() const;
  light_record_c *CurrentLightRecord();
  light_c *CurrentLight();
  flare_c *CurrentFlare();
  flare_params_c *CurrentFlareParams();
  camera_c *CurrentCamera() const;
  void AddItem(track_c &placement);
  void AddObject(std::unique_ptr<object_c> object);
  object_c *FindObject(int32_t number) const;
  // Envelopes that drive a flare or a camera, which may be replaced before the end of the file:
  // Drive notes the envelope (if any) of the owner, Drop takes the owner's envelopes off the
  // clock and deletes them.
  void Drive(const void *owner, timefunc_c *envelope);
  void Drop(const void *owner);

  const ifsfile_c &file;
  scene_c &scene;
  renderer_c *renderer;
  lws_words_c words;
  std::unique_ptr<frame_clock_c> clock;
  std::vector<item_record_c> items;
  std::vector<object_record_c> objects;
  std::vector<light_record_c> lights;
  std::vector<std::unique_ptr<camera_c>> cameras;            // the last one joins the scene
  int32_t current_item = -1;                                 // an index of items, or none
  int32_t current_object = -1;                               // an index of objects, or none
  int32_t current_light = -1;                                // an index of lights, or none
  std::vector<std::pair<const void *, timefunc_c *>> driven; // see Drive
};
