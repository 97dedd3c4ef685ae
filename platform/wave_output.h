#pragma once

#include <cstdint>
#include <deque>

#include "platform/sound_output.h"

// A wave output stream on the default sound device, fed by polling: no callback of the device
// reaches the program. The stream keeps a fixed number of blocks of block length × channels ×
// bytes per sample; writes fill the current block in order, and every full block is handed to
// the device, which plays the blocks back to back. A write that needs a block while all of them
// are queued on the device waits, in sleeps of 20 ms, until the device has played one.
class wave_output_c : public sound_output_c {
public:
  wave_output_c() = default;
  wave_output_c(const wave_output_c &) = delete;
  wave_output_c &operator=(const wave_output_c &) = delete;
  ~wave_output_c() override { Close(); }

  // Opens the device for PCM at the rate, with one or two channels of 16-bit samples; false
  // when the device cannot be opened or the block sizes are unusable.
  bool Open(int32_t rate, bool stereo, int32_t bits, int32_t block_length, int32_t blocks);
  bool IsOpen() const { return device != 0; }

  void Write(const void *data, int32_t count) override;
  // Hands the partly filled block, if any, to the device.
  void Flush() override;
  // Whether Close waits for the queued audio to play out (it does unless told otherwise).
  void SetWaitOnClose(bool wait) override { wait_on_close = wait; }
  void Pause(bool paused) override;
  // Whether the device holds its playback now.
  bool IsPaused() const;
  // Flushes, waits for the queue to play out unless waiting was switched off (polling every
  // 50 ms), then stops and closes the device, or hands it to the sound device keeper if one
  // lives and holds no device yet.
  void Close();

  // Bytes handed to the device so far, and how many of them it has played.
  uint64_t GetSubmittedBytes() const { return submitted; }
  uint64_t GetPlayedBytes() const;
  int32_t GetBlockSize() const { return block_size; }
  int32_t GetBlockCount() const { return blocks; }

private:
  void Submit();
  void WaitForFreeBlock();
  void ForgetPlayedBlocks();
  bool DeviceStopped() const;

  uint32_t device = 0;
  int32_t rate = 0, channels = 0;
  uint8_t *block = nullptr; // the block being filled
  int32_t block_size = 0;
  int32_t fill = 0;
  int32_t blocks = 0;
  int32_t device_latency_ms = 0;
  uint64_t submitted = 0;
  std::deque<uint64_t> queued_ends; // end position of every block on the device, oldest first
  bool wait_on_close = true;
};

// Keeps the sound device open from one wave output stream to the next while it lives (the
// author's window, whose demo and its music are built anew at every seek and reload): closing a
// device makes the program wait until the device's own buffer has drained, about a quarter of a
// second. A stream that closes hands its device over, silenced and held; the next stream opened
// at the same rate and channel count takes it back, emptied, and plays on it. A stream that
// wants another format closes the kept device first. The kept device is closed with the keeper,
// which must outlive the streams.
class sound_device_keeper_c {
public:
  sound_device_keeper_c();
  sound_device_keeper_c(const sound_device_keeper_c &) = delete;
  sound_device_keeper_c &operator=(const sound_device_keeper_c &) = delete;
  ~sound_device_keeper_c();

private:
  friend class wave_output_c;
  // Closes the kept device, if any.
  void Drop();

  const sound_device_keeper_c *outer;
  uint32_t device = 0;
  int32_t rate = 0, channels = 0, latency_ms = 0;
};
