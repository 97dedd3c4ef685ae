/*
 * Tests a command tokeniser and a script reader built on it. Tokenise splits one line into tokens.
 * Tokens holding '=' are named parameters; the others are positional. Accessors fetch positional
 * tokens by index and named ones by one or two names, with a default or a fatal error when absent.
 * script_c reads a file line by line, drops comments and blank lines, and tokenises each remaining
 * line on NextCommand. Fatal errors are caught by FatalErrorOf as "LAYER|subject|message" strings.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/script.h"
#include "tests/support/fatal_error.h"
#include "tests/support/memory_files.h"

namespace {

// Positional tokens of a line, then "#tokens/positional".
std::vector<std::string> Tokens(const char *line) {
  // The reader's name is the subject of its fatal errors, as the "lines.txt" case below shows.
  getcommand_c reader("test");
  // Tokenise returns every token, named ones included, while GetPositionalCount counts only the
  // positional ones: "a=1 b=2" gives #2/0.
  int count = reader.Tokenise(line);
  std::vector<std::string> result;
  for (int n = 0; n < reader.GetPositionalCount(); n++)
    result.push_back(reader.GetString(n));
  // Appending the counts lets a single vector comparison check both the tokens and the counts.
  result.push_back("#" + std::to_string(count) + "/" + std::to_string(reader.GetPositionalCount()));
  return result;
}

// Quotes join onto adjacent text, braces fold inner white space to single spaces, a quote inside
// braces is literal, and an unclosed quote or brace runs to the end of the line. A quoted "k=v"
// and a bare "=x" are still named.
TEST(Tokenise, QuotesBracesAndWhiteSpace) {
  struct {
    const char *line;
    std::vector<std::string> tokens; // positional tokens, then "#tokens/positional"
  } cases[] = {
      {"", {"#0/0"}},
      {" \t\r\n ", {"#0/0"}},
      {"Wait 5\r", {"Wait", "5", "#2/2"}},
      {"\"a b\"c", {"a bc", "#1/1"}},
      {"x \"\"", {"x", "", "#2/2"}},
      {"x { 1  2 3 }", {"x", "1 2 3 ", "#2/2"}},
      {"x {a \"b}c", {"x", "a \"bc", "#2/2"}},
      {"x \"{a } b\"", {"x", "{a } b", "#2/2"}},
      {"x \"open", {"x", "open", "#2/2"}},
      {"x {open  end", {"x", "open end", "#2/2"}},
      {"a=1 b=2", {"#2/0"}},
      {"AddObject BLKS=64 m MP3_PLAYER song.mp3",
       {"AddObject", "m", "MP3_PLAYER", "song.mp3", "#5/4"}},
      {"cmd \"k=v\" =x", {"cmd", "#3/1"}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(Tokens(c.line), c.tokens) << c.line;
}

// "cmd" plus 1 to 31 makes exactly 32 tokens; the 33rd is fatal.
TEST(Tokenise, ThirtyTwoTokensFitAndTheThirtyThirdDoesNot) {
  std::string line = "cmd";
  for (int i = 1; i < 32; i++)
    line += " " + std::to_string(i);
  getcommand_c reader("lines.txt");
  EXPECT_EQ(reader.Tokenise(line.c_str()), 32);
  line += " 32";
  EXPECT_EQ(FatalErrorOf([&] { reader.Tokenise(line.c_str()); }),
            "SCRIPT|lines.txt|Out of parameter buffer!");
}

// The 300-character token is kept as 255 characters and the 40-character name as 31, so a lookup
// by the full name misses and returns the default -1.
TEST(Tokenise, OverlongTokensAndNamesAreCut) {
  getcommand_c reader("t");
  std::string token(300, 'x');
  std::string name(40, 'n');
  reader.Tokenise(("cmd " + token + " " + name + "=7").c_str());
  EXPECT_EQ(std::string(reader.GetString(1)), std::string(255, 'x'));
  EXPECT_EQ(reader.GetInt(std::string(31, 'n').c_str()), 7);
  EXPECT_EQ(reader.GetInt(name.c_str(), -1), -1);
}

// Names match regardless of case: "BLKS" finds blks=64, which comes before BLKS=99, so the first
// occurrence wins.
TEST(Accessors, PositionalAndNamedForms) {
  getcommand_c reader("demo.dem");
  reader.Tokenise("AddObject m mp3_player song.mp3 blks=64 BLOCK_LENGTH=0.5 v={1 2.5 -3} e= "
                  "BLKS=99 n=-12abc sp=\"  +7\"");
  EXPECT_STREQ(reader.GetString(0), "AddObject");
  EXPECT_STREQ(reader.GetString(1), "m");
  EXPECT_STREQ(reader.GetString(3), "song.mp3");
  EXPECT_STREQ(reader.GetString(4, "none"), "none");
  EXPECT_EQ(reader.GetInt("BLOCKS", "BLKS"), 64); // the first of a duplicated parameter
  EXPECT_EQ(reader.GetInt("BLOCKS", "BLKS", 128), 64);
  EXPECT_EQ(reader.GetInt("BLOCKS", 128), 128);
  EXPECT_FLOAT_EQ(reader.GetFloat("BLOCK_LENGTH", "BLKLEN", 0.25f), 0.5f);
  EXPECT_FLOAT_EQ(reader.GetFloat("blklen", 0.25f), 0.25f);
  EXPECT_STREQ(reader.GetString("e"), "");
  EXPECT_EQ(reader.GetInt("e"), 0);
  // Integer parsing stops at the first non-digit and accepts leading spaces and a '+'.
  EXPECT_EQ(reader.GetInt("n"), -12);
  EXPECT_EQ(reader.GetInt("sp"), 7);
  EXPECT_STREQ(reader.GetString("x", "dflt"), "dflt");
  // With a third argument "V", the lookup finds the lower-case v.
  EXPECT_STREQ(reader.GetString("x", "dflt", "V"), "1 2.5 -3");
  EXPECT_STREQ(reader.GetStringAlias("missing", "v"), "1 2.5 -3");
  float v[3] = {9, 9, 9};
  reader.GetVector("v", v);
  EXPECT_EQ(std::vector<float>(v, v + 3), (std::vector<float>{1, 2.5f, -3}));
  const float def[3] = {4, 5, 6};
  // Index 9 is past the positional tokens, so the default vector is copied.
  reader.GetVector(9, v, def);
  EXPECT_EQ(std::vector<float>(v, v + 3), (std::vector<float>{4, 5, 6}));
  float partial[3] = {7, 7, 7};
  // Components the value does not supply keep what the array already held.
  reader.GetVector("blks", partial); // "64": only the first component is given
  EXPECT_EQ(std::vector<float>(partial, partial + 3), (std::vector<float>{64, 7, 7}));
}

// A missing positional argument names the command in its error, and a missing named one names the
// first name asked for.
TEST(Accessors, MissingRequiredArgumentsAreFatal) {
  getcommand_c reader("demo.dem");
  reader.Tokenise("WaitFor x=1");
  EXPECT_EQ(FatalErrorOf([&] { reader.GetFloat(1); }),
            "SCRIPT|WaitFor|Invalid number of parameters!");
  EXPECT_EQ(FatalErrorOf([&] { reader.GetString(2); }),
            "SCRIPT|WaitFor|Invalid number of parameters!");
  EXPECT_EQ(FatalErrorOf([&] { reader.GetInt("BLOCKS"); }), "SCRIPT|BLOCKS|Parameter not found!");
  EXPECT_EQ(FatalErrorOf([&] { reader.GetInt("BLOCKS", "BLKS"); }),
            "SCRIPT|BLOCKS|Parameter not found!");
  float v[3];
  EXPECT_EQ(FatalErrorOf([&] { reader.GetVector("POS", "P", v); }),
            "SCRIPT|POS|Parameter not found!");
}

TEST(Conversions, IntegersAndFloats) {
  EXPECT_EQ(getcommand_c::ParseInt("  -42x"), -42);
  EXPECT_EQ(getcommand_c::ParseInt("+7"), 7);
  EXPECT_EQ(getcommand_c::ParseInt("abc"), 0);
  // 4294967297 is 2^32 + 1, so the wrapped result is 1.
  EXPECT_EQ(getcommand_c::ParseInt("4294967297"), 1); // wraps, never undefined
  EXPECT_FLOAT_EQ(getcommand_c::ParseFloat("1.5e2"), 150.0f);
  EXPECT_FLOAT_EQ(getcommand_c::ParseFloat("-.25"), -0.25f);
  EXPECT_EQ(getcommand_c::ParseFloat("pi"), 0.0f);
}

// Each command becomes its positional tokens joined with '|'; the in-memory file exists before
// script_c opens it.
std::vector<std::string> Commands(const std::string &text) {
  memory_files_c memory;
  memory.files["s.txt"] = text;
  script_c script("s.txt");
  std::vector<std::string> lines;
  while (const char *command = script.NextCommand()) {
    std::string line = command;
    for (int n = 1; n < script.GetPositionalCount(); n++)
      line += std::string("|") + script.GetString(n);
    lines.push_back(line);
  }
  return lines;
}

// ';' cuts a line even inside quotes, and "//" cuts one even inside braces.
TEST(Script, LinesCommentsAndLineEnds) {
  EXPECT_EQ(Commands("DEMO\r\n\r\n   \n; note\nWait 5 ; five\nlast"),
            (std::vector<std::string>{"DEMO", "Wait|5", "last"}));
  EXPECT_EQ(Commands("a // c\nb path/x // kept\nc \"x;y\" z\nd {a//b}"),
            (std::vector<std::string>{"a", "b|path/x|//|kept", "c|x", "d|a"}));
  EXPECT_EQ(Commands(""), std::vector<std::string>{});
}

// Only the first 1023 characters of a line are read.
TEST(Script, LongLinesKeepTheirFirst1023Characters) {
  // Characters 1021 to 1023 are "abc"; the rest of the line is dropped, not read as a line.
  EXPECT_EQ(Commands(std::string(1020, ' ') + "abcdef\nnext"),
            (std::vector<std::string>{"abc", "next"}));
  EXPECT_EQ(Commands(std::string(1100, 'y') + "\n"),
            (std::vector<std::string>{std::string(255, 'y')})); // a token is cut to its slot
}

// A script can read a file opened by the caller and reports that file's name.
TEST(Script, ReadsAFileHeldByTheCaller) {
  memory_files_c memory;
  memory.files["held.txt"] = "one 1\ntwo 2\n";
  ifsfile_c file("held.txt");
  script_c script(file);
  EXPECT_STREQ(script.NextCommand(), "one");
  EXPECT_EQ(script.GetInt(1), 1);
  EXPECT_STREQ(script.NextCommand(), "two");
  EXPECT_EQ(script.NextCommand(), nullptr);
  EXPECT_STREQ(script.GetFileName(), "held.txt");
}

// The error comes from the file layer, not from SCRIPT.
TEST(Script, MissingFileIsTheFileLayersError) {
  memory_files_c memory;
  EXPECT_EQ(FatalErrorOf([] { script_c s("nope.txt"); }), "FSHELL|nope.txt|File does not exist!");
}

} // namespace
