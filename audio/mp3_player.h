#pragma once

#include <cstdint>

#include "audio/mpeg_decoder.h"
#include "files/fshell.h"
#include "platform/wave_output.h"
#include "script/demo_object.h"

class demo_c;
class script_c;

// The soundtrack: an MP3 file held whole in memory, decoded one chunk of block-length seconds
// per tick while a "PLAY" event exists, and queued on the sound card, which sets the pace.
// Module "DEMO", item the file name.
class mp3_player_object_c : public demo_object_c {
public:
  // Decodes and queues one chunk per Update. Destroying it stops the sound at once when the
  // output is closed, instead of letting the queue play out.
  class play_event_c : public demo_event_c {
  public:
    play_event_c(const char *event_name, mpeg_decoder_c &decoder, wave_output_c &wave_output,
                 int32_t chunk_size);
    ~play_event_c() override;
    bool Update() override;

  private:
    mpeg_decoder_c &decoder;
    wave_output_c &wave_output;
    uint8_t *chunk;
    int32_t chunk_size;
  };

  mp3_player_object_c(const char *object_name, const char *file_name, float block_length,
                      int32_t blocks);
  ~mp3_player_object_c() override;

  void AddEvent(script_c &script) override;
  void RemoveEvent(script_c &script) override;
  bool Update() override;

  int32_t GetChunkSize() const { return chunk_size; }
  const range_input_c &GetRangeInput() const { return range_input; }
  const wave_output_c &GetWaveOutput() const { return wave_output; }
  const play_event_c *GetEvent() const { return event; }

private:
  ifsfile_c file;
  memory_input_c memory_input;
  range_input_c range_input;
  mpeg_decoder_c decoder;
  wave_output_c wave_output;
  int32_t chunk_size = 0;
  play_event_c *event = nullptr;
};

// Builds the "MP3_PLAYER" object of an "AddObject" line: argument 3 is the file;
// "BLOCKS"/"BLKS" (default 128) and "BLOCK_LENGTH"/"BLKLEN" (default 0.25 s) shape the output.
demo_object_c *CreateMp3Player(demo_c &demo, script_c &script, const char *name);
