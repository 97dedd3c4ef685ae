// JPEG decoding through libjpeg, from a file in memory.
//
// libjpeg's fatal error exit formats the library's message and jumps back to the setjmp in
// DecodeJpeg, which cleans up and raises the fatal error there, so that no C++ exception ever
// unwinds through the library.

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

#include <jpeglib.h>

#include <jerror.h>

#include "base/error.h"
#include "image/decoders.h"
#include "image/image.h"

namespace {

const char *module = "IMAGE";

// The standard error manager, extended with the way back and the message of the failure.
struct jpeg_failure_c {
  jpeg_error_mgr manager; // first, so that the library's pointer to it is a pointer to this
  jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void OnFatalError(j_common_ptr info) {
  auto *failure = reinterpret_cast<jpeg_failure_c *>(info->err);
  info->err->format_message(info, failure->message);
  std::longjmp(failure->jump, 1);
}

[[noreturn]] void Fail(jpeg_failure_c &failure, const char *message) {
  std::snprintf(failure.message, sizeof failure.message, "%s", message);
  std::longjmp(failure.jump, 1);
}

// The source: the whole file is the one buffer. Asking for more data means the file ended early.
void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

boolean FillInputBuffer(j_decompress_ptr info) {
  ERREXIT(info, JERR_INPUT_EOF);
  return TRUE;
}

void SkipInputData(j_decompress_ptr info, long count) {
  if (count <= 0)
    return;
  jpeg_source_mgr *source = info->src;
  size_t skipped =
      size_t(count) < source->bytes_in_buffer ? size_t(count) : source->bytes_in_buffer;
  source->next_input_byte += skipped;
  source->bytes_in_buffer -= skipped;
}

} // namespace

void DecodeJpeg(image_c &image, const char *name, const uint8_t *data, int32_t size,
                int32_t requested_depth) {
  image.Destroy();
  jpeg_decompress_struct info{};
  jpeg_failure_c failure;
  info.err = jpeg_std_error(&failure.manager);
  failure.manager.error_exit = OnFatalError;
  jpeg_source_mgr source;
  source.next_input_byte = data;
  source.bytes_in_buffer = size > 0 ? size_t(size) : 0;
  source.init_source = InitSource;
  source.fill_input_buffer = FillInputBuffer;
  source.skip_input_data = SkipInputData;
  source.resync_to_restart = jpeg_resync_to_restart;
  source.term_source = TermSource;

  if (setjmp(failure.jump) == 0) {
    jpeg_create_decompress(&info);
    info.src = &source;
    jpeg_read_header(&info, TRUE);
    int32_t magnitude = requested_depth < 0 ? -requested_depth : requested_depth;
    if (info.out_color_space == JCS_GRAYSCALE && magnitude > 8)
      info.out_color_space = JCS_RGB;
    else if (info.out_color_space == JCS_RGB && requested_depth == 8)
      info.out_color_space = JCS_GRAYSCALE;
    jpeg_start_decompress(&info);

    int32_t components = info.output_components;
    int32_t depth = components == 1 ? 8 : -(components * 8);
    // Sizes in 64 bits: a declared size whose byte count does not fit 32 bits is refused
    // rather than wrapped around.
    int64_t row_size = int64_t(info.output_width) * components;
    int64_t bytes = row_size * info.output_height;
    if (bytes > INT32_MAX)
      Fail(failure, "Out of memory!");
    image.pixels = new (std::nothrow) uint8_t[bytes > 0 ? bytes : 1];
    if (!image.pixels)
      Fail(failure, "Out of memory!");
    image.width = int32_t(info.output_width);
    image.height = int32_t(info.output_height);
    image.depth = depth;
    image.pad = 0;
    while (info.output_scanline < info.output_height) {
      JSAMPROW row = image.pixels + info.output_scanline * row_size;
      // The source never suspends, so every call delivers a line; a zero would loop forever.
      if (jpeg_read_scanlines(&info, &row, 1) != 1)
        ERREXIT(&info, JERR_INPUT_EOF);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return;
  }
  jpeg_destroy_decompress(&info);
  image.Destroy();
  FatalError(module, name, failure.message);
}
