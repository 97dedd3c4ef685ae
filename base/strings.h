#pragma once

#include <string>

// Case-insensitive equality for ASCII letters only: "A".."Z" map to lower case, every other
// byte compares as it is. Command words, object names and parameter names use it.
bool EqualsNoCase(const char *a, const char *b);
// The text with "A".."Z" in lower case: two texts are EqualsNoCase when their folded forms are
// equal, so a folded name can key a map that is looked up as the engine compares names.
std::string FoldedName(std::string name);

// An owned text: a heap copy of the text it is given. Without a text, or when the copy cannot
// be made, it refers to one shared empty text that is never freed.
class string_c {
public:
  explicit string_c(const char *text = nullptr);
  string_c(const string_c &other) : string_c(other.text) {}
  string_c &operator=(const string_c &other);
  ~string_c();

  const char *Get() const { return text; }
  operator const char *() const { return text; }

private:
  void Assign(const char *source);
  char *text;
};
