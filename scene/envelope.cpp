#include "scene/envelope.h"

#include <algorithm>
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

void envelope_c::SetBehaviours(uint8_t pre, uint8_t post) {
  flags = SPANS;
  pre_behaviour = pre <= BEHAVIOUR_LINEAR ? pre : uint8_t(BEHAVIOUR_CONSTANT);
  post_behaviour = post <= BEHAVIOUR_LINEAR ? post : uint8_t(BEHAVIOUR_CONSTANT);
}

void envelope_c::evaluate(float x) {
  if (key_count == 1) {
    Write(keys[0].values);
    return;
  }
  if (flags & SPANS) {
    for (int32_t channel = 0; channel < channel_count; channel++)
      output[channel] = SpanValue(x, channel);
    return;
  }
  const key_c &last = keys[key_count - 1];
  const float end = float(last.frame);
  const double period = last.frame - keys[0].frame;
  const bool loops = (flags & END_LOOP) && period > 0.0;
  if (x > end) {
    if (loops) {
      x = float(keys[0].frame + std::fmod(double(x) - keys[0].frame, period));
    } else if ((flags & END_REPEAT) && end > 0.0f) {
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
  const float delta = float(key1.frame - key0.frame);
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

  // The neighbours of the segment's keys; a loop's come from its other end, a period away.
  const bool first_segment = i == 0;
  const bool last_segment = key1.frame == last.frame;
  const key_c *prev = first_segment ? (loops ? &keys[key_count - 2] : nullptr) : &keys[i - 1];
  const key_c *next = last_segment ? (loops ? &keys[1] : nullptr) : &keys[i + 2];
  float adj0 = 0.0f, adj1 = 0.0f;
  if (prev)
    adj0 = delta / float(key1.frame - (first_segment ? prev->frame - period : prev->frame));
  if (next)
    adj1 = delta / float((last_segment ? next->frame + period : next->frame) - key0.frame);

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

// LightWave 6 envelopes. Each key's shape says how the segment ending at it runs; the tangents
// of the Hermite-based shapes at a key follow that key's own shape, so a key joins segments of
// different shapes smoothly where its shape allows it.

namespace {

float Hermite(float t, float p0, float p1, float leaving, float arriving) {
  const float t2 = t * t, t3 = t2 * t;
  const float h2 = 3.0f * t2 - 2.0f * t3;
  return (1.0f - h2) * p0 + h2 * p1 + (t3 - 2.0f * t2 + t) * leaving + (t3 - t2) * arriving;
}

float CubicBezier(float t, float p0, float p1, float p2, float p3) {
  const float u = 1.0f - t;
  return u * u * u * p0 + 3.0f * u * u * t * p1 + 3.0f * u * t * t * p2 + t * t * t * p3;
}

// The slope of a 2-D Bezier handle of width dx and height dy across a segment of the span: a
// vertical handle counts as very steep rather than dividing by zero.
float HandleTangent(float dx, float dy, double span) {
  const float steep = 1e5f;
  const float slope = std::fabs(dx) > 1e-5f ? dy / dx : dy * steep;
  return slope * float(span);
}

} // namespace

float envelope_c::Leaving(int32_t index, int32_t channel) const {
  const key_c &key0 = keys[index];
  const key_c &key1 = keys[index + 1];
  const key_c *prev = index > 0 ? &keys[index - 1] : nullptr;
  const double span = key1.frame - key0.frame;
  const float adjust = prev ? float(span / (key1.frame - prev->frame)) : 1.0f;
  const float p0 = key0.values[channel];
  const float d = key1.values[channel] - p0;
  const float before = prev ? p0 - prev->values[channel] : 0.0f;
  switch (key0.shape) {
  case SPAN_LINEAR:
    return prev ? adjust * (before + d) : d;
  case SPAN_HERMITE:
  case SPAN_BEZIER:
    return key0.params[1] * adjust;
  case SPAN_BEZIER2:
    return HandleTangent(key0.params[2], key0.params[3], span);
  case SPAN_STEPPED:
    return 0.0f;
  default: {
    const float a = (1.0f - key0.tension) * (1.0f + key0.continuity) * (1.0f + key0.bias);
    const float b = (1.0f - key0.tension) * (1.0f - key0.continuity) * (1.0f - key0.bias);
    return prev ? adjust * (a * before + b * d) : b * d;
  }
  }
}

float envelope_c::Arriving(int32_t index, int32_t channel) const {
  const key_c &key0 = keys[index - 1];
  const key_c &key1 = keys[index];
  const key_c *next = index < key_count - 1 ? &keys[index + 1] : nullptr;
  const double span = key1.frame - key0.frame;
  const float adjust = next ? float(span / (next->frame - key0.frame)) : 1.0f;
  const float p1 = key1.values[channel];
  const float d = p1 - key0.values[channel];
  const float after = next ? next->values[channel] - p1 : 0.0f;
  switch (key1.shape) {
  case SPAN_LINEAR:
    return next ? adjust * (after + d) : d;
  case SPAN_HERMITE:
  case SPAN_BEZIER:
    return key1.params[0] * adjust;
  case SPAN_BEZIER2:
    return HandleTangent(key1.params[0], key1.params[1], span);
  case SPAN_STEPPED:
    return 0.0f;
  default: {
    const float a = (1.0f - key1.tension) * (1.0f - key1.continuity) * (1.0f + key1.bias);
    const float b = (1.0f - key1.tension) * (1.0f + key1.continuity) * (1.0f - key1.bias);
    return next ? adjust * (b * after + a * d) : a * d;
  }
  }
}

float envelope_c::SegmentValue(int32_t index, double x, int32_t channel) const {
  const key_c &key0 = keys[index];
  const key_c &key1 = keys[index + 1];
  const float p0 = key0.values[channel];
  const float p1 = key1.values[channel];
  if (x >= key1.frame)
    return p1;
  const double span = key1.frame - key0.frame;
  const float t = float((x - key0.frame) / span);
  switch (key1.shape) {
  case SPAN_STEPPED:
    return p0;
  case SPAN_LINEAR:
    return p0 + t * (p1 - p0);
  case SPAN_BEZIER2: {
    // The handles give the curve in (frame, value); the frame is found along the curve by
    // halving, as the handles of a sound key keep frames rising along it.
    const double x0 = key0.frame, x3 = key1.frame;
    const bool shaped = key0.shape == SPAN_BEZIER2;
    const double x1 = shaped ? x0 + key0.params[2] : x0 + span / 3.0;
    const float y1 = shaped ? p0 + key0.params[3] : p0 + Leaving(index, channel) / 3.0f;
    const double x2 = x3 + key1.params[0];
    const float y2 = p1 + key1.params[1];
    float low = 0.0f, high = 1.0f;
    for (int step = 0; step < 32; step++) {
      const float middle = 0.5f * (low + high);
      const double u = middle, v = 1.0 - u;
      const double at =
          v * v * v * x0 + 3.0 * v * v * u * x1 + 3.0 * v * u * u * x2 + u * u * u * x3;
      if (at < x)
        low = middle;
      else
        high = middle;
    }
    return CubicBezier(0.5f * (low + high), p0, y1, y2, p1);
  }
  default:
    return Hermite(t, p0, p1, Leaving(index, channel), Arriving(index + 1, channel));
  }
}

float envelope_c::SpanValue(double x, int32_t channel) const {
  const key_c &first = keys[0];
  const key_c &last = keys[key_count - 1];
  const float first_value = first.values[channel];
  const float last_value = last.values[channel];
  float offset = 0.0f;
  if (x < first.frame || x > last.frame) {
    const bool before = x < first.frame;
    const double range = last.frame - first.frame;
    switch (before ? pre_behaviour : post_behaviour) {
    case BEHAVIOUR_RESET:
      return 0.0f;
    case BEHAVIOUR_LINEAR:
      if (before)
        return first_value + float(double(Leaving(0, channel)) / (keys[1].frame - first.frame) *
                                   (x - first.frame));
      return last_value + float(double(Arriving(key_count - 1, channel)) /
                                (last.frame - keys[key_count - 2].frame) * (x - last.frame));
    case BEHAVIOUR_REPEAT:
    case BEHAVIOUR_OSCILLATE:
    case BEHAVIOUR_OFFSET_REPEAT: {
      if (!(range > 0.0))
        return before ? first_value : last_value;
      // The number of whole ranges from the first key (negative before it), then the frame
      // inside the range, kept there against rounding.
      const double cycles = std::floor((x - first.frame) / range);
      x = std::clamp(x - cycles * range, first.frame, last.frame);
      const uint8_t behaviour = before ? pre_behaviour : post_behaviour;
      if (behaviour == BEHAVIOUR_OSCILLATE && std::fmod(cycles, 2.0) != 0.0)
        x = first.frame + last.frame - x;
      if (behaviour == BEHAVIOUR_OFFSET_REPEAT)
        offset = float(cycles) * (last_value - first_value);
      break;
    }
    default:
      return before ? first_value : last_value;
    }
  }
  // The segment is the first one whose end key is at or past x; the search never passes the
  // last segment (a frame that is not a number ends there).
  int32_t index = 0;
  while (index < key_count - 2 && keys[index + 1].frame < x)
    index++;
  return offset + SegmentValue(index, x, channel);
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
