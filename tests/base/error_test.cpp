#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "base/error.h"

namespace {

// Points both channels at one text buffer (and optionally a stream) for the test's lifetime.
class channels_f : public ::testing::Test {
protected:
  // Both channels to the channel for the rest of the test.
  void Use(const report_channel_c &channel) {
    warnings.emplace(channel);
    errors.emplace(channel);
  }
  std::string text;
  report_channel_c buffer{&text};
  std::optional<warning_channel_scope_c> warnings{buffer};
  std::optional<error_channel_scope_c> errors{buffer};
  message_box_scope_c no_boxes{nullptr};
};

TEST(FatalError, CarriesModuleItemAndMessageInEveryFormat) {
  struct {
    const char *module, *item, *line;
  } cases[] = {
      {"DEMO", "k-vale.dem", "*** DEMO Error [k-vale.dem]: Boom!\n"},
      {"DEMO", nullptr, "*** DEMO Error: Boom!\n"},
      {nullptr, "k-vale.dem", "*** Error [k-vale.dem]: Boom!\n"},
      {nullptr, nullptr, "*** Error: Boom!\n"},
  };
  for (const auto &c : cases) {
    try {
      FatalError(c.module, c.item, "Boom!");
      FAIL() << "no throw";
    } catch (const fatal_error_c &e) {
      EXPECT_STREQ(e.what(), c.line);
      EXPECT_STREQ(e.Message(), "Boom!");
      EXPECT_EQ(e.Module() == nullptr, c.module == nullptr);
      EXPECT_EQ(e.Item() == nullptr, c.item == nullptr);
    }
  }
}

TEST_F(channels_f, WarningsAndErrorsShareOneBufferInOrder) {
  Warning("K7R", "a.lwo", "Odd thing!");
  Warning(nullptr, nullptr, "Plain!");
  ReportError(fatal_error_c("ZAR", "k-vale.zar", "Invalid archive!"));
  EXPECT_EQ(text, "*** K7R Warning [a.lwo]: Odd thing!\n"
                  "*** Warning: Plain!\n"
                  "*** ZAR Error [k-vale.zar]: Invalid archive!\n");
}

TEST_F(channels_f, StreamGetsALineFeedBeforeEachErrorOnly) {
  FILE *stream = std::tmpfile();
  ASSERT_NE(stream, nullptr);
  report_channel_c channel;
  channel.stream = stream;
  Use(channel);
  Warning("IMAGE", "x.png", "Careful!");
  ReportError(fatal_error_c("DEMO", "k-vale.dem", "Unknown file format!"));
  std::rewind(stream);
  char buffer[256] = {};
  size_t n = std::fread(buffer, 1, sizeof buffer - 1, stream);
  std::fclose(stream);
  EXPECT_EQ(std::string(buffer, n), "*** IMAGE Warning [x.png]: Careful!\n"
                                    "\n*** DEMO Error [k-vale.dem]: Unknown file format!\n");
}

std::vector<std::string> boxes;
void RecordBox(const char *caption, const char *text, bool is_error) {
  boxes.push_back(std::string(is_error ? "E|" : "W|") + caption + "|" + text);
}

TEST_F(channels_f, MessageBoxCaptionAndText) {
  boxes.clear();
  message_box_scope_c recording(RecordBox);
  report_channel_c channel;
  channel.window = true;
  Use(channel);
  ReportError(fatal_error_c("FSHELL", "a.txt", "File does not exist!"));
  Warning(nullptr, nullptr, "Just this.");
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], "E|FSHELL Error|[a.txt]\n\nFile does not exist!");
  EXPECT_EQ(boxes[1], "W|Warning|Just this.");
  EXPECT_TRUE(text.empty());
}

