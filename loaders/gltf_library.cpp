// The glTF parser's code, compiled once for the engine from its header.

// The library writes files with std::ofstream even without its file system code.
#include <fstream>

#define TINYGLTF_IMPLEMENTATION
#include "loaders/gltf_library.h"
