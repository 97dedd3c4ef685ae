// The command script reader: every command of the input, asked for every argument and for
// parameters by a few names, through every accessor, required and with a default.

#include <iterator>

#include "fuzz/fuzz_support.h"
#include "script/script.h"

namespace {

// Every family of accessor for one positional index.
void AskPositional(const script_c &script, int n) {
  static const float fallback[3] = {1, 2, 3};
  float v[3] = {0, 0, 0};
  ExpectingFatalErrors([&] { script.GetString(n); });
  ExpectingFatalErrors([&] { script.GetInt(n); });
  ExpectingFatalErrors([&] { script.GetFloat(n); });
  ExpectingFatalErrors([&] { script.GetVector(n, v); });
  script.GetString(n, "");
  script.GetInt(n, 7);
  script.GetFloat(n, 7.0f);
  script.GetVector(n, v, fallback);
}

// Every family of accessor for one name, alone and with an alias.
void AskNamed(const script_c &script, const char *name, const char *alias) {
  static const float fallback[3] = {1, 2, 3};
  float v[3] = {0, 0, 0};
  ExpectingFatalErrors([&] { script.GetString(name); });
  ExpectingFatalErrors([&] { script.GetStringAlias(name, alias); });
  ExpectingFatalErrors([&] { script.GetInt(name); });
  ExpectingFatalErrors([&] { script.GetInt(name, alias); });
  ExpectingFatalErrors([&] { script.GetFloat(name); });
  ExpectingFatalErrors([&] { script.GetFloat(name, alias); });
  ExpectingFatalErrors([&] { script.GetVector(name, v); });
  ExpectingFatalErrors([&] { script.GetVector(name, alias, v); });
  script.GetString(name, "");
  script.GetString(name, "", alias);
  script.GetInt(name, 7);
  script.GetInt(name, alias, 7);
  script.GetFloat(name, 7.0f);
  script.GetFloat(name, alias, 7.0f);
  script.GetVector(name, v, fallback);
  script.GetVector(name, alias, v, fallback);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // Names as the dictionary offers them, in both letter cases, the empty name that positional
  // tokens have, and a name longer than a name slot.
  static const char *const names[][2] = {
      {"NAME", "N"},
      {"name", "n"},
      {"BLOCKS", "BLKS"},
      {"", "="},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", "A"},
  };
  fuzz_files_c files(data, size);
  ExpectingFatalErrors([&] {
    script_c script(fuzz_files_c::input_name);
    // Every line is asked for each of its arguments and one more, and for one of the names in
    // turn, which keeps a long file quick to run.
    for (size_t line = 0; script.NextCommand(); line++) {
      for (int n = 0; n <= script.GetPositionalCount(); n++)
        AskPositional(script, n);
      AskNamed(script, names[line % std::size(names)][0], names[line % std::size(names)][1]);
    }
  });
  return 0;
}
