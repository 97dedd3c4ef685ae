#include "app/frame_files.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "files/llfile.h"
#include "image/png_encoder.h"

frame_files_c::frame_files_c(int32_t threads) {
  // One encoder a core: the caller mostly waits for OpenGL to draw and read back a frame, and
  // on the sample demo (2 cores, software OpenGL) two encoders captured 8% faster than one.
  if (threads <= 0)
    threads = std::max(1, int32_t(std::thread::hardware_concurrency()));
  // Two frames an encoder: one being encoded, one waiting, so that no encoder idles while the
  // caller writes a file.
  limit = size_t(threads) * 2;
  for (int32_t i = 0; i < threads; i++)
    workers.emplace_back(&frame_files_c::Work, this);
}

frame_files_c::~frame_files_c() {
  {
    std::lock_guard<std::mutex> lock(mutex);
    stopping = true;
  }
  work_ready.notify_all();
  for (std::thread &worker : workers)
    worker.join();
}

void frame_files_c::Add(const std::string &file_name, int32_t width, int32_t height,
                        const uint8_t *rgb) {
  if (failed)
    return;
  while (jobs.size() >= limit)
    WriteOldest();
  std::unique_ptr<job_c> job(new job_c);
  job->file_name = file_name;
  job->image.Create(width, height, -24, 0, job->file_name.c_str());
  std::memcpy(job->image.pixels, rgb, size_t(width) * size_t(height) * 3);
  {
    std::lock_guard<std::mutex> lock(mutex);
    jobs.push_back(std::move(job));
  }
  work_ready.notify_one();
}

void frame_files_c::Finish() {
  while (!failed && !jobs.empty())
    WriteOldest();
}

void frame_files_c::WriteOldest() {
  std::unique_ptr<job_c> job;
  {
    std::unique_lock<std::mutex> lock(mutex);
    job_done.wait(lock, [this] { return jobs.front()->done; });
    job = std::move(jobs.front());
    jobs.pop_front();
    next_to_encode--;
  }
  failed = true; // until the file is complete
  if (job->failure)
    std::rethrow_exception(job->failure);
  try {
    ollfile_c file(job->file_name.c_str());
    file.Write(job->png.data(), int32_t(job->png.size()));
    file.Close();
  } catch (...) {
    std::remove(job->file_name.c_str()); // no half-written frame stays behind
    throw;
  }
  failed = false;
}

void frame_files_c::Work() {
  std::unique_lock<std::mutex> lock(mutex);
  for (;;) {
    work_ready.wait(lock, [this] { return stopping || next_to_encode < jobs.size(); });
    if (stopping)
      return;
    job_c &job = *jobs[next_to_encode++];
    lock.unlock();
    try {
      EncodePng(job.image, job.file_name.c_str(), job.png);
    } catch (...) {
      job.failure = std::current_exception();
    }
    lock.lock();
    job.done = true;
    job_done.notify_all();
  }
}
