#pragma once

// Connects to the display for the caller; every successful StartVideo is paired with one
// StopVideo. False when no display can show a window: SDL falls back to drivers that show
// nothing (offscreen, dummy) when it cannot reach the display, and a demo in such a window would
// neither be seen nor get the input focus it needs to run.
bool StartVideo();
void StopVideo();
