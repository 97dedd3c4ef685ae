// The renderer's texture caches, over a renderer whose textures are plain records: sharing,
// keys, reference counts, foreign handles, freeing and the statistics text.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "files/fshell.h"
#include "render/flare.h"
#include "scene/renderer.h"
#include "tests/support/fatal_error.h"

namespace {

// A texture that notes its deletion in a shared log.
class fake_texture_c : public renderer_c::texture_c {
public:
  // Keeps the log by reference and writes to it on destruction, so the log has to outlive every
  // texture made with it.
  fake_texture_c(std::string name, int32_t w, int32_t h, int32_t b, bool alpha,
                 std::vector<std::string> &log)
      : name(std::move(name)), width(w), height(h), bits(b), alpha(alpha), log(log) {}
  // Each deletion leaves "delete <name>" in the log, so a test can read the exact order in which
  // the caches free their entries.
  ~fake_texture_c() override { log.push_back("delete " + name); }
  void Bind() const override {}
  bool HasAlpha() const override { return alpha; }
  int32_t GetWidth() const override { return width; }
  int32_t GetHeight() const override { return height; }
  int32_t GetBits() const override { return bits; }
  // Bytes as width × height × bits / 8: 256 × 256 × 24 gives 196608 bytes, the 192 kb of the
  // statistics test.
  int32_t GetMemorySize() const override { return width * height * bits / 8; }

  std::string name;

private:
  int32_t width, height, bits;
  bool alpha;
  std::vector<std::string> &log;
};

// Makes fake textures and logs every request. An image file holds the texture's size as text,
// "width height bits"; specular maps and flares take the size set here.
class cache_renderer_c : public renderer_c {
public:
  // The same log also goes to every fake texture made here, so requests and deletions land in one
  // sequence.
  explicit cache_renderer_c(std::vector<std::string> &log) : log(log) {}
  texture_c *CreateTexture(const ifsfile_c &file, const char *alpha_name, bool inverted,
                           bool mipmapping, bool filtering, bool high_quality) override {
    std::string path = file.GetPath();
    // Keeps what follows the last backslash; with no backslash rfind gives npos, and npos + 1
    // wraps to 0, so the whole path stays.
    std::string name = path.substr(path.rfind('\\') + 1);
    std::ostringstream request;
    // Bools are streamed as digits, so the four options become a string such as "0111" for
    // inverted false and the rest true.
    request << "image " << name << (alpha_name ? std::string("+") + alpha_name : "") << ' '
            << inverted << mipmapping << filtering << high_quality;
    log.push_back(request.str());
    // The file's bytes are parsed as text; a file lacking some of the three numbers leaves those
    // at 0, since they start at 0.
    std::istringstream size(std::string(file.GetData(), file.GetData() + file.GetSize()));
    int32_t w = 0, h = 0, b = 0;
    size >> w >> h >> b;
    // HasAlpha answers true exactly when an alpha file was named, which lets a test tell an RGBA
    // entry from a plain one.
    return new fake_texture_c(name, w, h, b, alpha_name != nullptr, log);
  }
  texture_c *CreateSpecularMapTexture(float glossiness) override {
    std::ostringstream name;
    // Default stream formatting prints 8.0f as "8" and 2.5f as "2.5", the forms the expected logs
    // use.
    name << "specular " << glossiness;
    log.push_back(name.str());
    // The size comes from next_size and next_bits at the moment of the request, so a test can
    // change them between acquisitions.
    return new fake_texture_c(name.str(), next_size, next_size, next_bits, false, log);
  }
  texture_c *CreateFlareTexture(const flare_params_c &params) override {
    std::ostringstream name;
    // The flare's key, its control sum, is printed in hex, so two flares with equal parameters log
    // the same name.
    name << "flare " << std::hex << params.ControlSum();
    log.push_back(name.str());
    return new fake_texture_c(name.str(), next_size, next_size, next_bits, false, log);
  }
  // Drawing is never exercised here; only the texture caches of the base class are under test.
  void SetRenderViewport(int32_t, int32_t, int32_t, int32_t) override {}
  void Blank(const vec3_c &) override {}
  void ClearDepth() override {}
  void ClearScreen(const vec3_c &) override {}
  void EndFrame() override {}
  void AddVisibleMesh(mesh_c *) override {}
  void AddVisibleSprite(sprite_c *) override {}

