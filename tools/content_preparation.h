#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "tools/archive_writer.h"
#include "tools/tree_access.h"

// Makes the tree's content playable before it is packed: every LightWave object with polygons
// the engine cannot draw is triangulated, and every PNG or JPEG picture whose sides are not
// powers of two is resized to the nearest ones. A changed file gets its new bytes (the file on
// disk is left alone) and a line on the report saying what was done; polygons left out are
// warned about on standard error. Returns how many files changed. A file the engine's readers
// refuse is left as it is, for the reference check to refuse or warn about. A file that is
// prepared already is left alone.
int PrepareFiles(std::vector<source_file_c> &files, std::FILE *report);

// Everything zar c --prepare does to a tree before it packs it, and the author's window to a
// content folder before it plays it: the files are prepared (PrepareFiles), every file that the
// content names is looked up as the player would (FindMissingFiles, whose warnings go into
// warnings), and pictures named by absolute Windows paths are found by their file names
// (ResolveWindowsPaths, reported on the report). Returns the files still missing. A fatal error
// of an engine loader ends it as it would end the demo.
std::vector<missing_file_c> PrepareTree(std::vector<source_file_c> &files, std::FILE *report,
                                        std::string &warnings);
