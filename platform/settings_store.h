#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The current user's registry, kept in one text file in the .reg export convention:
//
//   [Software\Oskvar\K-Vale\K7R OpenGL Renderer]
//   "Width"=dword:00000280
//
// A key is a section; a 32-bit value is a line "NAME"=dword:XXXXXXXX. Key and value names
// compare case-insensitively, as the registry does. Everything else in the file (comments,
// other keys, values of other types) is kept as it is when the file is written back.
class settings_file_c {
public:
  // The file: $XDG_CONFIG_HOME/oskvar/user.reg, with ~/.config when XDG_CONFIG_HOME is unset,
  // empty or not absolute. Empty when neither it nor a home directory is known.
  static std::string DefaultPath();

  // Reads the file. A missing file reads as an empty store; false when the file exists but
  // cannot be read.
  bool Load(const std::string &path);

  bool HasKey(const char *key) const;
  // Reads a 32-bit value; false when the key or value is absent or the value is not a DWORD.
  bool GetDword(const char *key, const char *name, uint32_t &value) const;
  // Adds the key (empty) when it is absent.
  void CreateKey(const char *key);
  // Sets a 32-bit value, creating the key when it is absent. A value of the same name in any
  // form is replaced.
  void SetDword(const char *key, const char *name, uint32_t value);

  // Writes the store to the file atomically (a temporary file beside it, then a rename),
  // creating the missing directories. False when any step fails; the old file is then intact.
  bool Save(const std::string &path) const;

  std::string Text() const;

private:
  // One logical line: a section header, a value (with its continuation lines), or anything
  // else, kept verbatim.
  std::vector<std::string> entries;
};
