// The renderer's three texture caches (images, specular maps, flares) and their statistics.
// Every texture is made once and shared by counted references; entries stay until the renderer
// goes, so that a scene loaded later finds the textures of an earlier one.

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "base/error.h"
#include "base/strings.h"
#include "files/fshell.h"
#include "scene/flare_params.h"
#include "scene/renderer.h"

struct renderer_c::image_entry_c : dl_item_c<image_entry_c> {
  std::unique_ptr<texture_c> texture;
  int32_t count = 0;
  std::string name;
  bool has_alpha_name = false;
  std::string alpha_name;
};

struct renderer_c::specular_map_entry_c : dl_item_c<specular_map_entry_c> {
  std::unique_ptr<texture_c> texture;
  int32_t count = 0;
  float glossiness = 0.0f;
};

struct renderer_c::flare_entry_c : dl_item_c<flare_entry_c> {
  std::unique_ptr<texture_c> texture;
  int32_t count = 0;
  flare_params_c params;
};

namespace {

const char *module = "K7R";

template <class E> E *FindByTexture(const dl_node_c<E> &cache, const void *texture) {
  for (E *entry = cache.Head(); entry; entry = entry->Next())
    if (entry->texture.get() == texture)
      return entry;
  return nullptr;
}

// The entry of a texture; the message is the fatal error when no entry holds it.
template <class E> E &EntryOf(const dl_node_c<E> &cache, const void *texture, const char *message) {
  E *entry = FindByTexture(cache, texture);
  if (!entry)
    FatalError(module, nullptr, message);
  return *entry;
}

// Takes a new entry for the texture into the cache, its key set by fill. Running out of memory
// for it is fatal with the given item; the texture then goes again.
template <class E, class F>
E &AppendEntry(dl_node_c<E> &cache, std::unique_ptr<renderer_c::texture_c> texture,
               const char *item, F fill) {
  error_c context(module, item, true);
  std::unique_ptr<E> entry(new E);
  fill(*entry);
  entry->texture = std::move(texture);
  cache.Append(entry.get());
  return *entry.release();
}

template <class E> int64_t MemorySize(const dl_node_c<E> &cache) {
  int64_t bytes = 0;
  for (const E *entry = cache.Head(); entry; entry = entry->Next())
    bytes += entry->texture->GetMemorySize();
  return bytes;
}

// ", WxHxB, K kb, N hit(s)" and the line's end: the part every statistics line shares.
void WriteTextureLine(std::ostream &out, const renderer_c::texture_c &texture, int32_t count) {
  out << ", " << texture.GetWidth() << 'x' << texture.GetHeight() << 'x' << texture.GetBits()
      << ", " << (texture.GetMemorySize() >> 10) << " kb, " << count << " hit(s)\n";
}

template <class E>
void WriteCacheHeader(std::ostream &out, const char *title, const dl_node_c<E> &cache) {
  out << title << ": " << (MemorySize(cache) >> 10) << " kb, " << cache.Count() << " map(s)\n";
}

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof(float)) == 0; }

} // namespace

// Defined here, where the cache entries are complete.
renderer_c::renderer_c() = default;

renderer_c::~renderer_c() { FreeCaches(); }

renderer_c::texture_c *renderer_c::AcquireImage(const char *name, const char *alpha_name,
                                                bool alpha_inverted, bool mipmapping,
                                                bool filtering, bool high_quality) {
  image_entry_c *entry = image_cache.Head();
  for (; entry; entry = entry->Next())
    if (EqualsNoCase(entry->name.c_str(), name) &&
        (!alpha_name ||
         (entry->has_alpha_name && EqualsNoCase(entry->alpha_name.c_str(), alpha_name))))
      break;
  if (!entry) {
    std::unique_ptr<texture_c> texture;
    {
      // The file is freed as soon as its texture exists.
      ifsfile_c file(name);
      texture.reset(
          CreateTexture(file, alpha_name, alpha_inverted, mipmapping, filtering, high_quality));
    }
    entry = &AppendEntry(image_cache, std::move(texture), name, [&](image_entry_c &made) {
      made.name = name;
      made.has_alpha_name = alpha_name != nullptr;
      if (alpha_name)
        made.alpha_name = alpha_name;
    });
  }
  entry->count++;
  return entry->texture.get();
}