  // The defaults give 64 × 64 × 24 / 8 = 12288 bytes, which the statistics print as 12 kb.
  int32_t next_size = 64;
  int32_t next_bits = 24;
  std::vector<std::string> &log;
};

std::string Name(renderer_c::texture_c *texture) {
  // The downcast holds only because every texture this renderer hands out is a fake_texture_c.
  return static_cast<fake_texture_c *>(texture)->name;
}

// Each test runs in a fresh temporary directory made current, so WriteImage files are found by
// their bare names.
class texture_cache_f : public ::testing::Test {
protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "kvale-cache-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX inside the buffer, so pattern names the made directory
    // afterwards; a null result stops the test.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    directory = pattern;
    in_directory.emplace(directory);
  }
  void TearDown() override {
    // The scope ends before the directory is removed, so the removal does not act on the current
    // directory.
    in_directory.reset();
    std::filesystem::remove_all(directory);
  }
  void WriteImage(const std::string &name, const char *size = "16 16 24") {
    // The temporary stream closes at the end of the statement, so the size text is on disk before
    // the next acquisition reads it.
    std::ofstream(directory + "/" + name) << size;
  }
  std::string directory;
  std::optional<current_directory_scope_c> in_directory;
  std::vector<std::string> log;
  // Declared after log, so the reference binds to a constructed vector; destroyed before it, so
  // the textures freed then still log safely.
  cache_renderer_c renderer{log};
};

TEST_F(texture_cache_f, OneImageIsMadeOnceAndShared) {
  WriteImage("Wood.png");
  // Two materials with other options share the texture made with the first one's options.
  renderer_c::texture_c *first =
      renderer.AcquireImage("Wood.png", nullptr, false, true, true, true);
  renderer_c::texture_c *second =
      renderer.AcquireImage("WOOD.PNG", nullptr, true, false, false, false);
  // Names match without regard to case, and the second request's options are ignored: only the
  // first request reaches CreateTexture.
  EXPECT_EQ(first, second);
  EXPECT_EQ(renderer.GetReferenceCount(first), 2);
  EXPECT_EQ(renderer.GetImageCacheCount(), 1);
  EXPECT_EQ(log, std::vector<std::string>({"image Wood.png 0111"}));
  // A copied map counts once more; every map returns its reference.
  EXPECT_EQ(renderer.GetImage(first), first);
  for (int i = 0; i < 3; i++)
    renderer.ReturnImage(first);
  EXPECT_EQ(renderer.GetReferenceCount(first), 0);
  // The entry stays for a scene loaded later, which does not read the file again.
  std::filesystem::remove(directory + "/Wood.png");
  // The entry survives at count 0; with the file gone, success shows the cached texture is handed
  // back without reading.
  EXPECT_EQ(renderer.AcquireImage("wood.png", nullptr, false, false, false, false), first);
  EXPECT_EQ(renderer.GetReferenceCount(first), 1);
  EXPECT_EQ(log.size(), 1u);
}

TEST_F(texture_cache_f, AlphaFileNamesSelectTheEntry) {
  WriteImage("Leaf.png");
  WriteImage("Bark.png");
  auto acquire = [&](const char *name, const char *alpha) {
    return Name(renderer.AcquireImage(name, alpha, false, true, true, false));
  };
  EXPECT_EQ(acquire("Leaf.png", "Mask1.png"), "Leaf.png");
  // Without an alpha name any entry of the image matches, so the RGBA texture is shared.
  renderer_c::texture_c *plain = renderer.AcquireImage("leaf.png", nullptr, 0, 0, 0, 0);
  EXPECT_TRUE(plain->HasAlpha());
  EXPECT_EQ(acquire("LEAF.png", "mask1.PNG"), "Leaf.png");
  // The first acquisition, the plain one and the Mask1 one with other letter case: 3.
  EXPECT_EQ(renderer.GetReferenceCount(plain), 3);
  // Another alpha file makes another texture; so does an alpha file for an image cached
  // without one.
  acquire("Leaf.png", "Mask2.png");
  // Bark plain makes an entry, Bark with Mask1 needs its own, and the second plain Bark shares one
  // of them: 4 entries in all.
  acquire("Bark.png", nullptr);
  acquire("Bark.png", "Mask1.png");
  acquire("Bark.png", nullptr);
  EXPECT_EQ(log, std::vector<std::string>({"image Leaf.png+Mask1.png 0110",
                                           "image Leaf.png+Mask2.png 0110", "image Bark.png 0110",
                                           "image Bark.png+Mask1.png 0110"}));
  EXPECT_EQ(renderer.GetImageCacheCount(), 4);
}

