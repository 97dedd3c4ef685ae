/*
 * Each read moves the cursor past what it returns, and any read beyond the span raises "Unexpected
 * end of file!" through the owner.
 */
#include "loaders/byte_reader.h"

#include <cstring>

const uint8_t *byte_reader_c::Take(size_t n) {
  if (n > Left())
    EndOfFile();
  const uint8_t *taken = at;
  at += n;
  return taken;
}

const char *byte_reader_c::String() {
  const void *terminator = std::memchr(at, 0, Left());
  if (!terminator)
    EndOfFile();
  const char *text = reinterpret_cast<const char *>(at);
  // The returned text points into the span itself, and the cursor resumes just after its
  // terminator.
  at = static_cast<const uint8_t *>(terminator) + 1;
  return text;
}

void byte_reader_c::EndOfFile() const { errors->Error("Unexpected end of file!"); }