// The innermost place with a line is recorded, with the line it has when the error is raised,
// and reported on a line of its own after the report line.
TEST_F(channels_f, AnErrorOnALineOfATextFileNamesTheFileAndTheLine) {
  int32_t outer_line = 3, inner_line = 0;
  text_place_scope_c outer("k-vale.dem", outer_line);
  {
    text_place_scope_c inner("scenes\\a.scn", inner_line);
    EXPECT_STREQ(fatal_error_c("DEMO", "Fly", "Unknown command!").Place(),
                 "in k-vale.dem, line 3\n"); // the inner file has no line yet
    inner_line = 7;
    ReportError(fatal_error_c("K7R", "Ghost", "Cannot find item!"));
    // The same error about another item keeps its place.
    const fatal_error_c renamed(fatal_error_c("ZAR", "/tmp/copy.zar", "Invalid archive!"),
                                "k-vale.zar");
    EXPECT_STREQ(renamed.what(), "*** ZAR Error [k-vale.zar]: Invalid archive!\n");
    EXPECT_STREQ(renamed.Place(), "in scenes\\a.scn, line 7\n");
  }
  outer_line = 4;
  ReportError(fatal_error_c("DEMO", "Fly", "Unknown command!"));
  EXPECT_EQ(text, "*** K7R Error [Ghost]: Cannot find item!\nin scenes\\a.scn, line 7\n"
                  "*** DEMO Error [Fly]: Unknown command!\nin k-vale.dem, line 4\n");

  boxes.clear();
  message_box_scope_c recording(RecordBox);
  report_channel_c channel;
  channel.window = true;
  Use(channel);
  ReportError(fatal_error_c("DEMO", "Fly", "Unknown command!"));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "E|DEMO Error|[Fly]\n\nUnknown command!\n\nin k-vale.dem, line 4");
}

TEST(FatalError, OutsideATextFileHasNoPlace) {
  EXPECT_STREQ(fatal_error_c("DEMO", "Fly", "Unknown command!").Place(), "");
}

TEST(ErrorContext, OutOfMemoryContextsNestAsAStack) {
  EXPECT_EQ(error_c::CurrentOomContext(), nullptr);
  {
    error_c outer("DEMO", "k-vale.dem", true);
    {
      error_c plain("SCRIPT", "x");
      EXPECT_EQ(error_c::CurrentOomContext(), &outer);
      error_c inner("K7R", "scene.scn", true);
      EXPECT_EQ(error_c::CurrentOomContext(), &inner);
    }
    EXPECT_EQ(error_c::CurrentOomContext(), &outer);
  }
  EXPECT_EQ(error_c::CurrentOomContext(), nullptr);
}

TEST(ErrorContext, FailedAllocationRaisesOutOfMemoryWithTheCurrentContext) {
  error_c context("DEMO", "k-vale.dem", true);
  volatile size_t huge = SIZE_MAX / 2;
  try {
    char *p = new char[huge];
    delete[] p;
    FAIL() << "allocation of " << huge << " bytes succeeded";
  } catch (const fatal_error_c &e) {
    EXPECT_STREQ(e.Module(), "DEMO");
    EXPECT_STREQ(e.Item(), "k-vale.dem");
    EXPECT_STREQ(e.Message(), "Out of memory!");
  }
}

TEST(ErrorContext, ErrorUsesOwnOrGivenItem) {
  error_c context("K7R", "obj.lwo");
  try {
    context.Error("Bad!");
  } catch (const fatal_error_c &e) {
    EXPECT_STREQ(e.what(), "*** K7R Error [obj.lwo]: Bad!\n");
  }
  try {
    context.Error("other", "Bad!");
  } catch (const fatal_error_c &e) {
    EXPECT_STREQ(e.what(), "*** K7R Error [other]: Bad!\n");
  }
}

} // namespace

namespace {

struct throws_on_construction_c {
  throws_on_construction_c() { FatalError("K7R", nullptr, "Refused!"); }
};

// The nothrow allocation is given back through the matching deallocation when the constructor
// throws; the sanitizer build reports a mismatch otherwise.
TEST(ErrorContext, NothrowAllocationIsReleasedWhenTheConstructorThrows) {
  EXPECT_THROW(delete new (std::nothrow) throws_on_construction_c, fatal_error_c);
  EXPECT_THROW(delete[] new (std::nothrow) throws_on_construction_c[2], fatal_error_c);
}

} // namespace
