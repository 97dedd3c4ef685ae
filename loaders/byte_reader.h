#pragma once

#include <cstddef>
#include <cstdint>

#include "base/error.h"

// Bounds-checked reads over a span of a file in memory, for the binary formats: a read past the
// span's end is "Unexpected end of file!" through the owner's error identity. Each format adds
// its own byte order and structure on top.
class byte_reader_c {
public:
  byte_reader_c() = default;
  byte_reader_c(const uint8_t *data, size_t size, const error_c &owner)
      : at(data), end(data + size), errors(&owner) {}

  size_t Left() const { return size_t(end - at); }
  // The next n bytes; the reader moves past them.
  const uint8_t *Take(size_t n);
  void Skip(size_t n) { Take(n); }
  // A zero-terminated text, which must end inside the span.
  const char *String();

protected:
  [[noreturn]] void EndOfFile() const;

  const uint8_t *at = nullptr;
  const uint8_t *end = nullptr;
  const error_c *errors = nullptr;
};
