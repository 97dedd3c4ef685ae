#include "app/video_export.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sstream>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "app/frame_feeder.h"
#include "base/error.h"
#include "files/llfile.h"
#include "platform/child_process.h"

namespace {

const char *ffmpeg_name = "ffmpeg";
const int shown_log_lines = 10;
const double progress_interval = 0.25; // seconds between updates of the progress line

// The options every ffmpeg run starts with: only errors are reported, and nothing is asked.
const std::vector<std::string> quiet = {"-hide_banner", "-nostats", "-loglevel", "error", "-y"};

// The encoder options of KVALE_VIDEO_OPTIONS (for example "-preset veryfast -crf 18"), words
// separated by white space, each one argument of ffmpeg's: no shell reads them.
std::vector<std::string> EncoderOptions() {
  std::vector<std::string> words;
  const char *text = std::getenv("KVALE_VIDEO_OPTIONS");
  std::istringstream in(text ? text : "");
  for (std::string word; in >> word;)
    words.push_back(word);
  return words;
}

// Opening the file without truncating it shows whether ffmpeg will be able to write it; a file
// made for the test is removed again.
bool CanCreate(const char *file_name) {
  bool existed = access(file_name, F_OK) == 0;
  int file = open(file_name, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (file < 0)
    return false;
  close(file);
  if (!existed)
    unlink(file_name);
  return true;
}

// The last count lines of a file that exists.
std::vector<std::string> LastLines(const std::string &file_name, int count) {
  illfile_c file(file_name.c_str());
  std::string text(size_t(file.Seek(0, llfile_c::FROM_END)), '\0');
  file.Seek(0, llfile_c::FROM_START);
  file.Read(text.data(), int32_t(text.size()));
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos)
      end = text.size();
    if (end > start)
      lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  if (lines.size() > size_t(count))
    lines.erase(lines.begin(), lines.end() - count);
  return lines;
}

} // namespace

video_export_c::video_export_c(const char *video_file_name, int32_t frames_per_second)
    : recording_c(frames_per_second), file_name(video_file_name), directory("k-vale-video") {
  ffmpeg = FindProgram(ffmpeg_name);
  if (ffmpeg.empty())
    FatalError("K-Vale", ffmpeg_name, "Program not found!");
  if (!CanCreate(video_file_name))
    FatalError("K-Vale", video_file_name, "Unable to create video file!");
  const std::string &folder = directory.GetPath();
  // The encoder writes a file of the video file's name, so that ffmpeg picks the kind of file
  // and its codec as it would for the video file, and names it so in its messages; it has a
  // folder of its own, where no other temporary file can have its name.
  std::error_code error;
  std::filesystem::create_directory(folder + "/video", error);
  video_name = folder + "/video/" + std::filesystem::path(file_name).filename().string();
  sound_name = folder + "/sound.wav";
  encoder_log = folder + "/encoder.log";
  start = last_progress = std::chrono::steady_clock::now();
  Begin(sound_name);
}

video_export_c::~video_export_c() {
  feeder.reset();  // ends its thread, which writes into the encoder
  encoder.reset(); // kills an encoder still running, before its files go
}

void video_export_c::Record(int32_t frame_width, int32_t frame_height, const uint8_t *rgb) {
  if (!encoder)
    StartEncoder(frame_width, frame_height);
  else if (frame_width != width || frame_height != height)
    FatalError("K-Vale", file_name.c_str(), "Frame size changed!");
  HoldUntil(GetStepCount() - 1); // the frame of the first tick is frame 0
  Write(rgb);
  std::copy(rgb, rgb + last_frame.size(), last_frame.begin());
  ShowProgress(frames_written, false);
}

void video_export_c::HoldUntil(uint32_t frame) {
  while (frames_written < frame)
    Write(last_frame.data());
}

void video_export_c::Write(const uint8_t *rgb) {
  if (!feeder->Send(rgb)) {
    feeder.reset();
    CheckExit(encoder->Wait(), encoder_log, true);
  }
  frames_written++;
}

