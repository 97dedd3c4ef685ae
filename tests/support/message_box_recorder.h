#pragma once

// SDL shows a message box by running zenity. A zenity of the test's own, put first on the
// player's PATH, notes the arguments of every box in a file beside it and answers at once, so a
// test sees which boxes the player showed without anyone clicking them away.
#include <filesystem>
#include <string>

#include "tests/support/file_bytes.h"
#include "tests/support/named_windows.h"

class message_box_recorder_c {
public:
  // Makes the program in the directory, which is made if missing. It needs nothing from the
  // PATH, which a test may leave without the usual programs.
  explicit message_box_recorder_c(const std::string &program_directory)
      : directory(program_directory) {
    std::filesystem::create_directories(directory);
    WriteFileBytes(directory + "/zenity", "#!/bin/sh\necho \"$@\" >>\"${0%/*}/boxes.txt\"\n");
    std::filesystem::permissions(directory + "/zenity", std::filesystem::perms::owner_all);
  }

  // The directory to put first on the PATH.
  const std::string &GetDirectory() const { return directory; }
  // The boxes shown so far, a line each: zenity's arguments, among them the caption and text.
  std::string Boxes() const { return ReadFileBytes(directory + "/boxes.txt"); }

  // A shell command that answers SDL's own message boxes with the caption, which SDL shows
  // before it tries zenity wherever the X server has the fonts for them, with Enter, and notes
  // each as "--title CAPTION (SDL's own box)" among the boxes.
  std::string AnswerSdlBoxes(const std::string &caption) const {
    return "for box in $(" + NamedWindowsCommand(caption) + "); do echo '--title " + caption +
           " (SDL'\\''s own box)' >>'" + directory + "/boxes.txt'; xdotool key --window $box " +
           "Return; done\n";
  }

private:
  std::string directory;
};