TEST_F(texture_cache_f, SpecularMapsAndFlaresAreKeyedExactly) {
  float glossiness = 8.0f;
  // The next float above 8 is a different key, so specular maps are matched by exact value, not by
  // tolerance.
  float next = std::nextafter(glossiness, 100.0f);
  renderer_c::texture_c *a = renderer.AcquireSpecularMap(glossiness);
  renderer_c::texture_c *b = renderer.AcquireSpecularMap(next);
  EXPECT_NE(a, b);
  EXPECT_EQ(renderer.AcquireSpecularMap(8.0f), a);
  EXPECT_EQ(renderer.GetReferenceCount(a), 2);
  EXPECT_EQ(renderer.GetSpecularMapCacheCount(), 2);

  flare_params_c params;
  renderer_c::texture_c *f = renderer.AcquireFlare(params);
  flare_params_c same;
  EXPECT_EQ(renderer.AcquireFlare(same), f);
  // Changing one parameter changes the control sum, so a second flare is made; the log ends with 2
  // specular and 2 flare requests.
  same.streak_count = 49;
  renderer_c::texture_c *g = renderer.AcquireFlare(same);
  EXPECT_NE(g, f);
  EXPECT_EQ(renderer.GetFlare(f), f);
  renderer.ReturnFlare(g);
  // f was acquired twice and fetched once with GetFlare; g's only reference went back through
  // ReturnFlare.
  EXPECT_EQ(renderer.GetReferenceCount(f), 3);
  EXPECT_EQ(renderer.GetReferenceCount(g), 0);
  EXPECT_EQ(renderer.GetFlareCacheCount(), 2);
  EXPECT_EQ(log.size(), 4u);
}

TEST_F(texture_cache_f, ForeignHandlesAreFatal) {
  WriteImage("Wood.png");
  renderer_c::texture_c *image = renderer.AcquireImage("Wood.png", nullptr, 0, 0, 0, 0);
  renderer_c::texture_c *specular = renderer.AcquireSpecularMap(2.0f);
  renderer_c::texture_c *flare = renderer.AcquireFlare(flare_params_c());
  // A local log shadows the fixture's, keeping the stranger's deletion out of the renderer's log.
  std::vector<std::string> log;
  fake_texture_c stranger("stranger", 1, 1, 24, false, log);
  struct {
    const char *message;
    void (*operation)(renderer_c &, renderer_c::texture_c *);
    renderer_c::texture_c *other_cache; // a handle of another cache
  } cases[] = {
      {"GetImage() failed!!!", [](renderer_c &r, renderer_c::texture_c *t) { r.GetImage(t); },
       specular},
      {"GetSpecularMap() failed!!!",
       [](renderer_c &r, renderer_c::texture_c *t) { r.GetSpecularMap(t); }, flare},
      {"GetFlare() failed!!!", [](renderer_c &r, renderer_c::texture_c *t) { r.GetFlare(t); },
       image},
      {"ReturnImage() failed!!!", [](renderer_c &r, renderer_c::texture_c *t) { r.ReturnImage(t); },
       flare},
      {"ReturnSpecularMap() failed!!!",
       [](renderer_c &r, renderer_c::texture_c *t) { r.ReturnSpecularMap(t); }, image},
      {"ReturnFlare() failed!!!", [](renderer_c &r, renderer_c::texture_c *t) { r.ReturnFlare(t); },
       specular},
  };
  for (const auto &c : cases) {
    // Every operation is tried with a handle of another cache and with one that no cache ever
    // held.
    for (renderer_c::texture_c *handle :
         {c.other_cache, static_cast<renderer_c::texture_c *>(&stranger)}) {
      EXPECT_EQ(FatalErrorOf([&] { c.operation(renderer, handle); }),
                std::string("K7R|(none)|") + c.message);
    }
  }
  // Nothing was counted on the way.
  for (renderer_c::texture_c *texture : {image, specular, flare})
    EXPECT_EQ(renderer.GetReferenceCount(texture), 1);
}

