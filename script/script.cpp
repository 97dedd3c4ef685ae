#include "script/script.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <sstream>

#include "base/strings.h"
#include "files/fshell.h"

namespace {

const char *module = "SCRIPT";
const int line_size = 1024;

// One line buffer shared by every reader: a line is cut and tokenised before the next is read.
char line_buffer[line_size];

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

} // namespace

getcommand_c::getcommand_c(const char *item_name) : error_c(module, item_name) {
  tokens = new (std::nothrow) char[max_tokens * token_size];
  names = new (std::nothrow) char[max_tokens * name_size];
  if (!tokens || !names) {
    delete[] tokens;
    delete[] names;
    Error("Out of memory!");
  }
  tokens[0] = 0;
  names[0] = 0;
}

getcommand_c::~getcommand_c() {
  delete[] tokens;
  delete[] names;
}

int getcommand_c::Tokenise(const char *p) {
  token_count = 0;
  positional_count = 0;
  for (;;) {
    while (IsSpace(*p))
      p++;
    if (!*p)
      break;
    if (token_count == max_tokens)
      Error("Out of parameter buffer!");
    char *token = Token(token_count++);
    int length = 0;
    // Characters past the slot's 255 are dropped: an overlong token is cut.
    auto put = [&](char c) {
      if (length < token_size - 1)
        token[length++] = c;
    };
    while (*p && !IsSpace(*p)) {
      if (*p == '"') {
        for (p++; *p && *p != '"'; p++)
          put(*p);
        if (*p == '"')
          p++;
      } else if (*p == '{') {
        p++;
        while (IsSpace(*p))
          p++;
        while (*p && *p != '}') {
          if (IsSpace(*p)) {
            while (IsSpace(*p))
              p++;
            put(' ');
          } else {
            put(*p++);
          }
        }
        if (*p == '}')
          p++;
      } else {
        put(*p++);
      }
    }
    token[length] = 0;
  }

  for (int i = 0; i < token_count; i++) {
    const char *token = Token(i);
    const char *equals = std::strchr(token, '=');
    char *name = Name(i);
    size_t name_length = 0;
    if (!equals) {
      positional_count++;
    } else {
      // A token starting with "=" is named after itself, so it matches no ordinary name.
      name_length = equals == token ? std::strlen(token) : size_t(equals - token);
      name_length = std::min(name_length, size_t(name_size - 1));
      std::memcpy(name, token, name_length);
    }
    name[name_length] = 0;
  }
  return token_count;
}

const char *getcommand_c::FindPositional(int n) const {
  if (n < 0 || n >= positional_count)
    return nullptr;
  for (int i = 0; i < token_count; i++)
    if (!Name(i)[0] && n-- == 0)
      return Token(i);
  return nullptr;
}

const char *getcommand_c::FindNamed(const char *name, const char *alias) const {
  for (int i = 0; i < token_count; i++) {
    if (!Name(i)[0])
      continue;
    if (EqualsNoCase(Name(i), name) || (alias && EqualsNoCase(Name(i), alias)))
      return std::strchr(Token(i), '=') + 1;
  }
  return nullptr;
}

const char *getcommand_c::RequirePositional(int n) const {
  const char *text = FindPositional(n);
  if (!text)
    Error(GetCommandWord(), "Invalid number of parameters!");
  return text;
}

const char *getcommand_c::RequireNamed(const char *name, const char *alias) const {
  const char *text = FindNamed(name, alias);
  if (!text)
    Error(name, "Parameter not found!");
  return text;
}

int32_t getcommand_c::ParseInt(const char *text) {
  while (IsSpace(*text) || *text == '\f' || *text == '\v')
    text++;
  bool negative = *text == '-';
  if (*text == '-' || *text == '+')
    text++;
  uint32_t value = 0; // unsigned so that an overlong number wraps instead of overflowing
  for (; *text >= '0' && *text <= '9'; text++)
    value = value * 10 + uint32_t(*text - '0');
  return int32_t(negative ? 0u - value : value);
}

float getcommand_c::ParseFloat(const char *text) { return float(std::strtod(text, nullptr)); }

void getcommand_c::ParseVector(const char *text, float v[3]) {
  std::istringstream stream(std::string(text, strnlen(text, token_size - 1)));
  for (int i = 0; i < 3; i++) {
    float value;
    if (!(stream >> value))
      return;
    v[i] = value;
  }
}

