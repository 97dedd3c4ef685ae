#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/recording.h"
#include "app/temporary_directory.h"

class child_process_c;
class frame_feeder_c;

// A recording of the demo into a video file made by ffmpeg. The frames are piped as raw RGB into
// an ffmpeg that encodes them into a temporary file of the video file's name (from a thread of
// their own, so that the demo draws the next frame meanwhile: see frame_feeder_c), and the music
// goes into a temporary WAV file; Finish has a second ffmpeg put both into the video file, cut to
// the length of the demo. The kind of file and the codecs are those ffmpeg picks for the file's
// extension (H.264 and AAC for .mp4), the pictures 4:2:0, which every player plays; the words of
// the environment variable KVALE_VIDEO_OPTIONS go to the encoder as options of its output. The
// video has one frame per tick: a tick that showed none (before the demo's first renderer, or after
// its last) holds the frame before it, black before the first, so that every frame stays at its
// time and in step with the music. The temporaries live in a directory of their own that
// destruction removes, whatever happened. Progress goes to standard error as one line that
// updates in place: frames done, demo time, speed.
//
// Errors have module "K-Vale". Construction checks, before anything runs, that ffmpeg is on the
// PATH ("Program not found!", item "ffmpeg") and that the video file can be written ("Unable to
// create video file!", item the file). An ffmpeg that fails has the last lines it wrote shown on
// standard error, then ends the program with "Failed with exit status N!", "Killed by signal N!"
// or, when it stopped reading the frames but exited with 0, "Stopped reading the frames!" (item
// "ffmpeg"). A demo that shows no frame makes no video: "No frame was shown!", as does one whose
// frames change size: "Frame size changed!" (item the file).
class video_export_c : public recording_c {
public:
  video_export_c(const char *file_name, int32_t frames_per_second);
  ~video_export_c() override;

  void Finish() override;

protected:
  void Record(int32_t width, int32_t height, const uint8_t *rgb) override;

private:
  void StartEncoder(int32_t width, int32_t height);
  void HoldUntil(uint32_t frame);
  void Write(const uint8_t *rgb);
  void Mux();
  void CheckExit(int status, const std::string &log_file_name, bool input_closed_early);
  void ShowProgress(uint32_t frames_done, bool last);

  std::string file_name;
  std::string ffmpeg; // the program's path
  temporary_directory_c directory;
  std::string video_name; // the frames alone, encoded
  std::string sound_name;
  std::string encoder_log; // what the encoder writes to standard error
  std::unique_ptr<child_process_c> encoder;
  std::unique_ptr<frame_feeder_c> feeder; // the frames' way into the encoder
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> last_frame; // what a tick without a frame shows
  uint32_t frames_written = 0;
  std::chrono::steady_clock::time_point start;
  std::chrono::steady_clock::time_point last_progress;
  bool progress_shown = false; // a progress line is on standard error, not yet ended
};
