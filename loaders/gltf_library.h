#pragma once

// The glTF parser's declarations, with the switches every file that includes them must share:
// pictures are decoded by the engine's own decoders and every file is read through the engine's
// file layer, so the library's image loading, image writing and file system code are left out.
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#define TINYGLTF_NO_FS
#include <tiny_gltf.h>
