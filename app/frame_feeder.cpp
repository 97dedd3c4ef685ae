#include "app/frame_feeder.h"

#include <algorithm>

#include "platform/child_process.h"

frame_feeder_c::frame_feeder_c(child_process_c &child, size_t bytes, size_t most_waiting)
    : process(child), frame_bytes(bytes), capacity(std::max<size_t>(most_waiting, 1)),
      thread(&frame_feeder_c::Feed, this) {}

frame_feeder_c::~frame_feeder_c() {
  {
    std::lock_guard<std::mutex> lock(mutex);
    stopping = true;
  }
  changed.notify_all();
  thread.join();
}

bool frame_feeder_c::Send(const uint8_t *frame) {
  std::unique_lock<std::mutex> lock(mutex);
  changed.wait(lock, [this] { return refused || queued.size() < capacity; });
  if (refused)
    return false;
  std::vector<uint8_t> buffer;
  if (!spare.empty()) {
    buffer = std::move(spare.back());
    spare.pop_back();
  }
  buffer.assign(frame, frame + frame_bytes);
  queued.push_back(std::move(buffer));
  changed.notify_all();
  return true;
}

bool frame_feeder_c::Drain() {
  std::unique_lock<std::mutex> lock(mutex);
  changed.wait(lock, [this] { return refused || queued.empty(); });
  return !refused;
}

void frame_feeder_c::Feed() {
  std::unique_lock<std::mutex> lock(mutex);
  for (;;) {
    changed.wait(lock, [this] { return stopping || (!refused && !queued.empty()); });
    if (stopping)
      return;
    std::vector<uint8_t> &frame = queued.front();
    lock.unlock();
    const bool written = process.Write(frame.data(), frame.size());
    lock.lock();
    if (!written) {
      refused = true;
      queued.clear();
    } else {
      spare.push_back(std::move(queued.front()));
      queued.pop_front();
    }
    changed.notify_all();
  }
}
