#pragma once

// Test music made on the spot: a WAV of a rising tone with a little noise (so that no stretch
// of it repeats another), encoded to MP3 with the lame encoder, and the reference PCM of an MP3
// as the mpg123 command-line decoder gives it.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/file_bytes.h"

inline void WriteWav(const std::string &path, int rate, int channels, double seconds) {
  auto le = [](uint32_t value, int bytes) {
    std::string s;
    for (int i = 0; i < bytes; i++)
      s += char(value >> (8 * i));
    return s;
  };
  uint32_t frames = uint32_t(rate * seconds);
  std::string samples;
  uint32_t seed = 12345;
  double phase = 0;
  for (uint32_t i = 0; i < frames; i++) {
    double t = double(i) / rate;
    phase += 2 * M_PI * (220 + 300 * t) / rate;
    for (int c = 0; c < channels; c++) {
      seed = seed * 1664525u + 1013904223u;
      double noise = double(int32_t(seed) >> 20) / 2048.0;
      double value = 0.4 * std::sin(phase * (c + 1)) + 0.02 * noise;
      samples += le(uint32_t(int16_t(value * 32767)), 2);
    }
  }
  std::string wav = "RIFF" + le(36 + uint32_t(samples.size()), 4) + "WAVEfmt " + le(16, 4) +
                    le(1, 2) + le(channels, 2) + le(rate, 4) + le(rate * channels * 2, 4) +
                    le(channels * 2, 2) + le(16, 2) + "data" + le(uint32_t(samples.size()), 4) +
                    samples;
  WriteFileBytes(path, wav);
}

// Writes an MP3 of the given format; returns false when the encoder fails.
inline bool MakeMp3(const std::string &path, int rate, int channels, double seconds) {
  std::string wav = path + ".wav";
  WriteWav(wav, rate, channels, seconds);
  char khz[16]; // lame would pick a lower rate for a low bit rate on its own
  std::snprintf(khz, sizeof khz, "%g", rate / 1000.0);
  std::string command =
      "lame --quiet -b 96 --resample " + std::string(khz) + " '" + wav + "' '" + path + "'";
  bool ok = std::system(command.c_str()) == 0;
  std::remove(wav.c_str());
  return ok;
}

// The 16-bit PCM of an MP3 file as the mpg123 command-line decoder writes it.
inline std::string ReferencePcm(const std::string &mp3) {
  std::string raw = mp3 + ".raw";
  std::string command = "mpg123 -q -s '" + mp3 + "' > '" + raw + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::string pcm = ReadFileBytes(raw);
  std::remove(raw.c_str());
  return pcm;
}

// An ID3 version 1 tag: 128 bytes starting with "TAG".
inline std::string Id3v1Tag() {
  std::string tag = "TAG" + std::string(125, '\0');
  tag.replace(3, 10, "Test title");
  return tag;
}