renderer_c::texture_c *renderer_c::AcquireSpecularMap(float glossiness) {
  specular_map_entry_c *entry = specular_map_cache.Head();
  while (entry && !SameBits(entry->glossiness, glossiness))
    entry = entry->Next();
  if (!entry) {
    std::unique_ptr<texture_c> texture(CreateSpecularMapTexture(glossiness));
    entry = &AppendEntry(specular_map_cache, std::move(texture), nullptr,
                         [&](specular_map_entry_c &made) { made.glossiness = glossiness; });
  }
  entry->count++;
  return entry->texture.get();
}

renderer_c::texture_c *renderer_c::AcquireFlare(const flare_params_c &params) {
  flare_entry_c *entry = flare_cache.Head();
  while (entry && !(entry->params == params))
    entry = entry->Next();
  if (!entry) {
    std::unique_ptr<texture_c> texture(CreateFlareTexture(params));
    entry = &AppendEntry(flare_cache, std::move(texture), nullptr,
                         [&](flare_entry_c &made) { made.params = params; });
  }
  entry->count++;
  return entry->texture.get();
}

renderer_c::texture_c *renderer_c::GetImage(texture_c *texture) {
  EntryOf(image_cache, texture, "GetImage() failed!!!").count++;
  return texture;
}

renderer_c::texture_c *renderer_c::GetSpecularMap(texture_c *texture) {
  EntryOf(specular_map_cache, texture, "GetSpecularMap() failed!!!").count++;
  return texture;
}

renderer_c::texture_c *renderer_c::GetFlare(texture_c *texture) {
  EntryOf(flare_cache, texture, "GetFlare() failed!!!").count++;
  return texture;
}

void renderer_c::ReturnImage(texture_c *texture) {
  EntryOf(image_cache, texture, "ReturnImage() failed!!!").count--;
}

void renderer_c::ReturnSpecularMap(texture_c *texture) {
  EntryOf(specular_map_cache, texture, "ReturnSpecularMap() failed!!!").count--;
}

void renderer_c::ReturnFlare(texture_c *texture) {
  EntryOf(flare_cache, texture, "ReturnFlare() failed!!!").count--;
}

int32_t renderer_c::GetReferenceCount(const texture_c *texture) const {
  if (const image_entry_c *entry = FindByTexture(image_cache, texture))
    return entry->count;
  if (const specular_map_entry_c *entry = FindByTexture(specular_map_cache, texture))
    return entry->count;
  if (const flare_entry_c *entry = FindByTexture(flare_cache, texture))
    return entry->count;
  return -1;
}

void renderer_c::FreeCaches() {
  flare_cache.DeleteAll();
  specular_map_cache.DeleteAll();
  image_cache.DeleteAll();
}

void renderer_c::DumpInfo(std::ostream &out) {
  WriteCacheHeader(out, "Image Cache", image_cache);
  for (const image_entry_c *entry = image_cache.Head(); entry; entry = entry->Next()) {
    out << '"' << entry->name << '"';
    if (entry->texture->HasAlpha())
      out << "+\"" << entry->alpha_name << '"';
    WriteTextureLine(out, *entry->texture, entry->count);
  }
  WriteCacheHeader(out, "\nSpecular Map Cache", specular_map_cache);
  for (const specular_map_entry_c *entry = specular_map_cache.Head(); entry;
       entry = entry->Next()) {
    out << "Glossiness=" << entry->glossiness;
    WriteTextureLine(out, *entry->texture, entry->count);
  }
  WriteCacheHeader(out, "\nFlare Cache", flare_cache);
  for (const flare_entry_c *entry = flare_cache.Head(); entry; entry = entry->Next()) {
    char sum[16];
    std::snprintf(sum, sizeof(sum), "%08" PRIx32, entry->params.ControlSum());
    out << "ControlSum=0x" << sum;
    WriteTextureLine(out, *entry->texture, entry->count);
  }
  int64_t bytes =
      MemorySize(image_cache) + MemorySize(specular_map_cache) + MemorySize(flare_cache);
  out << "\nCache Total: " << (bytes >> 10) << " kb, "
      << image_cache.Count() + specular_map_cache.Count() + flare_cache.Count() << " map(s)\n";
}
