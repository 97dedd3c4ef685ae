#pragma once

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string_view>

// The words of a LightWave scene file: runs of characters separated by white space.
class lws_words_c {
public:
  lws_words_c(const void *data, size_t size)
      : at(static_cast<const char *>(data)), end(at + size) {}

  // The next word; false at the end of the text.
  bool Next(std::string_view &word) {
    while (at < end && IsSpace(*at))
      line += *at++ == '\n';
    if (at == end)
      return false;
    const char *start = at;
    while (at < end && !IsSpace(*at))
      at++;
    word = std::string_view(start, size_t(at - start));
    return true;
  }
  // The rest of the current line without the white space around it; empty when nothing but
  // white space is left on it.
  std::string_view RestOfLine() {
    while (at < end && *at != '\n' && IsSpace(*at))
      at++;
    const char *start = at;
    while (at < end && *at != '\n')
      at++;
    const char *stop = at;
    while (stop > start && IsSpace(stop[-1]))
      stop--;
    return std::string_view(start, size_t(stop - start));
  }
  // The characters not yet read.
  size_t Left() const { return size_t(end - at); }
  // The number (from 1) of the line the last word came from.
  const int32_t &Line() const { return line; }

private:
  static bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

  const char *at;
  const char *end;
  int32_t line = 1;
};
