#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "image/image.h"

// Writes captured frames as PNG files, encoded by a pool of worker threads while the demo goes
// on: frames are handed over in order, at most GetFramesInFlight() of them wait or are encoded at
// a time (Add blocks until the oldest is written), and the files are written in the order of the
// frames, on the caller's thread. The bytes of each file depend only on its frame's pixels, so
// the files are the same whatever the number of threads. A failure (an encoding error, a full
// disk) is the engine's fatal error, raised by the Add or Finish that reaches the frame; every
// frame before it is a complete file, and a file that could not be written whole is removed.
class frame_files_c {
public:
  // threads encoders; 0 for one per core.
  explicit frame_files_c(int32_t threads = 0);
  frame_files_c(const frame_files_c &) = delete;
  frame_files_c &operator=(const frame_files_c &) = delete;
  // Stops the encoders; frames not yet written are dropped.
  ~frame_files_c();

  // Queues a copy of the frame (rows from the top, 3 bytes a pixel) to be written as the file.
  void Add(const std::string &file_name, int32_t width, int32_t height, const uint8_t *rgb);
  // Writes every frame added so far; nothing more once a frame has failed.
  void Finish();

  int32_t GetThreads() const { return int32_t(workers.size()); }
  size_t GetFramesInFlight() const { return limit; }

private:
  struct job_c {
    std::string file_name;
    image_c image;
    std::vector<uint8_t> png;
    bool done = false;
    std::exception_ptr failure;
  };

  void Work();
  // Waits for the oldest frame, writes its file and drops it.
  void WriteOldest();

  std::vector<std::thread> workers;
  size_t limit;
  std::mutex mutex;
  std::condition_variable work_ready;      // a job waits for an encoder, or the pool stops
  std::condition_variable job_done;        // an encoder finished a job
  std::deque<std::unique_ptr<job_c>> jobs; // in frame order; not yet written
  size_t next_to_encode = 0;               // index in jobs of the first job no encoder took
  bool stopping = false;
  bool failed = false; // a frame failed: the files end before it
};