TEST_F(texture_cache_f, AFailedMakeLeavesNoEntry) {
  // The failing read raises a fatal error naming the path joined with a backslash, and no
  // half-made entry is left behind.
  EXPECT_EQ(FatalErrorOf([&] { renderer.AcquireImage("Missing.png", nullptr, 0, 0, 0, 0); }),
            "FSHELL|" + directory + "\\Missing.png|File does not exist!");
  EXPECT_EQ(renderer.GetImageCacheCount(), 0);
  WriteImage("Missing.png");
  renderer.AcquireImage("Missing.png", nullptr, 0, 0, 0, 0);
  EXPECT_EQ(renderer.GetImageCacheCount(), 1);
}

TEST_F(texture_cache_f, EntriesAreFreedFlaresFirstEachFromItsTail) {
  WriteImage("A.png");
  WriteImage("B.png");
  std::vector<std::string> deletions;
  {
    // A renderer of its own, logging into deletions, so its destruction can be observed inside
    // this test.
    cache_renderer_c owner(deletions);
    // Counts are not consulted: one entry is still held, another is back at 0.
    owner.AcquireImage("A.png", nullptr, 0, 0, 0, 0);
    owner.ReturnImage(owner.AcquireImage("B.png", nullptr, 0, 0, 0, 0));
    owner.AcquireSpecularMap(1.0f);
    owner.AcquireSpecularMap(2.0f);
    owner.AcquireFlare(flare_params_c());
    // Clearing drops the creation requests, leaving only what the destructor logs.
    deletions.clear();
  }
  // Reference counts play no part: flares go first, then specular maps and images, each list
  // newest first.
  EXPECT_EQ(deletions,
            std::vector<std::string>({"delete flare ab975aed", "delete specular 2",
                                      "delete specular 1", "delete B.png", "delete A.png"}));
}

TEST_F(texture_cache_f, StatisticsText) {
  WriteImage("Sky.png", "256 256 24");
  WriteImage("Leaf.png", "8 8 32");
  WriteImage("Bark.jpg", "16 16 24");
  renderer_c::texture_c *sky = renderer.AcquireImage("Sky.png", nullptr, 0, 1, 1, 1);
  // Sky now has two references, acquire and get, shown as "2 hit(s)": the hit counts are the
  // current reference counts.
  renderer.GetImage(sky);
  // Leaf is acquired and returned at once, so it stays cached with 0 references.
  renderer.ReturnImage(renderer.AcquireImage("Leaf.png", "LeafMask.png", 1, 1, 1, 1));
  renderer.AcquireImage("Bark.jpg", nullptr, 0, 1, 1, 1);
  renderer.AcquireSpecularMap(2.5f);
  // The next map is 32 × 32 × 16 = 2048 bytes, 2 kb.
  renderer.next_size = 32;
  renderer.next_bits = 16;
  renderer_c::texture_c *dull = renderer.AcquireSpecularMap(0.1f);
  renderer.GetSpecularMap(dull);
  renderer.GetSpecularMap(dull);
  renderer.next_size = 64;
  renderer.next_bits = 24;
  renderer.AcquireFlare(flare_params_c());
  std::ostringstream out;
  // Totals in bytes before truncation: images 196608 + 256 + 768 = 197632 (193 kb), specular 14336
  // (14 kb), flare 12288 (12 kb), together 224256, 219 kb.
  renderer.DumpInfo(out);
  // Kilobytes are truncated per line and of each total, so the lines need not add up.
  EXPECT_EQ(out.str(), "Image Cache: 193 kb, 3 map(s)\n"
                       "\"Sky.png\", 256x256x24, 192 kb, 2 hit(s)\n"
                       "\"Leaf.png\"+\"LeafMask.png\", 8x8x32, 0 kb, 0 hit(s)\n"
                       "\"Bark.jpg\", 16x16x24, 0 kb, 1 hit(s)\n"
                       "\n"
                       "Specular Map Cache: 14 kb, 2 map(s)\n"
                       "Glossiness=2.5, 64x64x24, 12 kb, 1 hit(s)\n"
                       "Glossiness=0.1, 32x32x16, 2 kb, 3 hit(s)\n"
                       "\n"
                       "Flare Cache: 12 kb, 1 map(s)\n"
                       "ControlSum=0xab975aed, 64x64x24, 12 kb, 1 hit(s)\n"
                       "\n"
                       "Cache Total: 219 kb, 6 map(s)\n");
}

} // namespace
