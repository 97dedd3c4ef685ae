#pragma once

#include <cstdint>

// Where decoded music goes, block by block: the sound card (wave_output_c), or a file that
// records it. Writes are 16-bit PCM in the format the output was opened with.
class sound_output_c {
public:
  virtual ~sound_output_c() = default;
  virtual void Write(const void *data, int32_t count) = 0;
  // Hands what has been written so far on, even if it does not fill a block.
  virtual void Flush() = 0;
  // Whether closing lets the audio still queued play out (it does unless told otherwise).
  virtual void SetWaitOnClose(bool wait) = 0;
  // Holds the playback where it is, or lets it go on; a recording runs on the program's clock
  // and needs no holding.
  virtual void Pause(bool) {}
  // How many chunks of chunk_bytes the player decodes for it in this tick. A sound card takes
  // one a tick and sets the pace itself by how fast it plays its blocks.
  virtual int32_t ChunksWanted(int32_t chunk_bytes) const {
    (void)chunk_bytes;
    return 1;
  }
};
