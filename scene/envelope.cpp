#include "scene/envelope.h"

#include <cmath>
#include <cstddef>
#include <new>
#include <ostream>

#include "base/error.h"

namespace {

// Item of the envelope's errors: whatever the current error context is working on (the loader's
// file), if anything.
const char *CurrentItem() {
  const error_c *context = error_c::CurrentOomContext();
  return context ? context->Item() : nullptr;
}

} // namespace

float EaseFraction(float t, float ease_from, float ease_to) {
  float a = ease_from, b = ease_to;
  if (!(a > 0.0f))
    a = 0.0f;
  if (!(b > 0.0f))
    b = 0.0f;
  const float sum = a + b;
  // Outside the segment (before the first key) the spline goes on uneased.
  if (sum == 0.0f || !(t > 0.0f && t < 1.0f))
    return t;
  if (sum > 1.0f) {
    a /= sum;
    b /= sum;
  }
  // The speed is k at the middle, so that the whole segment is crossed in time 1.
  const float k = 1.0f / (2.0f - a - b);
  if (t < a)
    return k / a * t * t;
  if (b == 0.0f || t < 1.0f - b)
    return k * (2.0f * t - a);
  const float u = 1.0f - t;
  return 1.0f - k / b * u * u;
}

envelope_c::envelope_c(int32_t keys_wanted, float *output_start, int32_t channels)
    : key_count(keys_wanted), output(output_start), channel_count(channels) {
  if (key_count < 1)
    FatalError("K7R", CurrentItem(), "Invalid number of keyframes!");
  // A storage size that does not fit the address space cannot be allocated either.
  const int64_t value_count = int64_t(key_count) * channel_count;
  if (channel_count < 0 || value_count > int64_t(PTRDIFF_MAX / sizeof(float)))
    FatalError("K7R", CurrentItem(), "Out of memory!");
  values = new (std::nothrow) float[size_t(value_count)]();
  keys = new (std::nothrow) key_c[size_t(key_count)];
  if (!values || !keys) {
    delete[] values;
    delete[] keys;
    FatalError("K7R", CurrentItem(), "Out of memory!");
  }
  for (int32_t i = 0; i < key_count; i++)
    keys[i].values = values + int64_t(i) * channel_count;
}

envelope_c::~envelope_c() {
  delete[] keys;
  delete[] values;
}

void envelope_c::Write(const float *source) {
  for (int32_t channel = 0; channel < channel_count; channel++)
    output[channel] = source[channel];
}

void envelope_c::ApplyFirstKey() { Write(keys[0].values); }

void envelope_c::evaluate(float x) {
  if (key_count == 1) {
    Write(keys[0].values);
    return;
  }
  const key_c &last = keys[key_count - 1];
  const float end = float(last.frame);
  if (x > end) {
    if ((flags & END_REPEAT) && end > 0.0f) {
      x = std::fmod(x, end);
    } else if (flags & END_REPEAT) {
      // The remainder by a frame of 0 or less means nothing: hold the last key.
      Write(last.values);
      return;
    } else if (flags & END_RESET) {
      for (int32_t channel = 0; channel < channel_count; channel++)
        output[channel] = 0.0f;
      return;
    } else {
      Write(last.values);
      return;
    }
  }

  // The segment is the first one whose end key is at or past x; before the first key the first
  // segment is extended backwards. The search never passes the last segment.
  int32_t i = 0;
  while (i < key_count - 2 && float(keys[i + 1].frame) < x)
    i++;
  const key_c &key0 = keys[i];
  const key_c &key1 = keys[i + 1];
  const float delta = float(int64_t(key1.frame) - key0.frame);
  const float t = EaseFraction((x - float(key0.frame)) / delta, key0.ease_from, key1.ease_to);

  if (key1.linear & 1) {
    for (int32_t channel = 0; channel < channel_count; channel++) {
      const float p0 = key0.values[channel];
      output[channel] = p0 + t * (key1.values[channel] - p0);
    }
    return;
  }

  // Kochanek-Bartels segment: Hermite basis with tangents shaped by tension, continuity and
  // bias, each end tangent scaled by the frame spacing of its neighbours.
  const float t2 = t * t, t3 = t2 * t;
  const float h2 = 3.0f * t2 - 2.0f * t3;
  const float h1 = 1.0f - h2;
  const float h3 = t3 - 2.0f * t2 + t;
  const float h4 = t3 - t2;

  const float a0 = (1.0f - key0.tension) * (1.0f + key0.continuity) * (1.0f + key0.bias);
  const float b0 = (1.0f - key0.tension) * (1.0f - key0.continuity) * (1.0f - key0.bias);
  const float a1 = (1.0f - key1.tension) * (1.0f - key1.continuity) * (1.0f + key1.bias);
  const float b1 = (1.0f - key1.tension) * (1.0f + key1.continuity) * (1.0f - key1.bias);

  const bool first_segment = i == 0;
  const bool last_segment = key1.frame == last.frame;
  const key_c *prev = first_segment ? nullptr : &keys[i - 1];
  const key_c *next = last_segment ? nullptr : &keys[i + 2];
  const float adj0 = prev ? delta / float(int64_t(key1.frame) - prev->frame) : 0.0f;
  const float adj1 = next ? delta / float(int64_t(next->frame) - key0.frame) : 0.0f;

  for (int32_t channel = 0; channel < channel_count; channel++) {
    const float p0 = key0.values[channel];
    const float p1 = key1.values[channel];
    const float d = p1 - p0;
    const float dd0 =
        prev ? adj0 * (a0 * (p0 - prev->values[channel]) + b0 * d) : 0.5f * (a0 + b0) * d;
    const float ds1 =
        next ? adj1 * (b1 * (next->values[channel] - p1) + a1 * d) : 0.5f * (a1 + b1) * d;
    output[channel] = h1 * p0 + h2 * p1 + h3 * dd0 + h4 * ds1;
  }
}

bool frame_clock_c::Update() {
  const float first = float(first_frame);
  const float last = float(last_frame);
  if (current_frame > last) {
    if (flags & END_REPEAT) {
      current_frame = first;
      return true;
    }
    current_frame = (flags & END_JUMP) ? first : last;
    return false;
  }
  if (current_frame < first) {
    if (flags & END_REPEAT) {
      current_frame = last;
      return true;
    }
    current_frame = (flags & END_JUMP) ? last : first;
    return false;
  }
  return true;
}

bool frame_clock_c::SetTime(float seconds) {
  current_frame = seconds * rate;
  return Update();
}

bool frame_clock_c::AdvanceTime(double seconds) {
  if (float(summed_frame) != current_frame)
    summed_frame = current_frame;
  summed_frame += seconds * double(rate);
  current_frame = float(summed_frame);
  return Update();
}

bool frame_clock_c::Evaluate() {
  const bool running = Update();
  if (current_frame != evaluated_frame) {
    for (timefunc_c *function = functions.Head(); function; function = function->Next())
      function->evaluate(current_frame);
    evaluated_frame = current_frame;
  }
  return running;
}

void frame_clock_c::Dump(std::ostream &out) const {
  out << "CLOCK \"" << GetName() << "\"\nFrames: " << first_frame << " to " << last_frame
      << "\nRate: " << rate << " frames a second\nTracks: " << functions.Count() << '\n';
}
