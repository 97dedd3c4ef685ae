#pragma once

#include <cstdint>
#include <iosfwd>

#include "base/lists.h"
#include "base/strings.h"

// Animation channels. An envelope holds keys on integer frames and, evaluated at a fractional
// frame, writes one float per channel into the animated item (the nine placement floats of an
// object, a dissolve level, ...). Frame clocks own envelopes, turn scene seconds into frames and
// re-evaluate their envelopes only when the frame changes.

// Anything a frame clock can drive.
class timefunc_c : public dl_item_c<timefunc_c> {
public:
  virtual ~timefunc_c() = default;
  // Writes the function's outputs for the frame.
  virtual void evaluate(float frame) = 0;
};

// The span types of LightWave 6 and later, in the numbers of its scene files: the shape of the
// segment that ends at a key.
enum span_shape_t : uint8_t {
  SPAN_TCB = 0,     // Kochanek-Bartels: tension, continuity, bias
  SPAN_HERMITE = 1, // tangents: params[0] arriving, params[1] leaving
  SPAN_BEZIER = 2,  // 1-D Bezier, the same tangents as Hermite
  SPAN_LINEAR = 3,  // a straight line
  SPAN_STEPPED = 4, // the previous key's value up to the key
  SPAN_BEZIER2 = 5, // 2-D Bezier: handles (frames, value) arriving in params[0], params[1] and
                    // leaving in params[2], params[3], relative to the key
};

// The pre and post behaviours of LightWave 6 and later, in the numbers of its scene files: what
// an envelope does before its first key and after its last one.
enum end_behaviour_t : uint8_t {
  BEHAVIOUR_RESET = 0,         // 0
  BEHAVIOUR_CONSTANT = 1,      // the end key's value
  BEHAVIOUR_REPEAT = 2,        // the keys again, as often as needed
  BEHAVIOUR_OSCILLATE = 3,     // the keys back and forth
  BEHAVIOUR_OFFSET_REPEAT = 4, // repeated, shifted by the difference of the end keys' values
  BEHAVIOUR_LINEAR = 5,        // on along the slope of the curve at the end key
};

// One key of an envelope: a frame, a row of channel values, the Kochanek-Bartels parameters of
// the spline through it and, for LightWave 6 envelopes, the shape of the segment ending at it.
struct key_c {
  double frame = 0;        // whole frames, except for LightWave 6 keys between frames
  float *values = nullptr; // this key's row in the envelope's value storage
  float tension = 0.0f;
  float continuity = 0.0f;
  float bias = 0.0f;
  int32_t linear = 0;       // bit 0: the segment ending at this key is a straight line
  float ease_to = 0.0f;     // 0..1: how slowly the segment ending at this key arrives
  float ease_from = 0.0f;   // 0..1: how slowly the segment starting at this key leaves
  uint8_t shape = SPAN_TCB; // LightWave 6 envelopes only
  float params[4] = {};     // LightWave 6 envelopes only, see span_shape_t
};

// The fraction t (0..1) of a segment, eased: the part ease_from at its start and the part
// ease_to at its end are crossed at a speed rising from 0 (and falling to 0) at a constant
// rate, the middle at a constant speed; eases that add up to more than 1 are scaled to 1.
// Without eases t is unchanged.
float EaseFraction(float t, float ease_from, float ease_to);

class envelope_c : public timefunc_c {
public:
  // End behaviours past the last key; with none of them the envelope stops at its last key.
  // END_LOOP repeats the keys from the first to the last as a closed loop (3D Studio's looping
  // tracks): the spline's tangents at the end keys are taken across the joint. With SPANS the
  // envelope is evaluated as LightWave 6 and later evaluate theirs instead: each key's span shape
  // and the pre and post behaviours (SetBehaviours), on frames that increase.
  enum : uint8_t { END_RESET = 1, END_REPEAT = 2, SPANS = 4, END_LOOP = 8 };

  // Key count at least 1; every key starts zeroed with its values row assigned. Writes channel
  // count floats from output on. "Out of memory!" (module "K7R") when the storage cannot be had.
  envelope_c(int32_t key_count, float *output, int32_t channel_count);
  envelope_c(const envelope_c &) = delete;
  envelope_c &operator=(const envelope_c &) = delete;
  ~envelope_c() override;

