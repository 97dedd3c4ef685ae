#include "strings.h"

#include <cstring>
#include <new>

namespace {
char shared_empty_text[1] = {0};

char ToLower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }
} // namespace

std::string FoldedName(std::string name) {
  for (char &c : name)
    c = ToLower(c);
  return name;
}

bool EqualsNoCase(const char *a, const char *b) {
  for (;; a++, b++) {
    if (ToLower(*a) != ToLower(*b))
      return false;
    if (!*a)
      return true;
  }
}

string_c::string_c(const char *source) : text(shared_empty_text) { Assign(source); }

string_c &string_c::operator=(const string_c &other) {
  if (this != &other) {
    char *old = text;
    text = shared_empty_text;
    Assign(other.text);
    if (old != shared_empty_text)
      delete[] old;
  }
  return *this;
}

string_c::~string_c() {
  if (text != shared_empty_text)
    delete[] text;
}

void string_c::Assign(const char *source) {
  if (!source)
    return;
  size_t length = std::strlen(source);
  char *copy = new (std::nothrow) char[length + 1];
  if (!copy)
    return;
  std::memcpy(copy, source, length + 1);
  text = copy;
}
