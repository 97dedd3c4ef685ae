#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "tests/support/fatal_error.h"
#include "tests/support/memory_files.h"
#include "timeline/demo.h"

namespace {

std::vector<std::string> calls;

// A clock that moves only when the test says so.
struct fake_clock_c : clock_c {
  uint32_t now = 1000;
  uint32_t Milliseconds() override { return now; }
  void Sleep(uint32_t milliseconds) override { now += milliseconds; }
};

// A demo object that logs every call; "active=0" on its AddObject line makes it inactive.
struct recorder_c : demo_object_c {
  bool active;
  recorder_c(const char *name, bool is_active) : demo_object_c(name), active(is_active) {}
  ~recorder_c() override { calls.push_back(std::string("delete ") + GetName()); }
  void AddEvent(script_c &script) override { Log("event", script.GetString(2)); }
  void RemoveEvent(script_c &script) override { Log("remove", script.GetString(2)); }
  void AddObject(script_c &script) override { Log("again", script.GetString(2)); }
  bool Update() override {
    Log("update", "");
    return active;
  }
  bool Advance(double seconds) override {
    Log("advance", std::to_string(int(seconds * 1000 + 0.5f)).c_str());
    return active;
  }
  void Log(const char *what, const char *detail) {
    calls.push_back(std::string(what) + " " + GetName() + (*detail ? " " : "") + detail);
  }
};

demo_object_c *MakeRecorder(demo_c &, script_c &script, const char *name) {
  return new recorder_c(name, script.GetInt("active", 1) != 0);
}

class timeline_f : public ::testing::Test {
protected:
  void SetUp() override {
    calls.clear();
    demo_c::AddObjectType("RECORDER", MakeRecorder);
  }

  demo_c *Start(const std::string &script) {
    memory.files["k-vale.dem"] = script;
    return new demo_c({}, "k-vale.dem");
  }
  // Runs ticks of the given length until the timeline ends; returns the number of ticks.
  int RunToEnd(demo_c *demo, uint32_t tick_ms, int limit = 1000) {
    int ticks = 0;
    bool going = true;
    while (going && ticks++ < limit) {
      clock.now += tick_ms;
      calls.push_back("tick at " + std::to_string(int(demo->GetCurrentTime() * 1000 + 0.5f)));
      going = demo->Tick();
    }
    return ticks;
  }

