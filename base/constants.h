#pragma once

// Conversions that every file format shares, each written once so that all loaders round alike.

// Angles in files are degrees: converted in double precision, then rounded once to float.
inline float DegreesToRadians(double degrees) {
  return float(degrees * 3.141592653589793 * 0.005555555555555555);
}

// The same conversion as a single-precision factor, for values read through a scaled envelope.
const float degree_scale = 0.017453292f;

// Colour bytes 0..255 to intensities 0..1.
const float color_scale = 1.0f / 255.0f;
