// Preparing LightWave objects: polygons of four or more points become the triangles of their
// plane in their place, what the engine cannot draw is left out and counted, everything else is
// kept byte for byte, and files that need nothing are not touched. Real objects from other
// programs load afterwards with the triangles their polygons make.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/loaders/lwo_real_files.h"
#include "tests/loaders/polygon_cover.h"
#include "tools/lwob_triangulation.h"

namespace {

using namespace lwo_real_files;

std::string Counts(const lwob_changes_c &c) {
  return "split " + std::to_string(c.polygons_split) + ", made " +
         std::to_string(c.triangles_made) + ", points " + std::to_string(c.points_dropped) +
         ", details " + std::to_string(c.details_dropped) + ", empties " +
         std::to_string(c.empties_dropped) + ", detail lists " +
         std::to_string(c.detail_lists_dropped) + (c.Any() ? "" : ", none");
}

// The file as TriangulateLwob leaves it, and what it reported.
struct prepared_c {
  std::string bytes;
  lwob_changes_c changes;
};

prepared_c Prepare(const std::string &file) {
  std::vector<uint8_t> bytes(file.begin(), file.end());
  const lwob_changes_c changes = TriangulateLwob("object.lwo", bytes);
  return {std::string(bytes.begin(), bytes.end()), changes};
}

std::string PreparationError(const std::string &file) {
  std::vector<uint8_t> bytes(file.begin(), file.end());
  return FatalErrorOf([&] { TriangulateLwob("object.lwo", bytes); });
}

// The chunks of a file but its "POLS", and its polygons.
std::vector<iff_chunk_c> OtherChunks(const std::string &file) {
  std::vector<iff_chunk_c> chunks;
  for (const iff_chunk_c &chunk : ReadFormChunks(file))
    if (chunk.id != "POLS")
      chunks.push_back(chunk);
  return chunks;
}

std::vector<lwo_polygon_c> Polygons(const std::string &file) {
  std::vector<lwo_polygon_c> polygons;
  for (const iff_chunk_c &chunk : ReadFormChunks(file))
    if (chunk.id == "POLS")
      for (const lwo_polygon_c &polygon : ReadPolygons(chunk.data))
        polygons.push_back(polygon);
  return polygons;
}

std::vector<cover_point_c> Points(const std::string &file) {
  std::vector<cover_point_c> points;
  for (const iff_chunk_c &chunk : ReadFormChunks(file))
    if (chunk.id == "PNTS")
      for (size_t at = 0; at + 12 <= chunk.data.size(); at += 12)
        points.push_back({ReadBeFloat(chunk.data, at), ReadBeFloat(chunk.data, at + 4),
                          ReadBeFloat(chunk.data, at + 8)});
  return points;
}

std::vector<cover_point_c> Corners(const std::vector<cover_point_c> &points,
                                   const std::vector<uint16_t> &indices) {
  std::vector<cover_point_c> corners;
  for (uint16_t i : indices)
    corners.push_back(points.at(i));
  return corners;
}

// The triangles of the polygons, from the first on.
std::vector<cover_triangle_c> Triangles(const std::vector<cover_point_c> &points,
                                        const std::vector<lwo_polygon_c> &polygons, size_t first,
                                        size_t count) {
  std::vector<cover_triangle_c> triangles;
  for (size_t i = first; i < first + count && i < polygons.size(); i++) {
    EXPECT_EQ(polygons[i].points.size(), 3u);
    const std::vector<cover_point_c> corners = Corners(points, polygons[i].points);
    if (corners.size() == 3)
      triangles.push_back({corners[0], corners[1], corners[2]});
  }
  return triangles;
}

// The loader's fatal error on the file, or "no error".
std::string LoadError(const std::string &bytes) {
  memory_files_c files;
  files.files["object.lwo"] = bytes;
  headless_renderer_c renderer;
  return FatalErrorOf([&] {
    ifsfile_c file("object.lwo");
    std::unique_ptr<mesh_c> mesh(loadlwo_c::Load(file, &renderer));
  });
}

class lwob_triangulation_f : public lwo_real_files_f {};

TEST_F(lwob_triangulation_f, RealObjectsLoadWithTheTrianglesTheirPolygonsMake) {
  for (const char *model : {sphere, textured, concave}) {
    SCOPED_TRACE(model);
    const std::string original = ReadFileBytes(models + model);
    const prepared_c prepared = Prepare(original);

    lwob_changes_c expected;
    for (const lwo_polygon_c &polygon : Polygons(original))
      if (polygon.points.size() > 3) {
        expected.polygons_split++;
        expected.triangles_made += int32_t(polygon.points.size()) - 2;
      }
    EXPECT_EQ(Counts(prepared.changes), Counts(expected));
    ASSERT_EQ(ReadBe32(prepared.bytes, 4), prepared.bytes.size() - 8);
    const std::vector<iff_chunk_c> kept = OtherChunks(prepared.bytes),
                                   before = OtherChunks(original);
    ASSERT_EQ(kept.size(), before.size());
    for (size_t i = 0; i < kept.size(); i++) {
      EXPECT_EQ(kept[i].id, before[i].id);
      EXPECT_TRUE(kept[i].data == before[i].data) << kept[i].id;
    }

    // The loader's description of the prepared file is the one of the original file's polygons
    // counted as n - 2 triangles each.
    const expected_object_c object = Expect(original);
    if (!object.image_name.empty())
      files.files[object.image_name] = PowerOfTwoImage();
    const std::string description = Describe("object.lwo", prepared.bytes);
    EXPECT_TRUE(Has(description, object.counts)) << object.counts << "in\n" << description;
    for (const std::string &element : object.elements)
      EXPECT_TRUE(Has(description, "\n\n" + element)) << element << "in\n" << description;
  }

  // The concave polygon: an outline with a hole joined to it by a seam, 66 corners.
  const std::string original = ReadFileBytes(models + concave);
  const std::vector<lwo_polygon_c> polygons = Polygons(original);
  ASSERT_EQ(polygons.size(), 1u);
  ASSERT_EQ(polygons[0].points.size(), 66u);
  const std::vector<cover_point_c> points = Points(original);
  const std::string prepared = Prepare(original).bytes;
  ExpectCover(Corners(points, polygons[0].points),
              Triangles(points, Polygons(prepared), 0, polygons[0].points.size() - 2));
}

// Four points of a square, corners of an L and the end of a line.
const std::vector<lwo_point_c> points = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0},
                                         {3, 0, 1}, {3, 1, 1}, {1, 1, 1}, {1, 3, 1},
                                         {0, 3, 1}, {0, 0, 1}, {5, 5, 5}};
