// The flare record and its picture: a glow that turns through the hues from white at the
// centre to black at its rim, a thin ring, and streaks (two regular stars and random ones).

#include "render/flare.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/error.h"
#include "image/image.h"

namespace {

const char *module = "IMAGE";
const double TWO_PI = 6.283185307179586;

// Moves the run's random state on; only its low 16 bits take part.
uint32_t NextRandom(uint32_t &random_state) {
  random_state = (random_state * 22695477u + 1u) & 0xFFFFu;
  return random_state;
}

// A colour channel value in 0..255 from a computed amount: truncated, clamped, and 0 for an
// amount that is not a number (a record may hold any bit pattern).
uint8_t ToByte(double value) {
  if (!(value > 0.0))
    return 0;
  return value >= 255.0 ? 255 : uint8_t(value);
}

// Adds the truncated amount to a channel, saturating at 255.
void AddToByte(uint8_t &channel, double amount) {
  if (std::isnan(amount))
    return;
  channel = ToByte(double(channel) + std::trunc(amount));
}

struct rgb_c {
  double red, green, blue;
};

// The channels of a packed 0x00RRGGBB colour, each in 0..255.
rgb_c Unpack(uint32_t color) {
  return {double((color >> 16) & 0xFF), double((color >> 8) & 0xFF), double(color & 0xFF)};
}

// Hue in degrees (0 to 360; -1 when undefined, for grey) of a colour with channels in 0..1, by
// the hexcone model.
double Hue(const rgb_c &c) {
  double max = std::fmax(c.red, std::fmax(c.green, c.blue));
  double min = std::fmin(c.red, std::fmin(c.green, c.blue));
  double delta = max - min;
  if (max == 0.0 || delta == 0.0)
    return -1.0;
  double hue;
  if (c.red == max)
    hue = (c.green - c.blue) / delta;
  else if (c.green == max)
    hue = 2.0 + (c.blue - c.red) / delta;
  else
    hue = 4.0 + (c.red - c.green) / delta;
  hue *= 60.0;
  return hue < 0.0 ? hue + 360.0 : hue;
}

// The hexcone model from hue (degrees; taken round the circle), saturation and value to red,
// green and blue in 0..1. A hue that is infinite or not a number (what a negative or NaN glow
// fall-off gives past the rim) lies in no sector and gives black.
rgb_c FromHsv(double hue, double saturation, double value) {
  if (saturation == 0.0)
    return {value, value, value};
  if (!std::isfinite(hue))
    return {0.0, 0.0, 0.0};
  hue = std::fmod(hue, 360.0);
  if (hue < 0.0)
    hue += 360.0;
  hue /= 60.0;
  double sector = std::floor(hue);
  double f = hue - sector;
  double p = value * (1.0 - saturation);
  double q = value * (1.0 - saturation * f);
  double t = value * (1.0 - saturation * (1.0 - f));
  switch (int(sector)) {
  case 0:
    return {value, t, p};
  case 1:
    return {q, value, p};
  case 2:
    return {p, value, t};
  case 3:
    return {p, q, value};
  case 4:
    return {t, p, value};
  default:
    return {value, p, q};
  }
}

// A 32-bit picture (bytes blue, green, red, 0) without pad. Coordinates are centred: x runs
// from -W/2 to W/2 - 1 along a row.
class flare_picture_c {
public:
  explicit flare_picture_c(image_c &image)
      : width(image.width), height(image.height), pixels(image.pixels),
        half_edge(std::min(width / 2, height / 2) - 1) {}

  void Clear() { std::memset(pixels, 0, size_t(width) * size_t(height) * 4); }
  void Glow(const flare_params_c &params);
  void Ring(const flare_params_c &params);
  // A streak from the centre in the direction of the angle (counter-clockwise, y up).
  void Streak(double angle, float streak_width, float length, const rgb_c &color);

private:
  uint8_t *Pixel(int32_t row, int32_t column) {
    return pixels + (size_t(row) * size_t(width) + size_t(column)) * 4;
  }
  static float Radius(int32_t x, int32_t y) { return std::sqrt(float(x * x + y * y)); }