void video_export_c::StartEncoder(int32_t frame_width, int32_t frame_height) {
  width = frame_width;
  height = frame_height;
  last_frame.assign(size_t(width) * size_t(height) * 3, 0);
  std::vector<std::string> arguments = quiet;
  arguments.insert(arguments.end(),
                   {"-f", "rawvideo", "-pix_fmt", "rgb24", "-video_size",
                    std::to_string(width) + "x" + std::to_string(height), "-framerate",
                    std::to_string(GetFramesPerSecond()), "-i", "pipe:0", "-pix_fmt", "yuv420p"});
  const std::vector<std::string> options = EncoderOptions();
  arguments.insert(arguments.end(), options.begin(), options.end());
  arguments.push_back("file:" + video_name);
  encoder.reset(new child_process_c(ffmpeg, arguments, encoder_log, true));
  feeder.reset(new frame_feeder_c(*encoder, last_frame.size()));
}

void video_export_c::Finish() {
  if (!encoder)
    FatalError("K-Vale", file_name.c_str(), "No frame was shown!");
  HoldUntil(GetStepCount() - 1); // the last tick found the script at its end
  const bool all_taken = feeder->Drain();
  feeder.reset();
  CheckExit(encoder->Wait(), encoder_log, !all_taken);
  encoder.reset();
  ShowProgress(frames_written, true);
  Mux();
}

// The encoded frames and the music (when the demo had any) into the video file, the video as
// it is, for exactly as long as the frames last. The file name goes to ffmpeg as a file URL, so
// that no name is read as an option or as another protocol.
void video_export_c::Mux() {
  char duration[32];
  std::snprintf(duration, sizeof duration, "%.6f", double(frames_written) / GetFramesPerSecond());
  std::vector<std::string> arguments = quiet;
  arguments.insert(arguments.end(), {"-nostdin", "-i", "file:" + video_name});
  bool music = access(sound_name.c_str(), F_OK) == 0;
  if (music)
    arguments.insert(arguments.end(), {"-i", "file:" + sound_name});
  arguments.insert(arguments.end(), {"-map", "0:v"});
  if (music)
    arguments.insert(arguments.end(), {"-map", "1:a"});
  arguments.insert(arguments.end(), {"-c:v", "copy", "-t", duration, "file:" + file_name});
  const std::string muxer_log = directory.GetPath() + "/muxer.log";
  child_process_c muxer(ffmpeg, arguments, muxer_log, false);
  CheckExit(muxer.Wait(), muxer_log, false);
}

void video_export_c::CheckExit(int status, const std::string &log_file_name,
                               bool input_closed_early) {
  if (status == 0 && !input_closed_early)
    return;
  if (progress_shown)
    std::fputc('\n', stderr);
  progress_shown = false;
  for (const std::string &line : LastLines(log_file_name, shown_log_lines))
    std::fprintf(stderr, "%s\n", line.c_str());
  char message[64];
  if (status > 0)
    std::snprintf(message, sizeof message, "Failed with exit status %d!", status);
  else if (status < 0)
    std::snprintf(message, sizeof message, "Killed by signal %d!", -status);
  else
    std::snprintf(message, sizeof message, "Stopped reading the frames!");
  FatalError("K-Vale", ffmpeg_name, message);
}

void video_export_c::ShowProgress(uint32_t frames_done, bool last) {
  auto now = std::chrono::steady_clock::now();
  if (!last && std::chrono::duration<double>(now - last_progress).count() < progress_interval)
    return;
  last_progress = now;
  double demo_seconds = double(frames_done) / GetFramesPerSecond();
  double real_seconds = std::chrono::duration<double>(now - start).count();
  std::fprintf(stderr, "\r%u frames, %.2f s of demo, %.2fx real time   ", unsigned(frames_done),
               demo_seconds, real_seconds > 0 ? demo_seconds / real_seconds : 0.0);
  if (last)
    std::fputc('\n', stderr);
  progress_shown = !last;
  std::fflush(stderr);
}
