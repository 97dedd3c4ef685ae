// PNG decoding at every depth, followed by the texture-fitting resize.

#include "fuzz/image_decoding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  DecodeEveryWay(DecodePng, data, size);
  return 0;
}
