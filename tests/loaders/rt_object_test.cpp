#include "loaders/primitive_file.h"

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "files/fshell.h"
#include "render/headless_renderer.h"
#include "tests/support/fatal_error.h"
#include "tests/support/memory_files.h"
#include "tests/support/png_bytes.h"
#include "tests/support/texture_request_renderer.h"

namespace {

ray_c Ray(vec3_c origin, vec3_c direction) { return ray_c{origin, direction}; }

TEST(RtObject, IntersectGivesTheNearestHitAheadOrZero) {
  struct {
    const char *name;
    std::shared_ptr<rt_object_c> object;
    ray_c ray;
    float t;
  } cases[] = {
      // n = (0, 1, 0), e = 2: the plane y = -2. t = -(e + n.o) / (n.d).
      {"plane below, ray down", std::make_shared<plane_c>(vec3_c(0, 1, 0), 2.0f),
       Ray(vec3_c(), vec3_c(0, -1, 0)), 2.0f},
      // Going away from the plane: -2 / 1.
      {"plane below, ray up", std::make_shared<plane_c>(vec3_c(0, 1, 0), 2.0f),
       Ray(vec3_c(), vec3_c(0, 1, 0)), -2.0f},
      // -(2 + 3) / -1.
      {"plane, origin above", std::make_shared<plane_c>(vec3_c(0, 1, 0), 2.0f),
       Ray(vec3_c(0, 3, 0), vec3_c(0, -1, 0)), 5.0f},
      // N = (0, 2, 0) and D = 4 scale by 1/2 to the same plane y = -2; -2 / -0.8.
      {"plane from a long normal, oblique ray", std::make_shared<plane_c>(vec3_c(0, 2, 0), 4.0f),
       Ray(vec3_c(), vec3_c(0.6f, -0.8f, 0)), 2.5f},
      {"double plane, ray down", std::make_shared<double_plane_c>(vec3_c(0, 1, 0), 2.0f),
       Ray(vec3_c(), vec3_c(0, -1, 0)), 2.0f},
      // |-2|: the mirror image above.
      {"double plane, ray up", std::make_shared<double_plane_c>(vec3_c(0, 1, 0), 2.0f),
       Ray(vec3_c(), vec3_c(0, 1, 0)), 2.0f},
      // L = (0, 0, 5), beta = -10, delta = 100 - 4 (25 - 1) = 4: roots 4 and 6.
      {"sphere ahead", std::make_shared<sphere_c>(vec3_c(0, 0, 5), 1.0f),
       Ray(vec3_c(), vec3_c(0, 0, 1)), 4.0f},
      // L = 0, delta = 4: roots -1 and 1.
      {"sphere, from its centre", std::make_shared<sphere_c>(vec3_c(0, 0, 5), 1.0f),
       Ray(vec3_c(0, 0, 5), vec3_c(0, 0, 1)), 1.0f},
      // delta = -4 (25 - 1) < 0.
      {"sphere, passing by", std::make_shared<sphere_c>(vec3_c(0, 0, 5), 1.0f),
       Ray(vec3_c(), vec3_c(1, 0, 0)), 0.0f},
      // L = (0, 0, -5), beta = 10, delta = 4: roots -6 and -4.
      {"sphere behind", std::make_shared<sphere_c>(vec3_c(0, 0, 5), 1.0f),
       Ray(vec3_c(0, 0, 10), vec3_c(0, 0, 1)), 0.0f},
      // L = (3, 0, 0), beta = 0, delta = -4 (9 - 25) = 64: roots -4 and 4; (0, 4, 0) is 5 from
      // (3, 0, 0).
      {"sphere off the ray's line", std::make_shared<sphere_c>(vec3_c(3, 0, 0), 5.0f),
       Ray(vec3_c(), vec3_c(0, 1, 0)), 4.0f},
      // X = -5, alpha = b^2 = 1, mu = -5, rho = 1, s = a b = 2: roots 3 and 7.
      {"cylinder along x", std::make_shared<cylinder_c>(vec3_c(), 2.0f, 1.0f),
       Ray(vec3_c(-5, 0, 7), vec3_c(1, 0, 0)), 3.0f},
      // Y = -5, alpha = a^2 = 4, mu = -20, rho = 4, s = 4: roots 4 and 6.
      {"cylinder along y", std::make_shared<cylinder_c>(vec3_c(), 2.0f, 1.0f),
       Ray(vec3_c(0, -5, 7), vec3_c(0, 1, 0)), 4.0f},
      // Only x and y count: alpha = 0.36, mu = -3, rho = 0.36, s = 1.2: (3 - 1.2) / 0.36 = 5,
      // where x = -5 + 0.6 * 5 = -2.
      {"cylinder, rising ray", std::make_shared<cylinder_c>(vec3_c(), 2.0f, 1.0f),
       Ray(vec3_c(-5, 0, 7), vec3_c(0.6f, 0, 0.8f)), 5.0f},
      // X = 0: roots -2 and 2.
      {"cylinder, from inside", std::make_shared<cylinder_c>(vec3_c(), 2.0f, 1.0f),
       Ray(vec3_c(0, 0, 0), vec3_c(1, 0, 0)), 2.0f},
      // X = -10, alpha = 4, mu = -40, rho = 4, s = 8: roots (40 - 8) / 4 = 8 and 12.
      {"cylinder off the origin", std::make_shared<cylinder_c>(vec3_c(10, 0, 0), 2.0f, 2.0f),
       Ray(vec3_c(), vec3_c(1, 0, 0)), 8.0f},
      // Y = 3: rho = 1 - 3^2 < 0.
      {"cylinder, passing by", std::make_shared<cylinder_c>(vec3_c(), 2.0f, 1.0f),
       Ray(vec3_c(-5, 3, 0), vec3_c(1, 0, 0)), 0.0f},
      // alpha = 0: both roots are 0 / 0, neither is ahead.
      {"cylinder, along its axis", std::make_shared<cylinder_c>(vec3_c(), 2.0f, 1.0f),
       Ray(vec3_c(0.5f, 0, 0), vec3_c(0, 0, 1)), 0.0f},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(c.object->Intersect(c.ray), c.t, 1e-5f);
  }
}

TEST(RtObject, GetNormalPointsOutOfTheSurface) {
  struct {
    const char *name;
    std::shared_ptr<rt_object_c> object;
    vec3_c point, normal;
  } cases[] = {
      // N = (0, 0, 3) scaled to unit length.
      {"plane", std::make_shared<plane_c>(vec3_c(0, 0, 3), 1.0f), vec3_c(7, 8, 9), vec3_c(0, 0, 1)},
      // (3, 4, 0) / 5.
      {"sphere", std::make_shared<sphere_c>(vec3_c(0, 0, 5), 5.0f), vec3_c(3, 4, 5),
       vec3_c(0.6f, 0.8f, 0)},
      {"cylinder, end of the long radius", std::make_shared<cylinder_c>(vec3_c(), 2.0f, 1.0f),
       vec3_c(2, 0, 9), vec3_c(1, 0, 0)},
      {"cylinder, end of the short radius", std::make_shared<cylinder_c>(vec3_c(), 2.0f, 1.0f),
       vec3_c(0, -1, 3), vec3_c(0, -1, 0)},
      // (X / a^2, Y / b^2) = (sqrt 2 / 4, sqrt 0.5) is along (1, 2): (1, 2) / sqrt 5.
      {"cylinder, between", std::make_shared<cylinder_c>(vec3_c(), 2.0f, 1.0f),
       vec3_c(std::sqrt(2.0f), std::sqrt(0.5f), 4), vec3_c(0.4472136f, 0.8944272f, 0)},
      {"cylinder off the origin", std::make_shared<cylinder_c>(vec3_c(10, 5, 0), 2.0f, 1.0f),
       vec3_c(8, 5, 1), vec3_c(-1, 0, 0)},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const vec3_c n = c.object->GetNormal(c.point);
    EXPECT_NEAR(n.x, c.normal.x, 1e-5f);
    EXPECT_NEAR(n.y, c.normal.y, 1e-5f);
    EXPECT_NEAR(n.z, c.normal.z, 1e-5f);
  }
}

// The kind and shape of a primitive, in one line.
std::string Describe(const rt_object_c &object) {
  std::ostringstream out;
  auto vector = [&](const vec3_c &v) { out << '(' << v.x << ' ' << v.y << ' ' << v.z << ')'; };
  if (auto *plane = dynamic_cast<const plane_c *>(&object)) {
    out << (dynamic_cast<const double_plane_c *>(&object) ? "double plane " : "plane ");
    vector(plane->normal);
    out << ' ' << plane->distance;
  } else if (auto *sphere = dynamic_cast<const sphere_c *>(&object)) {
    out << "sphere ";
    vector(sphere->center);
    out << ' ' << sphere->radius << ' ' << sphere->radius_squared;
  } else if (auto *cylinder = dynamic_cast<const cylinder_c *>(&object)) {
    out << "cylinder ";
    vector(cylinder->center);
    out << ' ' << cylinder->a << ' ' << cylinder->b << ' ' << cylinder->ab << ' '
        << cylinder->a_squared << ' ' << cylinder->b_squared;
  }
  return out.str();
}

std::string DescribeMapping(const texture_mapping_c &m) {
  std::ostringstream out;
  out << std::hex << "0x" << m.flags << std::dec << " size (" << m.size.x << ' ' << m.size.y << ' '
      << m.size.z << ") centre (" << m.center.x << ' ' << m.center.y << ' ' << m.center.z
      << ") wraps " << m.width_wrap << ' ' << m.height_wrap;
  return out.str();
}

// Primitive files in memory with the pictures they name.
class rt_file_f : public ::testing::Test {
protected:
  void SetUp() override {
    files.files["pic.png"] = PngBytes(4, 4, 3);
    files.files["other.png"] = PngBytes(8, 8, 3);
  }

