#include "timeline/gl_renderer_type.h"

#include "base/error.h"
#include "base/strings.h"
#include "render/gl_renderer.h"
#include "script/script.h"
#include "timeline/demo.h"
#include "timeline/gl_renderer_object.h"

int32_t ReadTexturePacking(const script_c &script) {
  static const char *const methods[] = {"DEFAULT", "BEST_QUALITY", "OPTIMAL", "SMALLEST_SIZE"};
  const char *word = script.GetString("TEXTURE_PACKING", nullptr, "PACKING");
  if (!word)
    return -1;
  for (int32_t method = 0; method < 4; method++)
    if (EqualsNoCase(word, methods[method]))
      return method;
  FatalError("DEMO", word, "Unknown texture packing method!");
}

gl_renderer_params_c ReadGlRendererParams(const script_c &script) {
  gl_renderer_params_c params;
  params.texture_packing = ReadTexturePacking(script);
  params.width = script.GetInt("WIDTH", "W", params.width);
  params.height = script.GetInt("HEIGHT", "H", params.height);
  params.color_bits = script.GetInt("COLOR_BITS", "BPP", params.color_bits);
  params.depth_bits = script.GetInt("DEPTH_BITS", "DEPTH", params.depth_bits);
  params.near_clip = script.GetFloat("NEAR_CLIP", "NEAR", params.near_clip);
  params.far_clip = script.GetFloat("FAR_CLIP", "FAR", params.far_clip);
  params.specular_map_size =
      script.GetInt("SPECULAR_MAP_SIZE", "SPECMAP", params.specular_map_size);
  params.flare_size = script.GetInt("FLARE_SIZE", "FLARE", params.flare_size);
  params.mipmapping = script.GetInt("MIPMAPPING", "MIP", params.mipmapping);
  params.filtering = script.GetInt("FILTERING", "FILT", params.filtering);
  params.specular_maps = script.GetInt("SPECULAR_MAPS", "SPECMAPS", params.specular_maps);
  return params;
}

demo_object_c *CreateGlRenderer(demo_c &demo, script_c &script, const char *name) {
  auto *object = new gl_renderer_object_c(name, demo.GetWindow(), demo.GetTitle(),
                                          ReadGlRendererParams(script), demo.RenderersInWindow());
  object->GetRenderer()->UseRandomStates(&demo.GetRandomStates());
  return object;
}
