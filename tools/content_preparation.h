#pragma once

#include <cstdio>
#include <vector>

#include "tools/archive_writer.h"

// Makes the tree's content playable before it is packed: every LightWave object with polygons
// the engine cannot draw is triangulated, and every PNG or JPEG picture whose sides are not
// powers of two is resized to the nearest ones. A changed file gets its new bytes (the file on
// disk is left alone) and a line on the report saying what was done; polygons left out are
// warned about on standard error. Returns how many files changed. A file the engine's readers
// refuse is left as it is, for the reference check to refuse or warn about.
int PrepareFiles(std::vector<source_file_c> &files, std::FILE *report);
