#pragma once

#include <cstdint>

// The MPEG audio decoder (layers I to III) that the music object drives, over libmpg123, with
// its two inputs: a stream over bytes in memory, and a stream over a leading range of another
// input (used to leave a trailing tag out of decoding).

enum seek_origin_e { SEEK_FROM_START, SEEK_FROM_CURRENT, SEEK_FROM_END };

// An input stream over bytes that the caller keeps alive.
class memory_input_c {
public:
  void Open(const uint8_t *bytes, int32_t size);
  void Close();
  // Moves the position; returns it, or -1 (position unchanged) when it would leave the bytes.
  int32_t Seek(int32_t offset, seek_origin_e origin);
  // Copies up to count bytes from the position; returns how many.
  int32_t Read(void *buffer, int32_t count);
  int32_t Length() const { return size; }
  const uint8_t *Bytes() const { return bytes; }

private:
  const uint8_t *bytes = nullptr;
  int32_t size = 0;
  int32_t position = 0;
};

// An input stream that sees only the bytes [offset, offset + length) of a memory input.
class range_input_c {
public:
  void Open(memory_input_c &input, int32_t offset, int32_t length);
  void Close();
  int32_t Seek(int32_t offset, seek_origin_e origin);
  int32_t Read(void *buffer, int32_t count);
  int32_t Length() const { return length; }

private:
  memory_input_c *input = nullptr;
  int32_t start = 0;
  int32_t length = 0;
  int32_t position = 0;
};

struct mpg123_handle_struct;

// Decodes an MPEG audio stream into 16-bit native-endian PCM at the stream's own rate and
// channel count.
class mpeg_decoder_c {
public:
  mpeg_decoder_c() = default;
  mpeg_decoder_c(const mpeg_decoder_c &) = delete;
  mpeg_decoder_c &operator=(const mpeg_decoder_c &) = delete;
  ~mpeg_decoder_c() { Close(); }

  // Opens the decoder over the input and reads up to the first frame; false when the input
  // holds no MPEG audio.
  bool Open(range_input_c &input);
  void Close();
  int32_t GetRate() const { return rate; }
  bool IsStereo() const { return stereo; }

  // True once all input has been decoded and no decoded bytes are left.
  bool AtEnd() const { return at_end; }
  // Decodes up to count bytes of PCM; returns how many (0 at the end).
  int32_t Read(void *buffer, int32_t count);
  // Goes to the sample frame (one sample of every channel) counted from the start of the
  // stream; past the end the decoder is at its end. An exact seek decodes up to the frame, so
  // that what follows is bit for bit what a decode from the start gives; the other one is fast
  // but may differ in the last bit of a few samples.
  void Seek(int64_t frame, bool exact);

private:
  mpg123_handle_struct *handle = nullptr;
  int32_t rate = 0;
  bool stereo = false;
  bool at_end = false;
};
