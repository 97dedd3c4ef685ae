#pragma once

// Whether a text (a dump, a program's output, a description) holds a part.
#include <string>

inline bool Has(const std::string &text, const std::string &part) {
  return text.find(part) != std::string::npos;
}