const std::vector<uint16_t> l_shape = {9, 4, 5, 6, 7, 8};

std::string File(const std::string &polygons) {
  return Form(SurfaceNamesChunk({"Red", "Blue"}) + PointsChunk(points) + Chunk("POLS", polygons));
}

TEST(lwob_triangulation, PolygonsBecomeTrianglesInTheirPlace) {
  const std::string file = File(PolygonData(
      {{{0, 1, 2}, 2}, {l_shape, 2}, {{2, 10}, 1}, {{0, 1, 2, 3}, 1}, {{3, 0, 10}, 1}}));
  const prepared_c prepared = Prepare(file);
  lwob_changes_c expected;
  expected.polygons_split = 2;
  expected.triangles_made = 6;
  EXPECT_EQ(Counts(prepared.changes), Counts(expected));

  const std::vector<lwo_polygon_c> polygons = Polygons(prepared.bytes);
  ASSERT_EQ(polygons.size(), 9u);
  const size_t sizes[] = {3, 3, 3, 3, 3, 2, 3, 3, 3};
  const uint16_t surfaces[] = {2, 2, 2, 2, 2, 1, 1, 1, 1};
  for (size_t i = 0; i < polygons.size(); i++) {
    EXPECT_EQ(polygons[i].points.size(), sizes[i]) << i;
    EXPECT_EQ(polygons[i].surface, surfaces[i]) << i;
  }
  EXPECT_EQ(polygons[0].points, (std::vector<uint16_t>{0, 1, 2}));
  EXPECT_EQ(polygons[5].points, (std::vector<uint16_t>{2, 10}));
  EXPECT_EQ(polygons[8].points, (std::vector<uint16_t>{3, 0, 10}));
  std::vector<cover_point_c> corners;
  for (const lwo_point_c &p : points)
    corners.push_back({p.x, p.y, p.z});
  ExpectCover(Corners(corners, l_shape), Triangles(corners, polygons, 1, 4));
  ExpectCover(Corners(corners, {0, 1, 2, 3}), Triangles(corners, polygons, 6, 2));
  EXPECT_EQ(LoadError(prepared.bytes), "no error");
}

