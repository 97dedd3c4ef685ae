#pragma once

// The author's player: the demo in a window of its own (never full screen, no display-mode
// change), started at a time, with keys. Space pauses and resumes picture and music together;
// Left and Right seek 5 seconds back and forth (the timeline is built anew and replayed to the
// time, so a seek lands where playing from the start would); R reads the archive and the script
// again and seeks back to the time it had; F shows or hides the time, frame time and frames per
// second in the top left corner. The archive is read from a private copy of k-vale.zar made at
// start and at every R, so the author may rewrite the file while the demo plays; a fatal error
// after R is reported and the last copy that played is played again from the same time.
// Escape or closing the window ends it.
void RunDevMode(const char *title, float from);
