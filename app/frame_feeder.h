#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

class child_process_c;

// Feeds frames into a program's standard input from a thread of its own, so that the demo draws
// the next frame while the program takes this one: the frames go in the order they were sent,
// and at most `capacity` of them wait (Send blocks while that many do). Once the program stops
// reading, nothing more is written, and Send and Drain say so.
class frame_feeder_c {
public:
  frame_feeder_c(child_process_c &process, size_t frame_bytes, size_t capacity = 4);
  frame_feeder_c(const frame_feeder_c &) = delete;
  frame_feeder_c &operator=(const frame_feeder_c &) = delete;
  // Stops the thread; frames still waiting are dropped.
  ~frame_feeder_c();

  // Queues a copy of the frame; false once the program has stopped reading.
  bool Send(const uint8_t *frame);
  // Waits until every frame sent has been written; false when the program stopped reading.
  bool Drain();

private:
  void Feed();

  child_process_c &process;
  size_t frame_bytes;
  size_t capacity;
  std::mutex mutex;
  std::condition_variable changed;         // a frame was queued or written, or feeding stops
  std::deque<std::vector<uint8_t>> queued; // in order; the front one is being written
  std::vector<std::vector<uint8_t>> spare; // written frames' buffers, to be used again
  bool refused = false;                    // the program stopped reading
  bool stopping = false;
  std::thread thread; // last: starts once the rest is ready
};
