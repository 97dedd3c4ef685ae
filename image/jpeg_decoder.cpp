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

// libjpeg buffers the whole coefficient image (two bytes per sample) of a progressive or
// multi-scan file before it delivers the first line. Its working memory is bounded by what the
// largest acceptable image needs with four full-resolution components, and some room for its
// tables and line buffers; a file that needs more would have to spill to a backing store,
// which the library does not have, and fails with "Out of memory!".
const long working_memory = 4 * 2 * image_c::max_pixels + 16 * 1024 * 1024;

// The standard error manager, extended with the file's name, the way back and the message of
// the failure.
struct jpeg_reporter_c {
  jpeg_error_mgr manager; // first, so that the library's pointer to it is a pointer to this
  const char *name;
  jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void Fail(jpeg_reporter_c &reporter, const char *message) {
  std::snprintf(reporter.message, sizeof reporter.message, "%s", message);
  std::longjmp(reporter.jump, 1);
}

// The library's own memory failures read as the engine's, and so does its refusal of a side
// above 65500 pixels, which it makes before the engine's size limit could.
void OnFatalError(j_common_ptr info) {
  auto &reporter = *reinterpret_cast<jpeg_reporter_c *>(info->err);
  int code = info->err->msg_code;
  if (code == JERR_OUT_OF_MEMORY || code == JERR_NO_BACKING_STORE || code == JERR_IMAGE_TOO_BIG)
    Fail(reporter, "Out of memory!");
  info->err->format_message(info, reporter.message);
  std::longjmp(reporter.jump, 1);
}

// Warnings ("Corrupt JPEG data: ...") go to the engine's warning channel, as libpng's do. The
// library passes on only the first warning of a file (and no trace notes at trace level 0), so
// a damaged file gives one warning, not one per damaged block.
void OnMessage(j_common_ptr info) {
  auto &reporter = *reinterpret_cast<jpeg_reporter_c *>(info->err);
  char text[JMSG_LENGTH_MAX];
  info->err->format_message(info, text);
  bool failed = false;
  try {
    Warning(module, reporter.name, text);
  } catch (...) {
    failed = true; // the warning could not even be formatted: out of memory
  }
  if (failed)
    Fail(reporter, "Out of memory!");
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

// CMYK and YCCK files follow Adobe's convention of inverted samples (255 is no ink), which
// libjpeg keeps when it turns YCCK into CMYK. Each colour is then its inverted ink times the
// inverted black.
void CmykToRgb(const uint8_t *cmyk, uint8_t *rgb, uint32_t width) {
  for (uint32_t x = 0; x < width; x++, cmyk += 4, rgb += 3) {
    uint32_t k = cmyk[3];
    rgb[0] = uint8_t((cmyk[0] * k + 127) / 255);
    rgb[1] = uint8_t((cmyk[1] * k + 127) / 255);
    rgb[2] = uint8_t((cmyk[2] * k + 127) / 255);
  }
}

} // namespace

void DecodeJpeg(image_c &image, const char *name, const uint8_t *data, int32_t size,
                int32_t requested_depth) {
  image.Destroy();
  jpeg_decompress_struct info{};
  jpeg_reporter_c reporter;
  reporter.name = name;
  info.err = jpeg_std_error(&reporter.manager);
  reporter.manager.error_exit = OnFatalError;
  reporter.manager.output_message = OnMessage;
  jpeg_source_mgr source;
  source.next_input_byte = data;
  source.bytes_in_buffer = size > 0 ? size_t(size) : 0;
  source.init_source = InitSource;
  source.fill_input_buffer = FillInputBuffer;
  source.skip_input_data = SkipInputData;
  source.resync_to_restart = jpeg_resync_to_restart;
  source.term_source = TermSource;

  if (setjmp(reporter.jump) == 0) {
    jpeg_create_decompress(&info);
    info.mem->max_memory_to_use = working_memory;
    info.src = &source;
    jpeg_read_header(&info, TRUE);
    if (!image_c::IsAcceptableSize(info.image_width, info.image_height))
      Fail(reporter, "Out of memory!");
    int32_t magnitude = requested_depth < 0 ? -requested_depth : requested_depth;
    if (info.out_color_space == JCS_GRAYSCALE && magnitude > 8)
      info.out_color_space = JCS_RGB;
    else if (info.out_color_space == JCS_RGB && requested_depth == 8)
      info.out_color_space = JCS_GRAYSCALE;
    else if (info.out_color_space == JCS_UNKNOWN)
      info.out_color_space = JCS_RGB; // two, or five and more, components: libjpeg refuses
    bool cmyk = info.out_color_space == JCS_CMYK;
    jpeg_start_decompress(&info);

    int32_t components = cmyk ? 3 : info.output_components;
    int64_t row_size = int64_t(info.output_width) * components;
    int64_t bytes = row_size * info.output_height;
    image.pixels = new (std::nothrow) uint8_t[bytes > 0 ? bytes : 1];
    if (!image.pixels)
      Fail(reporter, "Out of memory!");
    image.width = int32_t(info.output_width);
    image.height = int32_t(info.output_height);
    image.depth = components == 1 ? 8 : -(components * 8);
    image.pad = 0;
    // CMYK lines arrive in a line of the library's own, freed with the decompressor.
    JSAMPARRAY cmyk_line = cmyk ? info.mem->alloc_sarray(reinterpret_cast<j_common_ptr>(&info),
                                                         JPOOL_IMAGE, info.output_width * 4, 1)
                                : nullptr;
    while (info.output_scanline < info.output_height) {
      JSAMPROW row = image.pixels + info.output_scanline * row_size;
      JSAMPROW line = cmyk ? cmyk_line[0] : row;
      // The source never suspends, so every call delivers a line; a zero would loop forever.
      if (jpeg_read_scanlines(&info, &line, 1) != 1)
        ERREXIT(&info, JERR_INPUT_EOF);
      if (cmyk)
        CmykToRgb(line, row, info.output_width);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return;
  }
  jpeg_destroy_decompress(&info);
  image.Destroy();
  FatalError(module, name, reporter.message);
}
