#pragma once

#include <cstdint>

class window_c;

// Full-screen display modes for the program's window.

// Switches the display to width x height at the colour bits and makes the window cover it.
// True-colour modes count as both 24 and 32 bits, since X keeps 24-bit colour in 32-bit pixels.
// False when the display has no such mode or refuses it; the desktop mode is then in force.
bool SetFullscreenMode(window_c &window, int32_t width, int32_t height, int32_t bits);

// Puts the desktop mode back and the window back in its desktop place.
void RestoreDesktopMode(window_c &window);
