#pragma once

#include <string>

// A shell command that prints the ids of the windows on the X server named exactly title, one a
// line. SDL's own message box (shown instead of zenity where the X server has the fonts it
// needs) carries no class hint, and xdotool's search passes over such windows, so the window
// tree is read with xwininfo instead.
inline std::string NamedWindowsCommand(const std::string &title) {
  return "xwininfo -root -tree 2>/dev/null | grep -F ' \"" + title + "\": ' | awk '{print $1}'";
}
