#include "platform/wave_output.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "base/error.h"
#include "platform/clock.h"

namespace {

sound_device_keeper_c *keeper = nullptr;

} // namespace

sound_device_keeper_c::sound_device_keeper_c() : outer(keeper) { keeper = this; }

sound_device_keeper_c::~sound_device_keeper_c() {
  keeper = const_cast<sound_device_keeper_c *>(outer);
  Drop();
}

void sound_device_keeper_c::Drop() {
  if (!device)
    return;
  SDL_CloseAudioDevice(device);
  device = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void wave_output_c::Pause(bool paused) {
  if (device)
    SDL_PauseAudioDevice(device, paused ? 1 : 0);
}

bool wave_output_c::IsPaused() const {
  return device && SDL_GetAudioDeviceStatus(device) == SDL_AUDIO_PAUSED;
}

bool wave_output_c::Open(int32_t sample_rate, bool stereo, int32_t bits, int32_t block_length,
                         int32_t block_count) {
  Close();
  rate = sample_rate;
  channels = stereo ? 2 : 1;
  if (bits != 16 || rate <= 0 || block_length <= 0 || block_count <= 0 ||
      block_length > INT32_MAX / (channels * 2))
    return false;
  if (keeper && keeper->device &&
      (keeper->rate != rate || keeper->channels != channels ||
       SDL_GetAudioDeviceStatus(keeper->device) == SDL_AUDIO_STOPPED))
    keeper->Drop();
  block_size = block_length * channels * 2;
  block = new (std::nothrow) uint8_t[size_t(block_size)];
  if (!block)
    return false;
  blocks = block_count;
  fill = 0;
  submitted = 0;
  queued_ends.clear();
  wait_on_close = true;
  if (keeper && keeper->device) {
    // The kept device holds nothing of the stream before, and plays again.
    device = keeper->device;
    device_latency_ms = keeper->latency_ms;
    keeper->device = 0;
    SDL_ClearQueuedAudio(device);
    SDL_PauseAudioDevice(device, 0);
    return true;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    delete[] block;
    block = nullptr;
    return false;
  }
  SDL_AudioSpec wanted{};
  wanted.freq = rate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = uint8_t(channels);
  wanted.samples = 4096;
  wanted.callback = nullptr; // queue mode: the program pushes, the device pulls
  SDL_AudioSpec obtained{};
  device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  if (!device) {
    delete[] block;
    block = nullptr;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  device_latency_ms = int32_t(int64_t(obtained.samples) * 1000 / obtained.freq) + 1;
  SDL_PauseAudioDevice(device, 0);
  return true;
}

uint64_t wave_output_c::GetPlayedBytes() const {
  if (!device)
    return submitted;
  return submitted - SDL_GetQueuedAudioSize(device);
}

// A device that was lost (unplugged, say) stops pulling audio; nothing queued on it will
// ever play, so waiting for it must not hang the program.
bool wave_output_c::DeviceStopped() const {
  return SDL_GetAudioDeviceStatus(device) == SDL_AUDIO_STOPPED;
}

void wave_output_c::ForgetPlayedBlocks() {
  uint64_t played = GetPlayedBytes();
  while (!queued_ends.empty() && (queued_ends.front() <= played || DeviceStopped()))
    queued_ends.pop_front();
}

// The block being filled is one of the stream's blocks, so filling may start only while fewer
// than all the others are queued on the device.
void wave_output_c::WaitForFreeBlock() {
  for (ForgetPlayedBlocks(); int32_t(queued_ends.size()) >= blocks; ForgetPlayedBlocks())
    SleepMilliseconds(20);
}

void wave_output_c::Submit() {
  if (SDL_QueueAudio(device, block, uint32_t(fill)) != 0) {
    // The device's queue could not grow.
    if (const error_c *context = error_c::CurrentOomContext())
      FatalError(context->Module(), context->Item(), "Out of memory!");
    FatalError(nullptr, nullptr, "Out of memory!");
  }
  submitted += uint32_t(fill);
  queued_ends.push_back(submitted);
  fill = 0;
}

void wave_output_c::Write(const void *data, int32_t count) {
  if (!device)
    return;
  const uint8_t *bytes = static_cast<const uint8_t *>(data);
  while (count > 0) {
    if (fill == 0)
      WaitForFreeBlock();
    int32_t n = std::min(count, block_size - fill);
    std::memcpy(block + fill, bytes, size_t(n));
    fill += n;
    bytes += n;
    count -= n;
    if (fill == block_size)
      Submit();
  }
}

void wave_output_c::Flush() {
  if (device && fill > 0)
    Submit();
}

void wave_output_c::Close() {
  if (!device)
    return;
  Flush();
  if (wait_on_close) {
    while (SDL_GetQueuedAudioSize(device) > 0 && !DeviceStopped())
      SleepMilliseconds(50);
    // The device has taken the last bytes from the queue; let them play before stopping.
    if (!DeviceStopped())
      SleepMilliseconds(uint32_t(device_latency_ms));
  }
  if (keeper && !keeper->device) {
    // Silenced at once; the keeper's audio subsystem reference is the stream's.
    SDL_PauseAudioDevice(device, 1);
    SDL_ClearQueuedAudio(device);
    keeper->device = device;
    keeper->rate = rate;
    keeper->channels = channels;
    keeper->latency_ms = device_latency_ms;
  } else {
    SDL_CloseAudioDevice(device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  device = 0;
  delete[] block;
  block = nullptr;
  queued_ends.clear();
}
