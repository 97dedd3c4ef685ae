#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "tools/archive_writer.h"
#include "tools/tree_access.h"

// LightWave objects name their pictures by the author's own absolute Windows paths
// ("C:\Users\...\IMAGE2.jpg", "\\server\share\...\IMAGE2.jpg"), which no tree holds. For each
// missing file named by an object by such a path, the file name alone is looked up (in any case)
// in the object's folder, then in the tree's root; when found inside the directory the engine
// asked from (names have no way up), every image name of the object that is that path ("TIMG"
// and "RIMG" of its surfaces) is rewritten to the found file's path relative to that directory,
// the object becomes prepared, and a line on the report says so. Returns how many names were
// rewritten; what is not found stays missing.
int ResolveWindowsPaths(std::vector<source_file_c> &files,
                        const std::vector<missing_file_c> &missing, std::FILE *report);

// Whether the name is an absolute Windows path: a drive letter, a colon and a backslash, or
// two backslashes.
bool IsAbsoluteWindowsPath(const std::string &name);

// Rewrites every surface image name ("TIMG", "RIMG") of a LightWave object in memory that is
// from into to, keeping every other byte and making the chunk and form sizes agree. Returns how
// many names changed. A form, chunk or sub-chunk that runs past its end is the loader's
// "Unexpected end of file!" (module "K7R", the name as item).
int RenameLwobImages(const char *name, std::vector<uint8_t> &bytes, const std::string &from,
                     const std::string &to);
