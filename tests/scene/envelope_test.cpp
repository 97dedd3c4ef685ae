#include "scene/envelope.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

#include "base/error.h"
#include "tests/support/fatal_error.h"

namespace {

// Fills an envelope of one channel with keys at the given frames and values.
void FillKeys(envelope_c &envelope, std::initializer_list<std::pair<int32_t, float>> keys) {
  int32_t i = 0;
  for (const auto &key : keys) {
    envelope.Key(i).frame = key.first;
    envelope.Key(i).values[0] = key.second;
    i++;
  }
}

float EvaluateAt(envelope_c &envelope, float frame) {
  envelope.evaluate(frame);
  return *envelope.GetOutput();
}

TEST(Envelope, NewKeysAreZeroedAndOwnTheirValueRows) {
  float output[3];
  envelope_c envelope(4, output, 3);
  EXPECT_EQ(envelope.GetFlags(), 0);
  for (int32_t i = 0; i < 4; i++) {
    const key_c &key = envelope.Key(i);
    EXPECT_EQ(key.frame, 0);
    EXPECT_EQ(key.tension, 0.0f);
    EXPECT_EQ(key.continuity, 0.0f);
    EXPECT_EQ(key.bias, 0.0f);
    EXPECT_EQ(key.linear, 0);
    EXPECT_EQ(key.values, envelope.Key(0).values + 3 * i);
  }
}

TEST(Envelope, OneKeyAlwaysYieldsItsValues) {
  float output[2];
  envelope_c envelope(1, output, 2);
  envelope.Key(0).frame = 5;
  envelope.Key(0).values[0] = 7.0f;
  envelope.Key(0).values[1] = -1.0f;
  for (uint8_t flags : {0, 1, 2}) {
    envelope.SetFlags(flags);
    for (float frame : {-10.0f, 0.0f, 5.0f, 100.0f}) {
      output[0] = output[1] = 0.0f;
      envelope.evaluate(frame);
      EXPECT_EQ(output[0], 7.0f);
      EXPECT_EQ(output[1], -1.0f);
    }
  }
}

TEST(Envelope, DefaultKeysGiveTheStraightLine) {
  float output;
  envelope_c envelope(2, &output, 1);
  FillKeys(envelope, {{0, 0.0f}, {10, 10.0f}});
  EXPECT_FLOAT_EQ(EvaluateAt(envelope, 5.0f), 5.0f);
  EXPECT_FLOAT_EQ(EvaluateAt(envelope, 2.5f), 2.5f);
  EXPECT_FLOAT_EQ(EvaluateAt(envelope, 10.0f), 10.0f);
  // Before the first key the first segment is extended backwards.
  EXPECT_FLOAT_EQ(EvaluateAt(envelope, -5.0f), -5.0f);
}

TEST(Envelope, TensionOneFlattensBothTangents) {
  float output;
  envelope_c envelope(2, &output, 1);
  FillKeys(envelope, {{0, 0.0f}, {10, 10.0f}});
  envelope.Key(0).tension = envelope.Key(1).tension = 1.0f;
  EXPECT_FLOAT_EQ(EvaluateAt(envelope, 5.0f), 5.0f);
  EXPECT_FLOAT_EQ(EvaluateAt(envelope, 2.5f), 1.5625f);
}

TEST(Envelope, LinearKeyInterpolatesExactly) {
  float output;
  envelope_c envelope(2, &output, 1);
  FillKeys(envelope, {{0, 0.0f}, {10, 10.0f}});
  envelope.Key(0).tension = envelope.Key(1).tension = 1.0f; // ignored by a linear segment
  envelope.Key(1).linear = 1;
  EXPECT_EQ(EvaluateAt(envelope, 2.5f), 2.5f);
}

// Kochanek-Bartels spline through inner keys, worked out by hand for keys 0:0, 10:10, 20:0,
// 40:20 with mixed tension, continuity and bias.
TEST(Envelope, InnerKeysUseNeighbourTangentsScaledBySpacing) {
  float output;
  envelope_c envelope(4, &output, 1);
  FillKeys(envelope, {{0, 0.0f}, {10, 10.0f}, {20, 0.0f}, {40, 20.0f}});
  envelope.Key(1).tension = 0.5f;
  envelope.Key(1).continuity = -0.5f;
  envelope.Key(1).bias = 0.25f;
  envelope.Key(2).bias = -0.5f;

  auto reference = [](float p0, float p1, float dd0, float ds1, float t) {
    const float h2 = 3 * t * t - 2 * t * t * t;
    return (1 - h2) * p0 + h2 * p1 + (t * t * t - 2 * t * t + t) * dd0 + (t * t * t - t * t) * ds1;
  };
  // Segment 10..20: key1 (T .5, C -.5, B .25) has a neighbour before, key2 (B -.5) one after.
  {
    const float a0 = 0.5f * 0.5f * 1.25f, b0 = 0.5f * 1.5f * 0.75f;
    const float a1 = 0.5f, b1 = 1.5f;
    const float dd0 = (10.0f / 20.0f) * (a0 * (10 - 0) + b0 * (0 - 10));
    const float ds1 = (10.0f / 30.0f) * (b1 * (20 - 0) + a1 * (0 - 10));
    EXPECT_NEAR(EvaluateAt(envelope, 13.0f), reference(10, 0, dd0, ds1, 0.3f), 1e-5f);
  }
  // Segment 0..10: first key, tangent from its own segment; key1 has a neighbour after.
  {
    const float a1 = 0.5f * 1.5f * 1.25f, b1 = 0.5f * 0.5f * 0.75f;
    const float dd0 = 0.5f * 2.0f * 10.0f;
    const float ds1 = (10.0f / 20.0f) * (b1 * (0 - 10) + a1 * 10);
    EXPECT_NEAR(EvaluateAt(envelope, 4.0f), reference(0, 10, dd0, ds1, 0.4f), 1e-5f);
  }
  // Segment 20..40: last key, tangent from its own segment.
  {
    const float a0 = 0.5f, b0 = 1.5f;
    const float dd0 = (20.0f / 30.0f) * (a0 * (0 - 10) + b0 * 20);
    const float ds1 = 0.5f * 2.0f * 20.0f;
    EXPECT_NEAR(EvaluateAt(envelope, 35.0f), reference(0, 20, dd0, ds1, 0.75f), 1e-5f);
  }
  // On a key the curve passes through its value.
  EXPECT_NEAR(EvaluateAt(envelope, 20.0f), 0.0f, 1e-6f);
}

TEST(Envelope, EndBehaviours) {
  float output[2];
  envelope_c envelope(2, output, 2);
  envelope.Key(0).values[0] = 0.0f;
  envelope.Key(0).values[1] = 100.0f;
  envelope.Key(1).frame = 10;
  envelope.Key(1).values[0] = 10.0f;
  envelope.Key(1).values[1] = 0.0f;

  envelope.SetFlags(0); // stop
  envelope.evaluate(12.5f);
  EXPECT_EQ(output[0], 10.0f);
  EXPECT_EQ(output[1], 0.0f);

  envelope.SetFlags(envelope_c::END_RESET);
  output[0] = output[1] = 5.0f;
  envelope.evaluate(12.5f);
  EXPECT_EQ(output[0], 0.0f);
  EXPECT_EQ(output[1], 0.0f);

  envelope.SetFlags(envelope_c::END_REPEAT);
  envelope.evaluate(12.5f);
  const float repeated[2] = {output[0], output[1]};
  envelope.evaluate(2.5f);
  EXPECT_FLOAT_EQ(output[0], 2.5f);
  EXPECT_EQ(repeated[0], output[0]);
  EXPECT_EQ(repeated[1], output[1]);
}

TEST(Envelope, RepeatWithLastKeyAtOrBeforeZeroHoldsTheLastKey) {
  float output;
  for (int32_t last : {0, -4}) {
    envelope_c envelope(3, &output, 1);
    FillKeys(envelope, {{last - 20, 1.0f}, {last - 10, 2.0f}, {last, 3.0f}});
    envelope.SetFlags(envelope_c::END_REPEAT);
    EXPECT_EQ(EvaluateAt(envelope, 1.0f), 3.0f);
    EXPECT_EQ(EvaluateAt(envelope, 1e9f), 3.0f);
  }
}

TEST(Envelope, NaNFrameStaysInsideTheKeys) {
  // Under the address sanitizer a search past the last key would be caught.
  float output;
  envelope_c envelope(3, &output, 1);
  FillKeys(envelope, {{0, 1.0f}, {10, 2.0f}, {20, 3.0f}});
  envelope.SetFlags(envelope_c::END_REPEAT);
  envelope.evaluate(NAN);
  EXPECT_TRUE(std::isnan(output));
}

TEST(Envelope, KeysAtTheEndsOfTheFrameRangeSpanItWithoutOverflow) {
  // The frame spans of these keys do not fit a 32-bit integer (the sanitizer would catch an
  // overflowing difference); both segment kinds and the neighbour spacing of the spline use them.
  float output;
  envelope_c envelope(3, &output, 1);
  FillKeys(envelope, {{INT32_MIN, 0.0f}, {0, 1.0f}, {INT32_MAX, 2.0f}});
  EXPECT_NEAR(EvaluateAt(envelope, -1073741824.0f), 0.5f, 1e-6f);
  EXPECT_NEAR(EvaluateAt(envelope, 1073741824.0f), 1.5f, 1e-6f);
  envelope.Key(1).linear = envelope.Key(2).linear = 1;
  EXPECT_NEAR(EvaluateAt(envelope, -1073741824.0f), 0.5f, 1e-6f);
  EXPECT_NEAR(EvaluateAt(envelope, 1073741824.0f), 1.5f, 1e-6f);
}

TEST(Envelope, RejectsMissingKeysAndImpossibleSizes) {
  float output;
  const struct {
    int32_t keys, channels;
    const char *error;
  } cases[] = {
      {0, 1, "K7R|(none)|Invalid number of keyframes!"},
      {-3, 1, "K7R|(none)|Invalid number of keyframes!"},
      {2, -1, "K7R|(none)|Out of memory!"},
      // More values than the address space holds.
      {INT32_MAX, INT32_MAX, "K7R|(none)|Out of memory!"},
      // A size that can be asked for, but no machine has: the allocation itself fails.
      {INT32_MAX, 1 << 28, "K7R|(none)|Out of memory!"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(FatalErrorOf([&] { envelope_c envelope(c.keys, &output, c.channels); }), c.error)
        << c.keys << " keys, " << c.channels << " channels";

  // Inside a loader's error context the error names the loader's item.
  error_c context("K7R", "scene.lws", true);
  EXPECT_EQ(FatalErrorOf([&] { envelope_c envelope(0, &output, 1); }),
            "K7R|scene.lws|Invalid number of keyframes!");
  EXPECT_EQ(FatalErrorOf([&] { envelope_c envelope(INT32_MAX, &output, 1 << 28); }),
            "K7R|scene.lws|Out of memory!");
}

// LightWave 6 keys of one channel: frame, value, span shape and the shape's parameters.
struct span_key_c {
  double frame;
  float value;
  uint8_t shape;
  float params[4] = {};
  float tension = 0.0f;
};

void FillSpanKeys(envelope_c &envelope, const std::vector<span_key_c> &keys) {
  for (size_t i = 0; i < keys.size(); i++) {
    key_c &key = envelope.Key(int32_t(i));
    key.frame = keys[i].frame;
    key.values[0] = keys[i].value;
    key.shape = keys[i].shape;
    std::copy(std::begin(keys[i].params), std::end(keys[i].params), key.params);
    key.tension = keys[i].tension;
  }
}

// Every span shape between and on its keys; each value worked out by hand from the Hermite basis
// (h1 = 1 - h2, h2 = 3t^2 - 2t^3, h3 = t^3 - 2t^2 + t, h4 = t^3 - t^2) or the Bezier polynomials.
TEST(Envelope, SpanShapesOfLightWaveSix) {
  const uint8_t tcb = SPAN_TCB, hermite = SPAN_HERMITE, bezier = SPAN_BEZIER, linear = SPAN_LINEAR,
                stepped = SPAN_STEPPED, bezier2 = SPAN_BEZIER2;
  const struct {
    const char *name;
    std::vector<span_key_c> keys;
    float frame, value;
  } cases[] = {
      {"linear, between", {{0, 0, linear}, {10, 10, linear}, {20, 0, linear}}, 5, 5},
      {"linear, second segment", {{0, 0, linear}, {10, 10, linear}, {20, 0, linear}}, 17.5f, 2.5f},
      {"linear, on a key", {{0, 0, linear}, {10, 10, linear}, {20, 0, linear}}, 10, 10},
      {"stepped holds the earlier key", {{0, 0, stepped}, {10, 10, stepped}}, 9.5f, 0},
      {"stepped, on the key", {{0, 0, stepped}, {10, 10, stepped}}, 10, 10},
      // Leaving the first key: b * d = 10; arriving at the middle key from both sides:
      // 10 / 20 * (0 - 10 + 10) = 0. At t = 0.5: 5 + 0.125 * 10 = 6.25.
      {"TCB, first segment", {{0, 0, tcb}, {10, 10, tcb}, {20, 0, tcb}}, 5, 6.25f},
      // Leaving the middle key 0, arriving at the last a * d = -10: 5 - 0.125 * -10.
      {"TCB, last segment", {{0, 0, tcb}, {10, 10, tcb}, {20, 0, tcb}}, 15, 6.25f},
      // Tension 1 at the first key flattens its tangent: 0.5 * 10 + 0 - 0.125 * 0.
      {"TCB, tension", {{0, 0, tcb, {}, 1}, {10, 10, tcb}, {20, 0, tcb}}, 5, 5},
      // Leaving 20, arriving 0: at t = 0.5, 5 + 0.125 * 20; at t = 0.25, 0.15625 * 10 + 0.140625
      // * 20.
      {"Hermite, middle", {{0, 0, hermite, {0, 20}}, {10, 10, hermite, {0, 0}}}, 5, 7.5f},
      {"Hermite, quarter", {{0, 0, hermite, {0, 20}}, {10, 10, hermite, {0, 0}}}, 2.5f, 4.375f},
      // An arriving tangent of 6 scaled by the spacing 10 / 30 to 2: 5 - 0.125 * 2.
      {"Hermite, scaled by the next key",
       {{0, 0, hermite, {0, 0}}, {10, 10, hermite, {6, 0}}, {30, 10, hermite}},
       5,
       4.75f},
      {"1-D Bezier", {{0, 0, bezier, {0, 20}}, {10, 10, bezier, {0, 0}}}, 5, 7.5f},
      // Handles a third of the way along in frames make the frame run evenly: at frame 5, u =
      // 0.5 and the value is 0.375 * 5 + 0.375 * 10 + 0.125 * 10; at 2.5, u = 0.25.
      {"2-D Bezier, even",
       {{0, 0, bezier2, {0, 0, 10 / 3.0f, 5}}, {10, 10, bezier2, {-10 / 3.0f, 0}}},
       5,
       6.875f},
      {"2-D Bezier, even, quarter",
       {{0, 0, bezier2, {0, 0, 10 / 3.0f, 5}}, {10, 10, bezier2, {-10 / 3.0f, 0}}},
       2.5f,
       3.671875f},
      // Flat handles half way along: at u = 0.25 the frame is 2.96875 and the value 1.5625.
      {"2-D Bezier, uneven",
       {{0, 0, bezier2, {0, 0, 5, 0}}, {10, 10, bezier2, {-5, 0}}},
       2.96875f,
       1.5625f},
      // Keys between frames.
      {"linear, fractional frames", {{0.5, 0, linear}, {2.5, 4, linear}}, 1, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    float output = -1.0f;
    envelope_c envelope(int32_t(c.keys.size()), &output, 1);
    FillSpanKeys(envelope, c.keys);
    envelope.SetBehaviours(BEHAVIOUR_CONSTANT, BEHAVIOUR_CONSTANT);
    EXPECT_NEAR(EvaluateAt(envelope, c.frame), c.value, 1e-4f);
  }
}

// Every pre and post behaviour before, on and past the keys 0:0, 10:10, 20:5 (linear segments,
// range 20; the last key is 5 above the first).
TEST(Envelope, PreAndPostBehavioursOfLightWaveSix) {
  const struct {
    uint8_t behaviour;
    float before, after; // at frames -5 and 25
  } cases[] = {
      {BEHAVIOUR_RESET, 0, 0},
      {BEHAVIOUR_CONSTANT, 0, 5},
      {BEHAVIOUR_REPEAT, 7.5f, 5},         // frames 15 and 5
      {BEHAVIOUR_OSCILLATE, 5, 7.5f},      // mirrored: frames 5 and 15
      {BEHAVIOUR_OFFSET_REPEAT, 2.5f, 10}, // 7.5 - 5 and 5 + 5
      {BEHAVIOUR_LINEAR, -5, 2.5f},        // slopes 10 / 10 leaving the first key, -5 / 10 arriving
      {17, 0, 5},                          // an unknown number: constant
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(int(c.behaviour));
    float output = -1.0f;
    envelope_c envelope(3, &output, 1);
    FillSpanKeys(envelope, {{0, 0, SPAN_LINEAR}, {10, 10, SPAN_LINEAR}, {20, 5, SPAN_LINEAR}});
    envelope.SetBehaviours(c.behaviour, c.behaviour);
    EXPECT_EQ(envelope.GetFlags(), envelope_c::SPANS);
    EXPECT_NEAR(EvaluateAt(envelope, -5), c.before, 1e-5f);
    EXPECT_NEAR(EvaluateAt(envelope, 25), c.after, 1e-5f);
    EXPECT_NEAR(EvaluateAt(envelope, 0), 0, 1e-6f);
    EXPECT_NEAR(EvaluateAt(envelope, 15), 7.5f, 1e-6f);
    EXPECT_NEAR(EvaluateAt(envelope, 20), 5, 1e-6f);
  }
  // Two ranges away: repeated, oscillating forward again (frames 5 and 15), offset twice over.
  const struct {
    uint8_t behaviour;
    float frame, value;
  } far[] = {
      {BEHAVIOUR_REPEAT, 45, 5},
      {BEHAVIOUR_OSCILLATE, 45, 5},
      {BEHAVIOUR_OSCILLATE, -25, 7.5f},
      {BEHAVIOUR_OFFSET_REPEAT, 45, 15},
      {BEHAVIOUR_OFFSET_REPEAT, -25, -2.5f},
  };
  for (const auto &c : far) {
    SCOPED_TRACE(testing::Message() << int(c.behaviour) << " at " << c.frame);
    float output = -1.0f;
    envelope_c envelope(3, &output, 1);
    FillSpanKeys(envelope, {{0, 0, SPAN_LINEAR}, {10, 10, SPAN_LINEAR}, {20, 5, SPAN_LINEAR}});
    envelope.SetBehaviours(c.behaviour, c.behaviour);
    EXPECT_NEAR(EvaluateAt(envelope, c.frame), c.value, 1e-5f);
  }
}

TEST(Envelope, LightWaveSixRepeatsOfAnEmptyRangeAndOddFramesStayInsideTheKeys) {
  float output;
  envelope_c envelope(2, &output, 1);
  FillSpanKeys(envelope, {{4, 1, SPAN_TCB}, {4, 2, SPAN_TCB}});
  envelope.SetBehaviours(BEHAVIOUR_REPEAT, BEHAVIOUR_OFFSET_REPEAT);
  EXPECT_EQ(EvaluateAt(envelope, 0), 1.0f);
  EXPECT_EQ(EvaluateAt(envelope, 9), 2.0f);
  envelope.evaluate(NAN);
  EXPECT_TRUE(std::isnan(output));
  envelope.evaluate(INFINITY); // under the sanitizers: no search past the keys
}

TEST(Envelope, FirstKeyStartsTheOutput) {
  float output[2] = {0, 0};
  envelope_c envelope(2, output, 2);
  envelope.Key(0).values[0] = 4.0f;
  envelope.Key(0).values[1] = 5.0f;
  envelope.ApplyFirstKey();
  EXPECT_EQ(output[0], 4.0f);
  EXPECT_EQ(output[1], 5.0f);
}

// Counts its evaluations and remembers the frames.
class counting_function_c : public timefunc_c {
public:
  explicit counting_function_c(std::vector<float> *calls) : calls(calls) {}
  void evaluate(float frame) override { calls->push_back(frame); }

private:
  std::vector<float> *calls;
};

TEST(FrameClock, Defaults) {
  frame_clock_c clock("scene.lws");
  EXPECT_STREQ(clock.GetName(), "scene.lws");
  EXPECT_EQ(clock.first_frame, 0);
  EXPECT_EQ(clock.last_frame, 0);
  EXPECT_EQ(clock.evaluated_frame, -1.0f);
  EXPECT_EQ(clock.current_frame, 0.0f);
  EXPECT_EQ(clock.rate, 30.0f);
  EXPECT_EQ(clock.flags, frame_clock_c::END_REPEAT);
}

TEST(FrameClock, EndBehaviours) {
  struct clock_case_c {
    int32_t flags;
    float seconds;
    float frame;
    bool running;
  };
  const clock_case_c cases[] = {
      {frame_clock_c::END_REPEAT, 1.0f, 30.0f, true},
      {frame_clock_c::END_REPEAT, 2.5f, 0.0f, true},
      {frame_clock_c::END_REPEAT, -1.0f, 60.0f, true},
      {0, 1.0f, 30.0f, true},
      {0, 2.5f, 60.0f, false},
      {0, -1.0f, 0.0f, false},
      {frame_clock_c::END_JUMP, 2.5f, 0.0f, false},
      {frame_clock_c::END_JUMP, -1.0f, 60.0f, false},
      {frame_clock_c::END_JUMP | frame_clock_c::END_REPEAT, 2.5f, 0.0f, true},
      {0, 2.0f, 60.0f, true}, // exactly on the last frame is still inside
  };
  for (const clock_case_c &c : cases) {
    SCOPED_TRACE(testing::Message() << "flags " << c.flags << ", " << c.seconds << " s");
    frame_clock_c clock("clock");
    clock.last_frame = 60;
    clock.flags = c.flags;
    EXPECT_EQ(clock.SetTime(c.seconds), c.running);
    EXPECT_EQ(clock.current_frame, c.frame);
  }
}

TEST(FrameClock, AdvanceAddsAndRepeatDoesNotCarryTheOvershoot) {
  frame_clock_c clock("clock");
  clock.first_frame = 10;
  clock.last_frame = 60;
  clock.rate = 25.0f;
  EXPECT_TRUE(clock.SetTime(1.0f));
  EXPECT_TRUE(clock.AdvanceTime(1.0f));
  EXPECT_EQ(clock.current_frame, 50.0f);
  EXPECT_TRUE(clock.AdvanceTime(1.0f)); // 75 is past the end: back to the first frame
  EXPECT_EQ(clock.current_frame, 10.0f);
  clock.SetRepeat(false);
  EXPECT_EQ(clock.flags, 0);
  EXPECT_FALSE(clock.AdvanceTime(4.0f));
  EXPECT_EQ(clock.current_frame, 60.0f);
  clock.SetRepeat(true);
  EXPECT_EQ(clock.flags, frame_clock_c::END_REPEAT);
}

TEST(FrameClock, EvaluatesItsFunctionsOncePerFrameChange) {
  std::vector<float> first_calls, second_calls;
  frame_clock_c clock("clock");
  clock.last_frame = 60;
  clock.AddFunction(new counting_function_c(&first_calls));
  clock.AddFunction(new counting_function_c(&second_calls));

  // The first evaluation runs even at frame 0.
  clock.Evaluate();
  clock.Evaluate();
  EXPECT_EQ(first_calls, std::vector<float>({0.0f}));
  clock.SetTime(0.5f);
  clock.Evaluate();
  clock.Evaluate();
  clock.SetTime(0.5f);
  clock.Evaluate();
  EXPECT_EQ(first_calls, std::vector<float>({0.0f, 15.0f}));
  EXPECT_EQ(second_calls, first_calls);
  EXPECT_EQ(clock.evaluated_frame, 15.0f);
}

TEST(FrameClock, DrivesEnvelopesIntoTheirOutputs) {
  float position[3] = {0, 0, 0};
  frame_clock_c clock("clock");
  clock.last_frame = 30;
  auto *envelope = new envelope_c(2, position, 3);
  envelope->Key(1).frame = 30;
  for (int channel = 0; channel < 3; channel++)
    envelope->Key(1).values[channel] = 30.0f * (channel + 1);
  clock.AddFunction(envelope);
  clock.SetTime(0.5f);
  clock.Evaluate();
  EXPECT_FLOAT_EQ(position[0], 15.0f);
  EXPECT_FLOAT_EQ(position[1], 30.0f);
  EXPECT_FLOAT_EQ(position[2], 45.0f);
}

} // namespace
