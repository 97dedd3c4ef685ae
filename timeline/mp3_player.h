#pragma once

#include <cstdint>

#include "audio/mpeg_decoder.h"
#include "audio/wave_file.h"
#include "files/fshell.h"
#include "platform/wave_output.h"
#include "timeline/demo_object.h"

class demo_c;
class script_c;

// The soundtrack: an MP3 file held whole in memory, decoded one chunk of block-length seconds
// per tick while a "PLAY" event exists, and queued on the sound card, which sets the pace.
// While a music_capture_scope_c is in force, the chunks go into that WAV file instead, in
// step with the program's clock. Module "DEMO", item the file name.
class mp3_player_object_c : public demo_object_c {
public:
  // Decodes and queues the chunks the output wants (one a tick for a sound card, what the
  // clock's next step takes for a capture) per Update. Destroying it stops the sound at once when
  // the output is closed, instead of letting the queue play out.
  class play_event_c : public demo_event_c {
  public:
    play_event_c(const char *event_name, mpeg_decoder_c &decoder, sound_output_c &output,
                 int32_t chunk_size);
    ~play_event_c() override;
    bool Update() override;
    // Notes when the music started, as Update does, and decodes nothing.
    void Replay() override;
    // Whether the music has started, and the clock reading of its first sample.
    bool HasStarted() const { return started; }
    uint32_t GetStart() const { return start; }

  private:
    void Start();

    mpeg_decoder_c &decoder;
    sound_output_c &output;
    uint8_t *chunk;
    int32_t chunk_size;
    bool started = false;
    uint32_t start = 0;
  };

  mp3_player_object_c(const char *object_name, const char *file_name, float block_length,
                      int32_t blocks);
  ~mp3_player_object_c() override;

  void AddEvent(script_c &script) override;
  void RemoveEvent(script_c &script) override;
  bool Update() override;
  void Replay() override;
  // After a replay the music goes on from the sample it would have reached by now: the decoder
  // seeks there, a capture's sound file starts anew at this moment, and the first chunk is
  // queued at once so that the sound runs on without a gap.
  void Resume() override;
  void Pause(bool paused) override { output->Pause(paused); }

  int32_t GetChunkSize() const { return chunk_size; }
  const range_input_c &GetRangeInput() const { return range_input; }
  const wave_output_c &GetWaveOutput() const { return wave_output; }
  const wave_file_c &GetWaveFile() const { return wave_file; }
  const play_event_c *GetEvent() const { return static_cast<const play_event_c *>(events.Head()); }

private:
  ifsfile_c file;
  memory_input_c memory_input;
  range_input_c range_input;
  mpeg_decoder_c decoder;
  wave_output_c wave_output;
  wave_file_c wave_file;            // stands in for the sound card in a capture
  sound_output_c *output = nullptr; // whichever of the two is open
  int32_t chunk_size = 0;
  int32_t blocks;
  virtual_dl_node_c<demo_event_c> events; // the one play event, while there is one
};

// Builds the "MP3_PLAYER" object of an "AddObject" line: argument 3 is the file;
// "BLOCKS"/"BLKS" (default 128) and "BLOCK_LENGTH"/"BLKLEN" (default 0.25 s) shape the output.
demo_object_c *CreateMp3Player(demo_c &demo, script_c &script, const char *name);

// Where music objects made while a music_capture_scope_c lives send their sound: the WAV file it
// names instead of the sound card, with the clock reading at its first sample, so that music
// that starts late in the demo starts as late in the file. A null name (the default) plays it.
// The name is kept by reference. A capture holds the sound of one music object: a second one
// would write over the file.
struct music_capture_c {
  const char *wav_file_name = nullptr;
  uint32_t start = 0;
};
class music_capture_setting_c {
  friend class scoped_setting_c<music_capture_setting_c>;
  using value_t = music_capture_c;
  static music_capture_c Install(music_capture_c capture);
};
using music_capture_scope_c = scoped_setting_c<music_capture_setting_c>;
