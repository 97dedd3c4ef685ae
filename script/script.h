#pragma once

#include <cstdint>

#include "base/error.h"

class ifsfile_c;

// Splits one command line into up to 32 tokens and answers typed accessors for them. A token
// holding "=" is a named parameter (name, "=", value); every other token is positional, the
// command word being positional argument 0. Module "SCRIPT", item the file name.
class getcommand_c : public error_c {
public:
  static const int max_tokens = 32;
  static const int token_size = 256; // 255 characters and the terminator
  static const int name_size = 32;   // 31 characters and the terminator

  explicit getcommand_c(const char *item_name);
  ~getcommand_c() override;

  // Splits the text into tokens; returns the number of tokens.
  int Tokenise(const char *line);

  int GetTokenCount() const { return token_count; }
  // The first token of the line, even when it is a named parameter.
  const char *GetCommandWord() const { return token_count ? Token(0) : ""; }
  int GetPositionalCount() const { return positional_count; }

  // Text accessors: the token's text (the value part of a named parameter), valid until the
  // next line is read.
  const char *GetString(int n) const;
  const char *GetString(int n, const char *def) const;
  const char *GetString(const char *name) const;
  // Two texts are a name and a default, so the required form with an alias has its own name;
  // the defaulted form takes the alias as an optional third argument.
  const char *GetStringAlias(const char *name, const char *alias) const;
  const char *GetString(const char *name, const char *def, const char *alias = nullptr) const;

  int32_t GetInt(int n) const;
  int32_t GetInt(int n, int32_t def) const;
  int32_t GetInt(const char *name) const;
  int32_t GetInt(const char *name, int32_t def) const;
  int32_t GetInt(const char *name, const char *alias) const;
  int32_t GetInt(const char *name, const char *alias, int32_t def) const;

  float GetFloat(int n) const;
  float GetFloat(int n, float def) const;
  float GetFloat(const char *name) const;
  float GetFloat(const char *name, float def) const;
  float GetFloat(const char *name, const char *alias) const;
  float GetFloat(const char *name, const char *alias, float def) const;

  // Three numbers separated by white space; components the text does not give are left as they
  // were. The defaulted forms copy the default first.
  void GetVector(int n, float v[3]) const;
  void GetVector(int n, float v[3], const float def[3]) const;
  void GetVector(const char *name, float v[3]) const;
  void GetVector(const char *name, float v[3], const float def[3]) const;
  void GetVector(const char *name, const char *alias, float v[3]) const;
  void GetVector(const char *name, const char *alias, float v[3], const float def[3]) const;

  // The conversions the accessors use, exposed for readers of other text formats.
  static int32_t ParseInt(const char *text);
  static float ParseFloat(const char *text);
  static void ParseVector(const char *text, float v[3]);

protected:
  // Token lookup: null when absent.
  const char *FindPositional(int n) const;
  const char *FindNamed(const char *name, const char *alias) const;
  const char *RequirePositional(int n) const;
  const char *RequireNamed(const char *name, const char *alias) const;

private:
  char *tokens; // max_tokens slots of token_size
  char *names;  // max_tokens slots of name_size
  int token_count = 0;
  int positional_count = 0;

  char *Token(int i) const { return tokens + i * token_size; }
  char *Name(int i) const { return names + i * name_size; }
};

// Reads a whole file, one command per non-empty line. Comments start at ";" or at "//".
class script_c : public getcommand_c {
public:
  // Loads the file through the current file access and owns it.
  explicit script_c(const char *file_name);
  // Reads a file that the caller holds, without taking ownership.
  explicit script_c(const ifsfile_c &file);
  ~script_c() override;

  // The command word of the next non-empty line, or null at the end of the file.
  const char *NextCommand();

  const char *GetFileName() const { return file_name; }
  // The number (from 1) of the line the last command came from; 0 before the first.
  const int32_t &GetLine() const { return line; }

private:
  const char *file_name;
  int32_t line = 0;
  ifsfile_c *owned_file = nullptr;
  const uint8_t *position;
  const uint8_t *end;
};