  std::unique_ptr<rt_object_c> Load(const std::string &text) {
    files.files["tunnel.rto"] = text;
    return std::unique_ptr<rt_object_c>(LoadRtObject("tunnel.rto", &renderer));
  }

  memory_files_c files;
  texture_request_renderer_c renderer;
};

TEST_F(rt_file_f, PrimitiveCommandsMakeTheirShape) {
  struct {
    const char *name;
    const char *text;
    const char *shape;
  } cases[] = {
      {"plane", "RTOBJECT\nPlane A=0 B=1 C=0 D=2\n", "plane (0 1 0) 2"},
      // (0, 0, 3) and 6 scale by 1/3.
      {"double plane", "RTOBJECT\nDoublePlane A=0 B=0 C=3 D=6\n", "double plane (0 0 1) 2"},
      // The normal replaces (A, B, C); D scales with it by 1/2.
      {"plane with a normal", "RTOBJECT\nPlane A=1 B=0 C=0 D=4 N={0 2 0}\n", "plane (0 1 0) 2"},
      {"plane with the long name", "RTOBJECT\nPlane NORMAL={0 0 -1} A=1 B=0 C=0 D=-5\n",
       "plane (0 0 -1) -5"},
      {"sphere", "RTOBJECT\nSphere R=2\n", "sphere (0 0 0) 2 4"},
      {"sphere, long names", "RTOBJECT\nSphere RADIUS=1.5 CENTER={1 2 3}\n",
       "sphere (1 2 3) 1.5 2.25"},
      {"sphere, short centre", "RTOBJECT\nSphere R=1 C={0 0 5}\n", "sphere (0 0 5) 1 1"},
      // The second radius defaults to the first.
      {"round cylinder", "RTOBJECT\nCylinder R=2\n", "cylinder (0 0 0) 2 2 4 4 4"},
      {"elliptic cylinder", "RTOBJECT\nCylinder RADIUS=2 R2=1 C={1 0 0}\n",
       "cylinder (1 0 0) 2 1 2 4 1"},
      {"words in any case", "RTOBJECT\ncYLINDER radius2=3 r=1 center={0 4 0}\n",
       "cylinder (0 4 0) 1 3 3 1 9"},
      // A second primitive is skipped unread: its missing parameters are no error.
      {"second primitive ignored", "RTOBJECT\nSphere R=1\nPlane\nCylinder\nDoublePlane\nSphere\n",
       "sphere (0 0 0) 1 1"},
      {"first primitive after the others", "RTOBJECT\nMapping PLANAR\nAdditive 1\nSphere R=3\n",
       "sphere (0 0 0) 3 9"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const std::unique_ptr<rt_object_c> object = Load(c.text);
    EXPECT_EQ(Describe(*object), c.shape);
    EXPECT_STREQ(object->GetName(), "tunnel.rto");
  }
}

TEST_F(rt_file_f, MappingAndMaterialCommandsSetTheSurface) {
  struct {
    const char *name;
    const char *text;
    const char *mapping;
    int32_t material_flags;
    float transparency;
  } cases[] = {
      {"defaults", "RTOBJECT\nSphere R=1\n", "0x21 size (1 1 1) centre (0 0 0) wraps 1 1", 0, 0.0f},
      {"mapping type alone", "RTOBJECT\nSphere R=1\nMapping CYLINDRICAL\n",
       "0x22 size (1 1 1) centre (0 0 0) wraps 1 1", 0, 0.0f},
      {"short names",
       "RTOBJECT\nMapping spherical AXIS=X S={2 3 4} C={1 1 1} WWRAP=2 HWRAP=3\n"
       "Sphere R=1\n",
       "0x14 size (2 3 4) centre (1 1 1) wraps 2 3", 0, 0.0f},
      {"long names",
       "RTOBJECT\nSphere R=1\nMapping Cubic AXIS=Z SIZE={5 6 7} CENTER={0 0 9} WIDTH_WRAP=4 "
       "HEIGHT_WRAP=0.5\n",
       "0x48 size (5 6 7) centre (0 0 9) wraps 4 0.5", 0, 0.0f},
      {"axis in lower case", "RTOBJECT\nSphere R=1\nMapping planar axis=y\n",
       "0x21 size (1 1 1) centre (0 0 0) wraps 1 1", 0, 0.0f},
      // The second mapping replaces the whole first one.
      {"second mapping",
       "RTOBJECT\nSphere R=1\nMapping SPHERICAL AXIS=X S={2 2 2} C={3 3 3} WWRAP=3 HWRAP=2\n"
       "Mapping CYLINDRICAL AXIS=Z\n",
       "0x42 size (1 1 1) centre (0 0 0) wraps 1 1", 0, 0.0f},
      {"additive and transparent", "RTOBJECT\nAdditive 1\nTransparency 0.25\nSphere R=1\n",
       "0x21 size (1 1 1) centre (0 0 0) wraps 1 1", material_c::MATERIAL_ADDITIVE, 0.25f},
      {"additive cleared again", "RTOBJECT\nAdditive 5\nSphere R=1\nAdditive 0\n",
       "0x21 size (1 1 1) centre (0 0 0) wraps 1 1", 0, 0.0f},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const std::unique_ptr<rt_object_c> object = Load(c.text);
    EXPECT_EQ(DescribeMapping(object->mapping), c.mapping);
    EXPECT_EQ(object->material.flags, c.material_flags);
    EXPECT_EQ(object->material.transparency, c.transparency);
    EXPECT_FALSE(object->material.color_map);
  }
}

TEST_F(rt_file_f, OnlyTheFirstColorMapIsAcquiredWithItsSwitches) {
  struct {
    const char *name;
    const char *lines;
    const char *request;
  } cases[] = {
      {"defaults", "ColorMap pic.png\n", "pic.png mip=1 filt=1 hq=0"},
      {"short switches", "ColorMap pic.png HQ=1 FILT=0 MIP=0\n", "pic.png mip=0 filt=0 hq=1"},
      {"long switches", "ColorMap pic.png HIGH_QUALITY=2 FILTERING=0 MIPMAPPING=7\n",
       "pic.png mip=1 filt=0 hq=1"},
      // The later ones are skipped unread, even without a file name.
      {"later ones ignored", "ColorMap pic.png HQ=1\nColorMap\nColorMap other.png\n",
       "pic.png mip=1 filt=1 hq=1"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    texture_request_renderer_c own_renderer;
    files.files["tunnel.rto"] = std::string("RTOBJECT\nSphere R=1\n") + c.lines;
    std::unique_ptr<rt_object_c> object(LoadRtObject("tunnel.rto", &own_renderer));
    EXPECT_EQ(own_renderer.requests, std::vector<std::string>{c.request});
    ASSERT_TRUE(object->material.color_map);
    // The loader's own material has returned its reference; the primitive's copy holds one.
    EXPECT_EQ(own_renderer.GetReferenceCount(object->material.color_map->GetTexture()), 1);
    const renderer_c::texture_c *texture = object->material.color_map->GetTexture();
    EXPECT_EQ(texture->GetWidth(), 4);
    object.reset();
    EXPECT_EQ(own_renderer.GetReferenceCount(texture), 0);
  }
}

TEST_F(rt_file_f, TheNameIsTheFullNameInTheCurrentDirectory) {
  files.files["rt\\tunnel.rto"] = "RTOBJECT\nSphere R=1\nUnknown\n";
  current_directory_scope_c rt("rt");
  EXPECT_EQ(FatalErrorOf([&] { delete LoadRtObject("tunnel.rto", &renderer); }),
            "K7R|rt\\tunnel.rto|Unknown command!");
  files.files["rt\\tunnel.rto"] = "RTOBJECT\nSphere R=1\n";
  const std::unique_ptr<rt_object_c> object(LoadRtObject("tunnel.rto", &renderer));
  EXPECT_STREQ(object->GetName(), "rt\\tunnel.rto");
}

TEST_F(rt_file_f, FaultsAreFatal) {
  struct {
    const char *name;
    const char *text;
    const char *error;
  } cases[] = {
      {"header in lower case", "rtobject\nSphere R=1\n", "K7R|tunnel.rto|Unknown file format!"},
      {"longer header", "RTOBJECTS\nSphere R=1\n", "K7R|tunnel.rto|Unknown file format!"},
      {"another header", "SPRITE\nSphere R=1\n", "K7R|tunnel.rto|Unknown file format!"},
      {"empty file", "", "K7R|tunnel.rto|Unknown file format!"},
      {"comments only", "; a primitive\n// to come\n", "K7R|tunnel.rto|Unknown file format!"},
      {"unknown command", "RTOBJECT\nSphere R=1\nCone R=1\n", "K7R|tunnel.rto|Unknown command!"},
      {"unknown mapping type", "RTOBJECT\nSphere R=1\nMapping CONICAL\n",
       "K7R|tunnel.rto|Invalid mapping type!"},
      // The type is checked before the axis.
      {"unknown type and axis", "RTOBJECT\nSphere R=1\nMapping BOX AXIS=W\n",
       "K7R|tunnel.rto|Invalid mapping type!"},
      {"unknown axis", "RTOBJECT\nSphere R=1\nMapping PLANAR AXIS=W\n",
       "K7R|tunnel.rto|Invalid axis!"},
      {"axis of two letters", "RTOBJECT\nSphere R=1\nMapping PLANAR AXIS=XY\n",
       "K7R|tunnel.rto|Invalid axis!"},
      {"header alone", "RTOBJECT\n", "K7R|tunnel.rto|No object in file!"},
      {"no primitive", "RTOBJECT\nMapping PLANAR\nColorMap pic.png\n",
       "K7R|tunnel.rto|No object in file!"},
      {"plane without C", "RTOBJECT\nPlane A=0 B=1 D=2\n", "SCRIPT|C|Parameter not found!"},
      {"sphere without radius", "RTOBJECT\nSphere C={0 0 0}\n",
       "SCRIPT|RADIUS|Parameter not found!"},
      {"cylinder without radius", "RTOBJECT\nCylinder R2=1\n",
       "SCRIPT|RADIUS|Parameter not found!"},
      {"mapping without type", "RTOBJECT\nMapping AXIS=X\n",
       "SCRIPT|Mapping|Invalid number of parameters!"},
      {"colour map without image", "RTOBJECT\nColorMap HQ=1\n",
       "SCRIPT|ColorMap|Invalid number of parameters!"},
      {"additive without flag", "RTOBJECT\nAdditive\n",
       "SCRIPT|Additive|Invalid number of parameters!"},
      {"transparency without level", "RTOBJECT\nTransparency\n",
       "SCRIPT|Transparency|Invalid number of parameters!"},
      {"missing image", "RTOBJECT\nColorMap gone.png\n", "FSHELL|gone.png|File does not exist!"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FatalErrorOf([&] { Load(c.text); }), c.error);
  }
  EXPECT_EQ(FatalErrorOf([&] { LoadRtObject("absent.rto", &renderer); }),
            "FSHELL|absent.rto|File does not exist!");
}

} // namespace