const char *getcommand_c::GetString(int n) const { return RequirePositional(n); }
const char *getcommand_c::GetString(int n, const char *def) const {
  const char *text = FindPositional(n);
  return text ? text : def;
}
const char *getcommand_c::GetString(const char *name) const { return RequireNamed(name, nullptr); }
const char *getcommand_c::GetStringAlias(const char *name, const char *alias) const {
  return RequireNamed(name, alias);
}
const char *getcommand_c::GetString(const char *name, const char *def, const char *alias) const {
  const char *text = FindNamed(name, alias);
  return text ? text : def;
}

int32_t getcommand_c::GetInt(int n) const { return ParseInt(RequirePositional(n)); }
int32_t getcommand_c::GetInt(int n, int32_t def) const {
  const char *text = FindPositional(n);
  return text ? ParseInt(text) : def;
}
int32_t getcommand_c::GetInt(const char *name) const {
  return ParseInt(RequireNamed(name, nullptr));
}
int32_t getcommand_c::GetInt(const char *name, int32_t def) const {
  const char *text = FindNamed(name, nullptr);
  return text ? ParseInt(text) : def;
}
int32_t getcommand_c::GetInt(const char *name, const char *alias) const {
  return ParseInt(RequireNamed(name, alias));
}
int32_t getcommand_c::GetInt(const char *name, const char *alias, int32_t def) const {
  const char *text = FindNamed(name, alias);
  return text ? ParseInt(text) : def;
}

float getcommand_c::GetFloat(int n) const { return ParseFloat(RequirePositional(n)); }
float getcommand_c::GetFloat(int n, float def) const {
  const char *text = FindPositional(n);
  return text ? ParseFloat(text) : def;
}
float getcommand_c::GetFloat(const char *name) const {
  return ParseFloat(RequireNamed(name, nullptr));
}
float getcommand_c::GetFloat(const char *name, float def) const {
  const char *text = FindNamed(name, nullptr);
  return text ? ParseFloat(text) : def;
}
float getcommand_c::GetFloat(const char *name, const char *alias) const {
  return ParseFloat(RequireNamed(name, alias));
}
float getcommand_c::GetFloat(const char *name, const char *alias, float def) const {
  const char *text = FindNamed(name, alias);
  return text ? ParseFloat(text) : def;
}

void getcommand_c::GetVector(int n, float v[3]) const { ParseVector(RequirePositional(n), v); }
void getcommand_c::GetVector(int n, float v[3], const float def[3]) const {
  std::memcpy(v, def, 3 * sizeof(float));
  if (const char *text = FindPositional(n))
    ParseVector(text, v);
}
void getcommand_c::GetVector(const char *name, float v[3]) const {
  ParseVector(RequireNamed(name, nullptr), v);
}
void getcommand_c::GetVector(const char *name, float v[3], const float def[3]) const {
  std::memcpy(v, def, 3 * sizeof(float));
  if (const char *text = FindNamed(name, nullptr))
    ParseVector(text, v);
}
void getcommand_c::GetVector(const char *name, const char *alias, float v[3]) const {
  ParseVector(RequireNamed(name, alias), v);
}
void getcommand_c::GetVector(const char *name, const char *alias, float v[3],
                             const float def[3]) const {
  std::memcpy(v, def, 3 * sizeof(float));
  if (const char *text = FindNamed(name, alias))
    ParseVector(text, v);
}

script_c::script_c(const char *name) : getcommand_c(name), file_name(name) {
  owned_file = new ifsfile_c(name);
  position = owned_file->GetData();
  end = position + owned_file->GetSize();
}

script_c::script_c(const ifsfile_c &file)
    : getcommand_c(file.GetPath()), file_name(file.GetPath()), position(file.GetData()),
      end(file.GetData() + file.GetSize()) {}

script_c::~script_c() { delete owned_file; }

const char *script_c::NextCommand() {
  while (position < end) {
    line++;
    int length = 0;
    while (position < end && *position != '\n') {
      if (length < line_size - 1)
        line_buffer[length++] = char(*position);
      position++;
    }
    if (position < end)
      position++; // the line feed
    line_buffer[length] = 0;

    if (char *semicolon = std::strchr(line_buffer, ';'))
      *semicolon = 0;
    if (char *slash = std::strchr(line_buffer, '/'); slash && slash[1] == '/')
      *slash = 0;

    if (Tokenise(line_buffer))
      return GetCommandWord();
  }
  return nullptr;
}
