#include "timeline/mp3_player.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "base/error.h"
#include "base/strings.h"
#include "platform/clock.h"
#include "script/script.h"

namespace {

const char *module = "DEMO";
const int32_t tag_size = 128; // an ID3 version 1 tag at the end of the file
music_capture_c capture;

} // namespace

mp3_player_object_c::mp3_player_object_c(const char *object_name, const char *file_name,
                                         float block_length, int32_t block_count)
    : demo_object_c(object_name), file(file_name), blocks(block_count) {
  memory_input.Open(file.GetData(), file.GetSize());
  char tag[3] = {0, 0, 0};
  if (memory_input.Seek(-tag_size, SEEK_FROM_END) >= 0)
    memory_input.Read(tag, 3);
  int32_t length = memory_input.Length();
  if (std::memcmp(tag, "TAG", 3) == 0)
    length -= tag_size;
  range_input.Open(memory_input, 0, length);
  if (!decoder.Open(range_input))
    FatalError(module, file_name, "Could not open audio mpeg!");
  // The byte count of block-length seconds of 16-bit audio, truncated toward zero. Values
  // beyond what a block can hold are left to the wave output to refuse.
  float bytes = float(decoder.GetRate()) * 2 * (decoder.IsStereo() ? 2 : 1) * block_length;
  chunk_size = bytes >= 0 && bytes < float(INT32_MAX) ? int32_t(bytes) : 0;
  bool opened;
  if (capture.wav_file_name) {
    opened = wave_file.Open(capture.wav_file_name, capture.start, decoder.GetRate(),
                            decoder.IsStereo(), 16, chunk_size, blocks);
    output = &wave_file;
  } else {
    opened = wave_output.Open(decoder.GetRate(), decoder.IsStereo(), 16, chunk_size, blocks);
    output = &wave_output;
  }
  if (!opened)
    FatalError(module, file_name, "Could not create wave output stream!");
}

mp3_player_object_c::~mp3_player_object_c() {
  events.DeleteAll(); // stops the sound before the output closes
  decoder.Close();
  range_input.Close();
  memory_input.Close();
  wave_output.Close();
  wave_file.Close();
}

void mp3_player_object_c::AddEvent(script_c &script) {
  RequirePlayEvent(script, 3);
  if (!events.Head())
    events.Append(new play_event_c(script.GetString(2), decoder, *output, chunk_size));
}

void mp3_player_object_c::RemoveEvent(script_c &script) { DeleteEvent(events, script, 2); }

bool mp3_player_object_c::Update() { return events.Head() ? events.Head()->Update() : false; }

void mp3_player_object_c::Replay() {
  if (events.Head())
    events.Head()->Replay();
}

void mp3_player_object_c::Resume() {
  play_event_c *event = static_cast<play_event_c *>(events.Head());
  if (!event || !event->HasStarted())
    return;
  // A capture's file counts sample frames from its own start, rounding each reading of the
  // clock; the seek rounds the same way, so the music lands on the very sample a capture from
  // the start holds at this moment.
  const uint32_t now = GetMilliseconds();
  const uint32_t origin = output == &wave_file ? capture.start : event->GetStart();
  const double rate = decoder.GetRate();
  // A recording must match one made from the start to the bit; the sound card only to the ear.
  decoder.Seek(std::llround(ElapsedSeconds(origin, now) * rate) -
                   std::llround(ElapsedSeconds(origin, event->GetStart()) * rate),
               output == &wave_file);
  if (output == &wave_file) {
    wave_file.SetWaitOnClose(false);
    wave_file.Close();
    if (!wave_file.Open(capture.wav_file_name, now, decoder.GetRate(), decoder.IsStereo(), 16,
                        chunk_size, blocks))
      FatalError(module, file.GetPath(), "Could not create wave output stream!");
  }
  event->Update();
}

mp3_player_object_c::play_event_c::play_event_c(const char *event_name, mpeg_decoder_c &mpeg,
                                                sound_output_c &sound_output, int32_t size)
    : demo_event_c(event_name), decoder(mpeg), output(sound_output), chunk(new uint8_t[size]),
      chunk_size(size) {}

mp3_player_object_c::play_event_c::~play_event_c() {
  output.SetWaitOnClose(false);
  delete[] chunk;
}

void mp3_player_object_c::play_event_c::Start() {
  if (!started)
    start = GetMilliseconds();
  started = true;
}

void mp3_player_object_c::play_event_c::Replay() { Start(); }

bool mp3_player_object_c::play_event_c::Update() {
  Start();
  if (decoder.AtEnd())
    return false;
  // As many chunks as the output wants now: one for a sound card, what the clock's next step
  // takes for a capture's file.
  for (int32_t wanted = output.ChunksWanted(chunk_size); wanted > 0; wanted--) {
    int32_t count = decoder.Read(chunk, chunk_size);
    if (count > 0)
      output.Write(chunk, count);
    // Once the last bytes are decoded the partly filled block goes to the sound card as well,
    // so the end of the music plays while the script still runs.
    if (decoder.AtEnd()) {
      output.Flush();
      return count > 0;
    }
    if (count <= 0)
      return false;
  }
  return true;
}

demo_object_c *CreateMp3Player(demo_c &, script_c &script, const char *name) {
  const char *file_name = script.GetString(3);
  int32_t blocks = script.GetInt("BLOCKS", "BLKS", 128);
  float block_length = script.GetFloat("BLOCK_LENGTH", "BLKLEN", 0.25f);
  return new mp3_player_object_c(name, file_name, block_length, blocks);
}

music_capture_c music_capture_setting_c::Install(music_capture_c new_capture) {
  std::swap(capture, new_capture);
  return new_capture;
}