  memory_files_c memory;
  fake_clock_c clock;
  clock_scope_c installed{&clock};
};

TEST_F(timeline_f, HeaderMustBeExactlyDemo) {
  for (const char *text : {"", "; nothing\n", "demo\n", "SCENE\n", "DEMOS\n"})
    EXPECT_EQ(FatalErrorOf([&] { delete Start(text); }), "DEMO|k-vale.dem|Unknown file format!")
        << text;
  EXPECT_EQ(FatalErrorOf([&] { delete Start("DEMO extra words\n"); }), "no error");
}

TEST_F(timeline_f, OnlyAHeaderEndsAtTheFirstTick) {
  demo_c *demo = Start("DEMO\n");
  EXPECT_FALSE(demo->Tick());
  delete demo;
}

TEST_F(timeline_f, ObjectsAreLoadedBeforeTheFirstWaitAndLoadingTimeDoesNotCount) {
  // Construction takes 5 s of clock time; that must not show as elapsed time.
  struct slow_clock_c : fake_clock_c {
    uint32_t Milliseconds() override { return now += 5000; }
  };
  slow_clock_c slow;
  std::optional<clock_scope_c> slow_installed(&slow);
  demo_c *demo = Start("DEMO\naddobject a recorder\nWaitFor 1\nAddObject b recorder\n");
  EXPECT_EQ(demo->GetObjects().Count(), 1);
  slow.now -= 5000 - 250; // the first tick reads 250 ms after the end of construction
  EXPECT_TRUE(demo->Tick());
  EXPECT_EQ(calls, (std::vector<std::string>{"update a", "advance a 250"}));
  slow_installed.reset();
  delete demo;
}

TEST_F(timeline_f, WaitsLastAsLongAsTheySay) {
  demo_c *demo = Start("DEMO\n"
                       "AddObject a RECORDER\n"
                       "WaitFor 0\n"
                       "WaitFor -3\n"
                       "AddEvent a first\n"
                       "WaitFor 1.0\n"
                       "WaitFor 0.5\n" // an earlier time costs nothing
                       "AddEvent a second\n"
                       "Wait 0.5\n"
                       "RemoveEvent a third\n"
                       "WaitFor 1.2\n"
                       "WaitFor 1.7\n"
                       "AddEvent a fourth\n");
  EXPECT_EQ(RunToEnd(demo, 250), 8);
  delete demo;
  std::vector<std::string> events;
  for (const std::string &call : calls)
    if (call.rfind("tick", 0) == 0 || call.rfind("event", 0) == 0 || call.rfind("remove", 0) == 0)
      events.push_back(call);
  EXPECT_EQ(events, (std::vector<std::string>{"event a first", "tick at 0", "tick at 250",
                                              "tick at 500", "tick at 750", "tick at 1000",
                                              "event a second", "tick at 1250", "tick at 1500",
                                              "remove a third", "tick at 1750", "event a fourth"}));
}

TEST_F(timeline_f, UpdateAndAdvanceInCreationOrderDestructionInReverse) {
  demo_c *demo = Start("DEMO\n"
                       "AddObject one RECORDER\n"
                       "AddObject two RECORDER active=0\n"
                       "AddObject ONE RECORDER again\n" // an existing name goes to the object
                       "AddObject three RECORDER\n"
                       "Wait 1\n");
  clock.now += 40;
  EXPECT_TRUE(demo->Tick());
  delete demo;
  EXPECT_EQ(calls, (std::vector<std::string>{"again one RECORDER", "update one", "update two",
                                             "update three", "advance one 40", "advance two 40",
                                             "advance three 40", "delete three", "delete two",
                                             "delete one"}));
}

TEST_F(timeline_f, EndsWhenNoObjectIsActive) {
  demo_c *demo = Start("DEMO\nAddObject idle RECORDER active=0\nWait 10\n");
  EXPECT_EQ(RunToEnd(demo, 100), 1);
  delete demo;
  demo = Start("DEMO\nWait 10\n");
  EXPECT_FALSE(demo->Tick());
  delete demo;
}

TEST_F(timeline_f, AReplayEndsOnlyWithItsScript) {
  // Replayed ticks do not ask the objects' Update whether they are active, so an object whose
  // Advance says it is not (a renderer without scenes does) must not end the replay.
  fixed_step_clock_c steps(10);
  clock_scope_c installed_steps(&steps);
  demo_c *demo = Start("DEMO\nAddObject idle RECORDER active=0\nWait 2\n");
  EXPECT_TRUE(demo->SkipTo(1.5f, steps, 10));
  EXPECT_NEAR(demo->GetCurrentTime(), 1.5f, 1e-4);
  EXPECT_FALSE(demo->SkipTo(1.0f, steps, 10)) << "the script ends at 2 s";
  delete demo;
}

TEST_F(timeline_f, AWrappingMillisecondCounterIsHarmless) {
  clock.now = 0xFFFFFF00u;
  demo_c *demo = Start("DEMO\nAddObject a RECORDER\nWait 10\n");
  clock.now = 0x00000064u; // 256 + 100 ms later, after the wrap
  EXPECT_TRUE(demo->Tick());
  EXPECT_EQ(calls.back(), "advance a 356");
  delete demo;
}

TEST_F(timeline_f, ScriptErrors) {
  struct {
    const char *script, *error;
  } cases[] = {
      {"DEMO\nJump 1\n", "DEMO|Jump|Unknown command!"},
      {"DEMO\nAddObject m MP4_PLAYER x\n", "DEMO|MP4_PLAYER|Unknown object type!"},
      {"DEMO\nAddEvent ghost PLAY\n", "DEMO|ghost|Object not found!"},
      {"DEMO\nRemoveEvent ghost PLAY\n", "DEMO|ghost|Object not found!"},
      {"DEMO\nWaitFor\n", "SCRIPT|WaitFor|Invalid number of parameters!"},
      {"DEMO\nAddObject m\n", "SCRIPT|AddObject|Invalid number of parameters!"},
  };
  for (const auto &c : cases) {
    calls.clear();
    EXPECT_EQ(FatalErrorOf([&] { delete Start(c.script); }), c.error) << c.script;
  }
  // Objects made before the failing line are still released.
  calls.clear();
  EXPECT_EQ(FatalErrorOf([&] { delete Start("DEMO\nAddObject a RECORDER\nBogus\n"); }),
            "DEMO|Bogus|Unknown command!");
  EXPECT_EQ(calls, std::vector<std::string>{"delete a"});
}

TEST_F(timeline_f, TheTimelineIsTheOutOfMemoryContext) {
  demo_c *demo = Start("DEMO\n");
  EXPECT_EQ(error_c::CurrentOomContext(), demo);
  delete demo;
  EXPECT_EQ(error_c::CurrentOomContext(), nullptr);
}

} // namespace
