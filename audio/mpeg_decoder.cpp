#include "audio/mpeg_decoder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sys/types.h>

#include <mpg123.h>

namespace {

// Where a seek of offset from origin lands in a stream of the given length and position, or
// -1 outside [0, length].
int64_t SeekTarget(int64_t position, int64_t length, int64_t offset, seek_origin_e origin) {
  int64_t base = origin == SEEK_FROM_START ? 0 : origin == SEEK_FROM_CURRENT ? position : length;
  int64_t target = base + offset;
  return target < 0 || target > length ? -1 : target;
}

} // namespace

void memory_input_c::Open(const uint8_t *data, int32_t data_size) {
  bytes = data;
  size = data_size;
  position = 0;
}

void memory_input_c::Close() { Open(nullptr, 0); }

int32_t memory_input_c::Seek(int32_t offset, seek_origin_e origin) {
  int64_t target = SeekTarget(position, size, offset, origin);
  if (target >= 0)
    position = int32_t(target);
  return int32_t(target);
}

int32_t memory_input_c::Read(void *buffer, int32_t count) {
  int32_t n = std::max(0, std::min(count, size - position));
  if (n)
    std::memcpy(buffer, bytes + position, size_t(n));
  position += n;
  return n;
}

void range_input_c::Open(memory_input_c &memory, int32_t offset, int32_t range_length) {
  input = &memory;
  start = std::clamp(offset, 0, memory.Length());
  length = std::clamp(range_length, 0, memory.Length() - start);
  position = 0;
}

void range_input_c::Close() {
  input = nullptr;
  start = length = position = 0;
}

int32_t range_input_c::Seek(int32_t offset, seek_origin_e origin) {
  int64_t target = SeekTarget(position, length, offset, origin);
  if (target >= 0)
    position = int32_t(target);
  return int32_t(target);
}

int32_t range_input_c::Read(void *buffer, int32_t count) {
  if (!input)
    return 0;
  int32_t n = std::max(0, std::min(count, length - position));
  input->Seek(start + position, SEEK_FROM_START);
  n = input->Read(buffer, n);
  position += n;
  return n;
}

namespace {

// libmpg123 reads the range input through these.
ssize_t ReadRange(void *input, void *buffer, size_t count) {
  int32_t n = int32_t(std::min<size_t>(count, INT32_MAX));
  return static_cast<range_input_c *>(input)->Read(buffer, n);
}

off_t SeekRange(void *input, off_t offset, int whence) {
  if (offset < INT32_MIN || offset > INT32_MAX)
    return -1;
  seek_origin_e origin = whence == SEEK_SET   ? SEEK_FROM_START
                         : whence == SEEK_CUR ? SEEK_FROM_CURRENT
                                              : SEEK_FROM_END;
  return static_cast<range_input_c *>(input)->Seek(int32_t(offset), origin);
}

} // namespace

bool mpeg_decoder_c::Open(range_input_c &input) {
  Close();
#if MPG123_API_VERSION < 46
  static const bool initialised = mpg123_init() == MPG123_OK;
  if (!initialised)
    return false;
#endif
  handle = mpg123_new(nullptr, nullptr);
  if (!handle)
    return false;
  // Any rate the decoder knows, in the stream's own channel mode, always 16-bit signed.
  const long *rates;
  size_t rate_count;
  mpg123_rates(&rates, &rate_count);
  int channels = 0;
  int encoding = 0;
  long stream_rate = 0;
  bool ok = mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0) == MPG123_OK &&
            mpg123_format_none(handle) == MPG123_OK;
  for (size_t i = 0; ok && i < rate_count; i++)
    ok = mpg123_format(handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16) ==
         MPG123_OK;
  ok = ok && mpg123_replace_reader_handle(handle, ReadRange, SeekRange, nullptr) == MPG123_OK &&
       mpg123_open_handle(handle, &input) == MPG123_OK &&
       mpg123_getformat(handle, &stream_rate, &channels, &encoding) == MPG123_OK;
  if (!ok || stream_rate <= 0 || stream_rate > INT32_MAX) {
    Close();
    return false;
  }
  rate = int32_t(stream_rate);
  stereo = channels == 2;
  at_end = false;
  return true;
}

void mpeg_decoder_c::Close() {
  if (handle) {
    mpg123_close(handle);
    mpg123_delete(handle);
    handle = nullptr;
  }
  at_end = true;
}

int32_t mpeg_decoder_c::Read(void *buffer, int32_t count) {
  int32_t total = 0;
  unsigned char *out = static_cast<unsigned char *>(buffer);
  while (!at_end && total < count) {
    size_t done = 0;
    int result = mpg123_read(handle, out + total, size_t(count - total), &done);
    total += int32_t(done);
    // A stream that ends, or breaks beyond what the decoder can resynchronise on, ends the
    // music; a format change within the stream is taken as it comes.
    if (result != MPG123_OK && result != MPG123_NEW_FORMAT)
      at_end = true;
  }
  return total;
}

void mpeg_decoder_c::Seek(int64_t frame, bool exact) {
  if (!handle)
    return;
  if (!exact) {
    at_end = frame < 0 || frame > INT32_MAX || mpg123_seek(handle, off_t(frame), SEEK_SET) < 0;
    return;
  }
  // Decoding after a seek starts the synthesis filters afresh, which can change the last bit
  // of a few samples; decoding everything before the frame gives the very samples a decode
  // from the start gives.
  // (A seek back to the start is not a fresh start either: the stream is decoded forward from
  // where it stands, which after a replay is its start.)
  int64_t position = mpg123_tell(handle);
  if (position < 0 || position > frame) {
    mpg123_seek(handle, 0, SEEK_SET);
    position = 0;
  }
  const int64_t frame_size = stereo ? 4 : 2;
  static uint8_t scratch[65536];
  for (int64_t left = (frame - position) * frame_size; left > 0 && !at_end;) {
    const int32_t n = Read(scratch, int32_t(std::min<int64_t>(left, sizeof scratch)));
    if (n == 0)
      break;
    left -= n;
  }
}
