#pragma once

#include <string>
#include <vector>

#include "tools/archive_writer.h"
#include "tools/tree_access.h"

// Looks up every file that the tree's content files name, the way the player looks it up when
// it plays the tree packed: from k-vale.dem (its music and its renderers' scenes) through scene
// command files, LightWave scenes, 3D Studio files, glTF files (their buffers and pictures),
// LightWave objects, sprites and primitive files, each name taken relative to the directory the
// engine is in when it opens it (directory scopes of scene command files, and the root again for
// commands after a wait), compared without regard to case. A content file that the demo script does
// not reach is looked at from the root, as k-vale --dump opens it, or from its own folder, as a
// scene command file would load it, whichever finds more of the files it names (the root when both
// find as many).
//
// The files are read as they will be stored: prepared bytes where a file has them. Objects,
// 3D Studio files, sprites and primitive files go through the engine's own loaders, so the maps
// they ask for are exactly those the player would make, and the pictures the tree holds are
// decoded and checked as textures; once nothing is missing, LightWave scenes go through the
// player's scene loader too, and scene command files through the player's, all of their commands
// (those after a wait too, each wait passed at once; see loadscn_c::LoadThroughWaits). A fatal
// error of a loader (a malformed file, a file of no known format where the engine expects a scene)
// ends the check as it would end the demo. A file that nothing reaches and that the engine refuses
// or cannot read at all gets a warning line instead (the script and music files, read by name, are
// passed over). Missing files are collected, not fatal: the result lists each with the file that
// names it, in the order they were met. The warning lines go into warnings when given, else to
// standard error.
std::vector<missing_file_c> FindMissingFiles(const std::vector<source_file_c> &files,
                                             std::string *warnings = nullptr);
