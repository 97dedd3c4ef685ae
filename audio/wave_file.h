#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/sound_output.h"

class ollfile_c;

// Records music into a 16-bit PCM WAV file as a sound card would play it, with the program's
// clock standing in for the card's: from the file's start, every second on the clock is one
// second of the file. Written audio queues and plays back to back; while nothing
// is queued the file gets silence. Nothing waits: a capture runs on a clock that steps once per
// tick (fixed_step_clock_c), and the file stays in step with it. Closing ends the file at the
// clock's time, dropping what is still queued unless waiting on close is on, in which case the
// queue plays out into the file first. The header is brought up to date every second of sound,
// so the file of a recording that is killed is still readable. File errors are those of the file
// layer, with the file's name.
class wave_file_c : public sound_output_c {
public:
  wave_file_c();
  wave_file_c(const wave_file_c &) = delete;
  wave_file_c &operator=(const wave_file_c &) = delete;
  ~wave_file_c() override;

  // Creates the file for PCM at the rate with one or two channels of 16-bit samples; its first
  // sample is at the clock reading start (a file opened later begins with silence since then).
  // False, with no file made, for the same formats and block sizes a sound card output refuses.
  bool Open(const char *file_name, uint32_t start, int32_t rate, bool stereo, int32_t bits,
            int32_t block_length, int32_t blocks);
  bool IsOpen() const { return file != nullptr; }

  void Write(const void *data, int32_t count) override;
  // Brings the file up to the clock's time.
  void Flush() override;
  void SetWaitOnClose(bool wait) override { wait_on_close = wait; }
  // As many chunks as keep the queue from running dry up to the clock's next reading, with one
  // block to spare: the music is decoded in step with the clock, and the queue holds no more
  // than that however long the music is.
  int32_t ChunksWanted(int32_t chunk_bytes) const override;
  // Bytes written to the file's queue and not yet in the file.
  size_t GetQueuedBytes() const { return queue.size() - queue_start; }
  // Ends the file (see above), writes the final sizes into its header and closes it.
  void Close();

private:
  void Finish();
  void PlayUntil(uint64_t frame);
  // Sample frames from the file's start to the clock reading.
  uint64_t FramesDue(uint32_t reading) const;
  void WriteSilence(uint64_t frames);
  // Writes the sizes of what the file holds now into its header.
  void WriteHeader();

  std::string name; // the file layer keeps names by reference
  std::unique_ptr<ollfile_c> file;
  int32_t rate = 0;
  int32_t frame_size = 0;     // bytes per sample frame: channels × 2
  int32_t block_bytes = 0;    // one block of the output, the queue's margin
  uint32_t start = 0;         // clock reading at the file's first sample
  uint64_t played = 0;        // sample frames in the file
  uint64_t header_frames = 0; // sample frames the header counts
  std::vector<uint8_t> queue;
  size_t queue_start = 0; // bytes of the queue already in the file
  bool wait_on_close = true;
};