  void evaluate(float frame) override;

  // Copies the first key's values to the output, as a freshly filled envelope starts.
  void ApplyFirstKey();

  key_c &Key(int32_t index) { return keys[index]; }
  const key_c &Key(int32_t index) const { return keys[index]; }
  int32_t KeyCount() const { return key_count; }
  int32_t ChannelCount() const { return channel_count; }
  uint8_t GetFlags() const { return flags; }
  void SetFlags(uint8_t new_flags) { flags = new_flags; }
  // Makes the envelope a LightWave 6 one (SPANS) with these end_behaviour_t numbers; another
  // number is taken as constant.
  void SetBehaviours(uint8_t pre, uint8_t post);
  uint8_t PreBehaviour() const { return pre_behaviour; }
  uint8_t PostBehaviour() const { return post_behaviour; }
  float *GetOutput() const { return output; }
  void SetOutput(float *new_output) { output = new_output; }

private:
  void Write(const float *source);
  // The LightWave 6 evaluation (SPANS) of one channel.
  float SpanValue(double x, int32_t channel) const;
  float SegmentValue(int32_t index, double x, int32_t channel) const;
  float Leaving(int32_t index, int32_t channel) const;
  float Arriving(int32_t index, int32_t channel) const;

  uint8_t flags = 0;
  uint8_t pre_behaviour = BEHAVIOUR_CONSTANT;
  uint8_t post_behaviour = BEHAVIOUR_CONSTANT;
  float *values = nullptr;
  key_c *keys = nullptr;
  int32_t key_count;
  float *output;
  int32_t channel_count;
};

// Turns scene time into frames over [first frame, last frame] and drives its time functions.
class frame_clock_c : public dl_item_c<frame_clock_c> {
public:
  // At either end: jump to the opposite end and stop (bit 0), or jump there and go on (bit 1).
  enum : int32_t { END_JUMP = 1, END_REPEAT = 2 };

  explicit frame_clock_c(const char *clock_name) : name(clock_name) {}
  frame_clock_c(const frame_clock_c &) = delete;
  frame_clock_c &operator=(const frame_clock_c &) = delete;

  const char *GetName() const { return name; }
  // "CLOCK \"name\"", the frames, the rate and the number of time functions.
  void Dump(std::ostream &out) const;

  // current frame = seconds * rate, then the end behaviour; false once the clock has reached an
  // end and stopped or jumped.
  bool SetTime(float seconds);
  // current frame += seconds * rate, then the end behaviour. A current frame set otherwise since
  // the last call (an end behaviour, SetTime, a loader) is where the sum goes on from.
  bool AdvanceTime(double seconds);
  // Applies the end behaviour, then evaluates every time function in insertion order unless the
  // current frame is the one they were last evaluated at. Returns the end behaviour's result.
  bool Evaluate();
  // Applies the end behaviour to the current frame; true while running.
  bool Update();

  // Takes ownership of the time function and drives it after those already added.
  void AddFunction(timefunc_c *function) { functions.Append(function); }
  // Hands a time function back to the caller, who owns it from then on.
  void RemoveFunction(timefunc_c *function) { functions.Remove(function); }
  const dl_node_c<timefunc_c> &Functions() const { return functions; }

  void SetRepeat(bool repeat) {
    flags = repeat ? (flags | END_REPEAT) : (flags & ~int32_t(END_REPEAT));
  }

  int32_t first_frame = 0;
  int32_t last_frame = 0;
  float evaluated_frame = -1.0f;
  float current_frame = 0.0f;
  float rate = 30.0f; // frames per second of scene time
  int32_t flags = END_REPEAT;

private:
  // current_frame as AdvanceTime sums it, in double, so that the steps of a fixed clock add up
  // to whole frames where they should (in float, 25 steps of 1/25 s make 29.999998 frames).
  double summed_frame = 0.0;
  string_c name;
  dl_node_c<timefunc_c> functions;
};
