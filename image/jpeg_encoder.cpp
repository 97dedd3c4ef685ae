// JPEG encoding through libjpeg, into memory.
//
// As in the decoder, libjpeg's fatal error exit formats the library's message and jumps back to
// the setjmp in EncodeJpeg, which cleans up and raises the fatal error there, so that no C++
// exception ever unwinds through the library.

#include "image/jpeg_encoder.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

#include <jerror.h>

#include "base/error.h"
#include "image/image.h"

namespace {

const char *module = "IMAGE";

// The standard error manager and the destination, with the way back and the message of the
// failure. libjpeg holds the address of each part; client_data leads back to the whole.
struct jpeg_writer_c {
  jpeg_error_mgr manager;
  jpeg_destination_mgr destination;
  std::vector<uint8_t> *out;
  JOCTET buffer[16384];
  jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

jpeg_writer_c &WriterOf(j_common_ptr info) {
  return *static_cast<jpeg_writer_c *>(info->client_data);
}

// The library's own memory failures read as the engine's.
void OnFatalError(j_common_ptr info) {
  jpeg_writer_c &writer = WriterOf(info);
  int code = info->err->msg_code;
  if (code == JERR_OUT_OF_MEMORY || code == JERR_NO_BACKING_STORE)
    std::snprintf(writer.message, sizeof writer.message, "%s", "Out of memory!");
  else
    info->err->format_message(info, writer.message);
  std::longjmp(writer.jump, 1);
}

// Encoding our own pixels raises no warning worth showing.
void OnMessage(j_common_ptr) {}

// The destination: a buffer of the writer's, appended to the output whenever it is full and once
// more at the end.
void Append(j_compress_ptr info, size_t count) {
  jpeg_writer_c &writer = WriterOf(reinterpret_cast<j_common_ptr>(info));
  bool failed = false;
  try {
    writer.out->insert(writer.out->end(), writer.buffer, writer.buffer + count);
  } catch (...) {
    failed = true;
  }
  if (failed)
    ERREXIT(info, JERR_OUT_OF_MEMORY);
  writer.destination.next_output_byte = writer.buffer;
  writer.destination.free_in_buffer = sizeof writer.buffer;
}

void InitDestination(j_compress_ptr info) { Append(info, 0); }

// Called when the buffer is full: the whole buffer is written, whatever free_in_buffer says.
boolean EmptyOutputBuffer(j_compress_ptr info) {
  Append(info, sizeof WriterOf(reinterpret_cast<j_common_ptr>(info)).buffer);
  return TRUE;
}

void TermDestination(j_compress_ptr info) {
  jpeg_writer_c &writer = WriterOf(reinterpret_cast<j_common_ptr>(info));
  Append(info, sizeof writer.buffer - writer.destination.free_in_buffer);
}

// One row as the library takes it, R, G, B or grey, from any depth the encoder accepts.
void ConvertRow(const image_c &image, int32_t y, JSAMPROW line) {
  const uint8_t *pixel = image.pixels + int64_t(y) * image.RowSize();
  int32_t bytes = image.BytesPerPixel();
  int32_t red = image.depth > 0 ? 2 : 0; // positive depths are blue first
  for (int32_t x = 0; x < image.width; x++, pixel += bytes, line += 3) {
    line[0] = pixel[red];
    line[1] = pixel[1];
    line[2] = pixel[2 - red];
  }
}

// The encoding steps between the setjmp and the clean-up; any libjpeg error jumps out of them.
void WriteImage(jpeg_compress_struct &info, const image_c &image, int32_t quality) {
  bool grey = image.depth == 8;
  info.image_width = JDIMENSION(image.width);
  info.image_height = JDIMENSION(image.height);
  info.input_components = grey ? 1 : 3;
  info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality < 1 ? 1 : quality > 100 ? 100 : quality, TRUE);
  info.optimize_coding = TRUE;
  // The colour keeps the full resolution (no chroma subsampling): halving it would blur the
  // colour edges of a texture seen up close.
  info.comp_info[0].h_samp_factor = 1;
  info.comp_info[0].v_samp_factor = 1;
  jpeg_start_compress(&info, TRUE);
  // Grey and R, G, B rows go to the library as they are; other orders through a line of the
  // library's own, freed with the compressor.
  bool as_is = grey || image.depth == -24;
  JSAMPARRAY line = as_is ? nullptr
                          : info.mem->alloc_sarray(reinterpret_cast<j_common_ptr>(&info),
                                                   JPOOL_IMAGE, info.image_width * 3, 1);
  while (info.next_scanline < info.image_height) {
    int32_t y = int32_t(info.next_scanline);
    JSAMPROW row = as_is ? image.pixels + int64_t(y) * image.RowSize() : line[0];
    if (!as_is)
      ConvertRow(image, y, row);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
}

} // namespace

void EncodeJpeg(const image_c &image, const char *name, int32_t quality,
                std::vector<uint8_t> &jpeg) {
  jpeg.clear();
  if (image.depth != 8 && image.depth != 24 && image.depth != -24 && image.depth != 32 &&
      image.depth != -32)
    FatalError(module, name, "Unsupported color depth!");
  jpeg_compress_struct info{};
  jpeg_writer_c writer;
  writer.out = &jpeg;
  info.err = jpeg_std_error(&writer.manager);
  writer.manager.error_exit = OnFatalError;
  writer.manager.output_message = OnMessage;
  info.client_data = &writer;
  writer.destination.init_destination = InitDestination;
  writer.destination.empty_output_buffer = EmptyOutputBuffer;
  writer.destination.term_destination = TermDestination;

  if (setjmp(writer.jump) == 0) {
    jpeg_create_compress(&info);
    info.dest = &writer.destination;
    WriteImage(info, image, quality);
    jpeg_destroy_compress(&info);
    return;
  }
  jpeg_destroy_compress(&info);
  jpeg.clear();
  FatalError(module, name, writer.message);
}