TEST(lwob_triangulation, WhatTheEngineCannotDrawIsLeftOutAndCounted) {
  const std::string triangle = PolygonData({{{0, 1, 2}, 1}});
  const struct {
    const char *name;
    std::string polygons, expected;
    lwob_changes_c changes;
  } cases[] = {
      {"a single point", PolygonData({{{3}, 1}}) + triangle, triangle, {0, 0, 1, 0, 0, 0}},
      {"a polygon of no points", PolygonData({{{}, 2}}) + triangle, triangle, {0, 0, 0, 0, 1, 0}},
      // The loader's detail polygon.
      {"surface 0", PolygonData({{{0, 2, 3}, 0}}) + triangle, triangle, {0, 0, 0, 1, 0, 0}},
      // Surface -2 (0xFFFE) with two detail polygons, the second with one of its own.
      {"detail polygons",
       PolygonData({{{1, 2, 3}, 0xFFFE}}) + Be16(2) + PolygonData({{{0, 1, 2}, 1}}) +
           PolygonData({{{0, 1}, 0xFFFF}}) + Be16(1) + PolygonData({{{3}, 2}}) + triangle,
       PolygonData({{{1, 2, 3}, 2}}) + triangle,
       {0, 0, 0, 3, 0, 1}},
      {"no detail polygons after a negative surface",
       PolygonData({{{2, 10}, 0xFFFF}}) + Be16(0) + triangle,
       PolygonData({{{2, 10}, 1}}) + triangle,
       {0, 0, 0, 0, 0, 1}},
      {"a quad with a detail polygon",
       PolygonData({{{0, 1, 2, 3}, 0xFFFF}}) + Be16(1) + PolygonData({{{0, 1, 2, 3}, 1}}),
       PolygonData({{{3, 0, 1}, 1}, {{3, 1, 2}, 1}}),
       {1, 2, 0, 1, 0, 1}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const prepared_c prepared = Prepare(File(c.polygons));
    EXPECT_EQ(Counts(prepared.changes), Counts(c.changes));
    EXPECT_TRUE(prepared.bytes == File(c.expected));
    EXPECT_EQ(LoadError(prepared.bytes), "no error");
  }
}

TEST(lwob_triangulation, FilesThatNeedNothingAreLeftAsTheyWere) {
  // Odd sizes keep their pad bytes, whatever they hold.
  const std::string odd_chunk = "TEXT" + Be32(3) + "abc" + "z";
  const struct {
    const char *name;
    std::string file;
  } cases[] = {
      {"triangles and lines",
       File(PolygonData({{{0, 1, 2}, 1}, {{2, 10}, 2}})) + odd_chunk + "after the form"},
      {"no polygons", Form(odd_chunk + PointsChunk(points))},
      {"an odd form size", "FORM" + Be32(4 + 11) + "LWOB" + odd_chunk},
      {"another form", Form(Chunk("POLS", PolygonData({{{0, 1, 2, 3}, 1}})), "LWO2")},
      {"too short", "FORM" + Be32(4) + "LWO"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const prepared_c prepared = Prepare(c.file);
    EXPECT_EQ(Counts(prepared.changes), Counts({}));
    EXPECT_TRUE(prepared.bytes == c.file);
  }
}

TEST(lwob_triangulation, EveryOtherChunkIsKeptByteForByte) {
  // The polygons go with the last "PNTS": the first has too few points for them. Before the
  // "POLS": chunks with odd sizes and pad bytes that are not zero; after it, a remainder of the
  // form too short for a chunk, and bytes after the form.
  const std::string before =
      "TEXT" + Be32(3) + "abcz" + PointsChunk({{0, 0, 0}, {1, 0, 0}}) + SurfaceNamesChunk({"Red"});
  const std::string after = PointsChunk(points) + SurfaceChunk("Red", SubChunk("COLR", "abc")) +
                            "TEXT" + Be32(1) + "!?" + "rest!!";
  const std::string file =
      Form(before + Chunk("POLS", PolygonData({{{0, 1, 2, 3}, 1}})) + after) + "and more";
  const prepared_c prepared = Prepare(file);
  EXPECT_EQ(prepared.changes.triangles_made, 2);
  const std::string polygons = Chunk("POLS", PolygonData({{{3, 0, 1}, 1}, {{3, 1, 2}, 1}}));
  EXPECT_TRUE(prepared.bytes == Form(before + polygons + after) + "and more");
}

TEST(lwob_triangulation, MalformedFilesEndInTheLoadersMessages) {
  const std::string quad = PolygonData({{{0, 1, 2, 3}, 1}});
  const std::string end = "K7R|object.lwo|Unexpected end of file!";
  const struct {
    const char *name;
    std::string file, error;
  } cases[] = {
      {"a form past the file", File(quad).substr(0, 40), end},
      {"a chunk past the form", Form(PointsChunk(points) + "POLS" + Be32(20) + quad), end},
      {"an odd chunk without its pad byte", Form(PointsChunk(points) + "TEXT" + Be32(1) + "!"),
       end},
      {"a polygon past its chunk", File(quad.substr(0, 8)), end},
      {"a count alone", File(Be16(4)), end},
      {"no number of detail polygons", File(PolygonData({{{0, 1, 2, 3}, 0xFFFF}})), end},
      {"a detail polygon past its chunk",
       File(PolygonData({{{0, 1, 2, 3}, 0xFFFF}}) + Be16(2) + PolygonData({{{0, 1, 2}, 1}})), end},
      {"a point past the points", File(PolygonData({{{0, 1, 2, 11}, 1}})),
       "K7R|object.lwo|Point does not exist!"},
      {"no points", Form(Chunk("POLS", quad)), "K7R|object.lwo|List of points not found!"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PreparationError(c.file), c.error);
  }
}

} // namespace
