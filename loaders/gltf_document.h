#pragma once

#include <string>
#include <vector>

#include "loaders/gltf_library.h"

class ifsfile_c;

// A glTF 2.0 file read by the parser library into its document model, with everything the
// library leaves unchecked about the container checked here: a binary file's header and chunks
// must lie within the file. Buffers named by the file are read through the file layer,
// relative to the glTF file's own folder; pictures are only collected here (see gltf_images).
// Errors are fatal with module "K7R" and the glTF file as item: "Unexpected end of file!" for a
// container that its own sizes overrun, "Invalid glTF file!" for JSON that is malformed or of a
// wrong type, "Unsupported glTF extension NAME!" for a required extension the engine does not
// read; a missing buffer file is the file layer's "File does not exist!" with its name.

// A binary glTF (the magic "glTF", version 2), or JSON text whose "asset" object has a
// "version" of "2.0" (or a later 2.x).
bool IsGltfFile(const ifsfile_c &file);

// Reads the file into the model.
void ParseGltf(const ifsfile_c &file, tinygltf::Model &model);

// The folder part of a file's name as the engine opens it (up to and including the last
// backslash), relative to the current directory.
std::string FolderOf(const ifsfile_c &file);

// The engine's name for a relative URI of a glTF file: percent escapes decoded and slashes made
// backslashes, after the folder of the glTF file.
std::string GltfFileName(const std::string &folder, const std::string &uri);

// Whether a URI holds its data ("data:") instead of naming a file.
bool IsDataUri(const std::string &uri);

// The files a glTF file names (its external buffers and pictures), as GltfFileName gives them,
// in the order the file lists them. Errors as ParseGltf's for the container and the JSON.
std::vector<std::string> GltfReferences(const ifsfile_c &file);
