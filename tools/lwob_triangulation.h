#pragma once

#include <cstdint>
#include <vector>

// What preparing one LightWave object changed.
struct lwob_changes_c {
  int32_t polygons_split = 0;       // polygons of four or more points, now stored as triangles
  int32_t triangles_made = 0;       // the triangles they became
  int32_t points_dropped = 0;       // single-point polygons left out
  int32_t details_dropped = 0;      // detail polygons left out, polygons of surface 0 included
  int32_t empties_dropped = 0;      // polygons of no points left out
  int32_t detail_lists_dropped = 0; // polygons that carried detail polygons, now plain ones
  // Whether the bytes were rewritten: any count above is not zero.
  bool Any() const;
};

// Rewrites a LightWave object (an IFF form of type "LWOB") in memory so that the engine can load
// it: every polygon of four or more points becomes n - 2 triangles of the same surface, in its
// place in the polygon order, by ear clipping in the polygon's own plane (concave polygons come
// out right, each triangle faces the way its polygon does); single points, polygons of no points
// and detail polygons, which the engine cannot draw, are left out. Every chunk but "POLS" is kept
// byte for byte, in order, and the form's size is made to agree.
//
// A file that needs no change, or is no "LWOB" form, is left exactly as it was. Errors are fatal
// with module "K7R" and the name as item, with the loader's own messages: a form, chunk or
// polygon that runs past its end is "Unexpected end of file!", a point index past the points
// of a polygon to split is "Point does not exist!".
lwob_changes_c TriangulateLwob(const char *name, std::vector<uint8_t> &bytes);