  int32_t width, height;
  uint8_t *pixels;
  int32_t half_edge; // min(W/2, H/2) - 1: the scale of the ring and the streaks
};

void flare_picture_c::Glow(const flare_params_c &params) {
  const double kScale = 1.0 / 255.0;
  rgb_c flare = Unpack(params.color), edge = Unpack(params.glow_color);
  double flare_hue = Hue({flare.red * kScale, flare.green * kScale, flare.blue * kScale});
  double edge_hue = Hue({edge.red * kScale, edge.green * kScale, edge.blue * kScale});
  double hue_change = flare_hue - edge_hue;
  float t = 1.0f / (params.glow_size * params.scale *
                    std::sqrt(float(height * height / 4 + width * width / 4)));
  for (int32_t row = 0; row < height; row++) {
    int32_t y = row - height / 2;
    for (int32_t column = 0; column < width; column++) {
      int32_t x = column - width / 2;
      // Past the glow's rim the base would turn negative; the glow has ended there.
      double base = std::fmax(1.0 - double(t * Radius(x, y)), 0.0);
      double v = std::pow(base, double(params.glow_falloff));
      rgb_c c = FromHsv(edge_hue + v * hue_change, 1.0 - v, v);
      uint8_t *p = Pixel(row, column);
      p[0] = ToByte(c.blue * 255.0);
      p[1] = ToByte(c.green * 255.0);
      p[2] = ToByte(c.red * 255.0);
      p[3] = 0;
    }
  }
}

void flare_picture_c::Ring(const flare_params_c &params) {
  rgb_c ring = Unpack(params.ring_color);
  float radius = params.ring_size * params.scale * float(half_edge);
  float k = 2.0f / (params.ring_width * float(half_edge));
  for (int32_t row = 0; row < height; row++) {
    int32_t y = row - height / 2;
    for (int32_t column = 0; column < width; column++) {
      int32_t x = column - width / 2;
      float a = 1.0f - std::fabs(Radius(x, y) - radius) * k;
      if (!(a > 0.0f))
        continue;
      uint8_t *p = Pixel(row, column);
      AddToByte(p[0], a * ring.blue);
      AddToByte(p[1], a * ring.green);
      AddToByte(p[2], a * ring.red);
      p[3] = 0;
    }
  }
}

void flare_picture_c::Streak(double angle, float streak_width, float length, const rgb_c &color) {
  float h = 1.0f / (length * float(half_edge));
  float o = 2.0f / (streak_width * float(half_edge));
  float c = float(std::cos(angle)), s = float(std::sin(angle));
  // Only pixels within the streak's length of the centre and its half width of its line can be
  // reached: the loops keep to them, with two pixels to spare beyond any rounding. Every pixel
  // still goes through the tests below, so the picture is the one a walk over all of it gives.
  // A length or width that is no positive number leaves every pixel to the tests.
  const float length_reach = 1.0f / h, half_band = 1.0f / o;
  const int32_t reach = length_reach > 0.0f && length_reach < float(width + height)
                            ? int32_t(length_reach) + 2
                            : width + height + 2;
  // The first row in memory is the top one: y runs from H/2 - 1 down to -H/2.
  const int32_t first_row = std::max(0, height / 2 - 1 - reach);
  const int32_t last_row = std::min(height - 1, height / 2 - 1 + reach);
  for (int32_t row = first_row; row <= last_row; row++) {
    int32_t y = height / 2 - 1 - row;
    float from = float(-reach), to = float(reach);
    // Away from the horizontal, the band crosses the row in a short run.
    if (std::fabs(s) >= 0.01f && half_band >= 0.0f) {
      const float a = (c * float(y) - half_band) / s, b = (c * float(y) + half_band) / s;
      from = std::max(from, std::min(a, b) - 2.0f);
      to = std::min(to, std::max(a, b) + 2.0f);
    }
    const int32_t first_column = std::max(0, int32_t(std::floor(from)) + width / 2);
    const int32_t last_column = std::min(width - 1, int32_t(std::ceil(to)) + width / 2);
    for (int32_t column = first_column; column <= last_column; column++) {
      int32_t x = column - width / 2;
      float r = 1.0f - Radius(x, y) * h;
      if (!(r > 0.0f) || !(c * float(x) + s * float(y) >= 0.0f))
        continue;
      float l = 1.0f - std::fabs(c * float(y) - s * float(x)) * o;
      if (!(l > 0.0f))
        continue;
      uint8_t *p = Pixel(row, column);
      AddToByte(p[0], r * l * color.blue);
      AddToByte(p[1], r * l * color.green);
      AddToByte(p[2], r * l * color.red);
      p[3] = 0;
    }
  }
}

// The flare colour scaled by a streak set's intensity, each channel truncated.
rgb_c StreakColor(uint32_t color, float intensity) {
  rgb_c c = Unpack(color);
  return {std::trunc(c.red * intensity), std::trunc(c.green * intensity),
          std::trunc(c.blue * intensity)};
}

void Draw(image_c &image, const flare_params_c &params, uint32_t &random_state) {
  if (image.width <= 0 || image.height <= 0)
    return;
  flare_picture_c picture(image);
  if (params.scale == 0.0f) {
    picture.Clear();
    return;
  }
  if ((params.color != 0 || params.glow_color != 0) && params.glow_size != 0.0f)
    picture.Glow(params);
  else
    picture.Clear();
  if (params.ring_color != 0 && params.ring_size != 0.0f && params.ring_width != 0.0f)
    picture.Ring(params);
  if (params.color == 0)
    return;
  if (params.star_count != 0 && params.star_length != 0.0f && params.star_width != 0.0f &&
      params.star_intensity != 0.0f) {
    rgb_c color = StreakColor(params.color, params.star_intensity);
    for (int32_t i = 0; i < params.star_count; i++)
      picture.Streak(params.star_angle + i * TWO_PI / params.star_count, params.star_width,
                     params.star_length * params.scale, color);
  }
  if (params.second_star_count != 0 && params.second_star_length != 0.0f &&
      params.second_star_width != 0.0f && params.second_star_intensity != 0.0f) {
    rgb_c color = StreakColor(params.color, params.second_star_intensity);
    double first = params.star_angle + TWO_PI / 2.0 / params.second_star_count;
    for (int32_t i = 0; i < params.second_star_count; i++)
      picture.Streak(first + i * TWO_PI / params.second_star_count, params.second_star_width,
                     params.second_star_length * params.scale, color);
  }
  if (params.streak_count != 0 && params.streak_length != 0.0f && params.streak_width != 0.0f &&
      params.streak_intensity != 0.0f) {
    rgb_c color = StreakColor(params.color, params.streak_intensity);
    for (int32_t i = 0; i < params.streak_count; i++)
      picture.Streak(TWO_PI * NextRandom(random_state) / 65536.0, params.streak_width,
                     params.streak_length * params.scale, color);
  }
}

} // namespace

void DrawFlare(image_c &image, const flare_params_c &params, uint32_t &random_state) {
  if (image.pad != 0)
    FatalError(module, nullptr, "Modulo must be 0!");
  if (image.depth == 32) {
    Draw(image, params, random_state);
    return;
  }
  image_c picture;
  picture.Create(image.width, image.height, 32, 0);
  Draw(picture, params, random_state);
  picture.Convert(image.depth);
  image.Swap(picture);
}
