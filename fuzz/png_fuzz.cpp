// PNG decoding at every depth, followed by the texture-fitting resize; then the decoding that
// keeps an alpha channel, as pictures are prepared for packing.

#include "fuzz/image_decoding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  DecodeEveryWay(DecodePng, data, size);
  ExpectingFatalErrors([&] {
    image_c colour, alpha;
    DecodePngWithAlpha(colour, alpha, fuzz_files_c::input_name, data, int32_t(size));
  });
  return 0;
}
