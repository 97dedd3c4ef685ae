#include "audio/wave_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>

#include "files/llfile.h"
#include "platform/clock.h"

namespace {

const int32_t header_size = 44;
// The largest data chunk whose size still fits the header's 32-bit RIFF size.
const uint64_t max_data_bytes = 0xFFFFFFFFu - (header_size - 8);

void PutLE(uint8_t *at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; i++)
    at[i] = uint8_t(value >> (8 * i));
}

// The canonical 44-byte header of a PCM WAV file with data_bytes of samples.
void MakeHeader(uint8_t *header, int32_t rate, int32_t channels, uint32_t data_bytes) {
  std::memcpy(header, "RIFF\0\0\0\0WAVEfmt ", 16);
  PutLE(header + 4, data_bytes + (header_size - 8), 4);
  PutLE(header + 16, 16, 4);                            // format chunk size
  PutLE(header + 20, 1, 2);                             // PCM
  PutLE(header + 22, uint32_t(channels), 2);            // channels
  PutLE(header + 24, uint32_t(rate), 4);                // sample frames per second
  PutLE(header + 28, uint32_t(rate * channels * 2), 4); // bytes per second
  PutLE(header + 32, uint32_t(channels * 2), 2);        // bytes per sample frame
  PutLE(header + 34, 16, 2);                            // bits per sample
  std::memcpy(header + 36, "data", 4);
  PutLE(header + 40, data_bytes, 4);
}

} // namespace

wave_file_c::wave_file_c() = default;

wave_file_c::~wave_file_c() { Close(); }

bool wave_file_c::Open(const char *file_name, uint32_t start_reading, int32_t sample_rate,
                       bool stereo, int32_t bits, int32_t block_length, int32_t blocks) {
  Close();
  int32_t channels = stereo ? 2 : 1;
  if (bits != 16 || sample_rate <= 0 || block_length <= 0 || blocks <= 0 ||
      block_length > INT32_MAX / (channels * 2))
    return false;
  name = file_name;
  file.reset(new ollfile_c(name.c_str()));
  uint8_t header[header_size];
  MakeHeader(header, sample_rate, channels, 0);
  file->Write(header, header_size);
  rate = sample_rate;
  frame_size = channels * 2;
  block_bytes = block_length;
  start = start_reading;
  played = 0;
  header_frames = 0;
  queue.clear();
  queue_start = 0;
  wait_on_close = true;
  return true;
}

uint64_t wave_file_c::FramesDue(uint32_t reading) const {
  double seconds = ElapsedSeconds(start, reading);
  return uint64_t(std::llround(seconds * rate));
}

int32_t wave_file_c::ChunksWanted(int32_t chunk_bytes) const {
  if (!file || chunk_bytes <= 0)
    return 0;
  const uint32_t now = GetMilliseconds();
  // Where the sound runs out: after the queue, or now when silence fills the file up to now.
  const uint64_t covered = std::max(played + GetQueuedBytes() / size_t(frame_size), FramesDue(now));
  const uint64_t needed = FramesDue(now + 1) + uint64_t(block_bytes / frame_size);
  if (covered >= needed)
    return 0;
  const uint64_t chunk_frames = uint64_t(std::max(chunk_bytes / frame_size, 1));
  return int32_t(
      std::min<uint64_t>((needed - covered + chunk_frames - 1) / chunk_frames, INT32_MAX));
}

void wave_file_c::WriteSilence(uint64_t frames) {
  static const uint8_t zeros[4096] = {};
  uint64_t bytes = frames * uint64_t(frame_size);
  while (bytes > 0) {
    int32_t n = int32_t(std::min<uint64_t>(bytes, sizeof zeros));
    file->Write(zeros, n);
    bytes -= uint64_t(n);
  }
}

// Moves the file on to the given sample frame: queued audio first, silence when the queue has
// run dry.
void wave_file_c::PlayUntil(uint64_t frame) {
  if (frame <= played)
    return;
  uint64_t queued = (queue.size() - queue_start) / size_t(frame_size);
  uint64_t from_queue = std::min(queued, frame - played);
  size_t bytes = size_t(from_queue) * size_t(frame_size);
  for (size_t done = 0; done < bytes;) {
    int32_t n = int32_t(std::min<size_t>(bytes - done, 1 << 20));
    file->Write(queue.data() + queue_start + done, n);
    done += size_t(n);
  }
  queue_start += bytes;
  WriteSilence(frame - played - from_queue);
  played = frame;
  // A recording that is killed leaves a file a player can read: the header follows the data
  // every second of sound.
  if (played >= header_frames + uint64_t(rate))
    WriteHeader();
  // Drop what has been written once it is the larger part of the buffer, so that the queue
  // holds only what is still to play without moving its bytes on every write.
  if (queue_start > queue.size() / 2) {
    queue.erase(queue.begin(), queue.begin() + std::ptrdiff_t(queue_start));
    queue_start = 0;
  }
}

void wave_file_c::Write(const void *data, int32_t count) {
  if (!file || count <= 0)
    return;
  PlayUntil(FramesDue(GetMilliseconds()));
  const uint8_t *bytes = static_cast<const uint8_t *>(data);
  queue.insert(queue.end(), bytes, bytes + count);
}

void wave_file_c::Flush() {
  if (file)
    PlayUntil(FramesDue(GetMilliseconds()));
}

void wave_file_c::Close() {
  if (!file)
    return;
  if (std::uncaught_exceptions() > 0) {
    // Closing while another fatal error unwinds: a failing disk must not raise a second one
    // (which would end the program before the first is reported), so it goes unreported.
    try {
      Finish();
    } catch (...) {
    }
  } else {
    Finish();
  }
  file.reset();
  queue.clear();
  queue_start = 0;
}

void wave_file_c::Finish() {
  PlayUntil(FramesDue(GetMilliseconds()));
  if (wait_on_close)
    PlayUntil(played + (queue.size() - queue_start) / size_t(frame_size));
  WriteHeader();
  file->Close();
}

void wave_file_c::WriteHeader() {
  uint64_t data_bytes = std::min(played * uint64_t(frame_size), max_data_bytes);
  uint8_t header[header_size];
  MakeHeader(header, rate, frame_size / 2, uint32_t(data_bytes));
  file->WriteAt(0, header, header_size);
  header_frames = played;
}
