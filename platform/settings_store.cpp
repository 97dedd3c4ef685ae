#include "platform/settings_store.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/strings.h"

namespace {

enum entry_kind_e { ENTRY_OTHER, ENTRY_SECTION, ENTRY_VALUE };

// What one logical line of the file is: a section header with its key, a value with its name
// and the text after the '=', or anything else.
struct parsed_entry_c {
  entry_kind_e kind = ENTRY_OTHER;
  std::string name;
  std::string data;
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string TrimRight(const std::string &text) {
  size_t end = text.size();
  while (end > 0 && IsBlank(text[end - 1]))
    end--;
  return text.substr(0, end);
}

parsed_entry_c ParseEntry(const std::string &entry) {
  parsed_entry_c parsed;
  std::string text = TrimRight(entry);
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i]))
    i++;
  if (i < text.size() && text[i] == '[') {
    // Text after the closing bracket (a timestamp in some exports) is not part of the key.
    size_t close = text.rfind(']');
    if (close == std::string::npos || close <= i)
      return parsed;
    parsed.kind = ENTRY_SECTION;
    parsed.name = text.substr(i + 1, close - i - 1);
    return parsed;
  }
  if (i >= text.size() || text[i] != '"')
    return parsed;
  std::string name;
  for (i++; i < text.size() && text[i] != '"'; i++) {
    if (text[i] == '\\' && i + 1 < text.size())
      i++;
    name += text[i];
  }
  if (i >= text.size())
    return parsed; // unterminated name
  for (i++; i < text.size() && IsBlank(text[i]);)
    i++;
  if (i >= text.size() || text[i] != '=')
    return parsed;
  for (i++; i < text.size() && IsBlank(text[i]);)
    i++;
  parsed.kind = ENTRY_VALUE;
  parsed.name = name;
  parsed.data = text.substr(i);
  return parsed;
}

// "dword:" followed by one to eight hexadecimal digits; any other data is not a DWORD.
bool ParseDword(const std::string &data, uint32_t &value) {
  const std::string prefix = "dword:";
  if (data.compare(0, prefix.size(), prefix) != 0)
    return false;
  size_t digits = data.size() - prefix.size();
  if (digits < 1 || digits > 8)
    return false;
  uint32_t result = 0;
  for (size_t i = prefix.size(); i < data.size(); i++) {
    char c = data[i];
    uint32_t digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      return false;
    result = result << 4 | digit;
  }
  value = result;
  return true;
}

std::string Quote(const char *name) {
  std::string quoted = "\"";
  for (const char *p = name; *p; p++) {
    if (*p == '"' || *p == '\\')
      quoted += '\\';
    quoted += *p;
  }
  return quoted + "\"";
}

std::string DwordLine(const char *name, uint32_t value) {
  char data[32];
  std::snprintf(data, sizeof data, "=dword:%08x\n", static_cast<unsigned>(value));
  return Quote(name) + data;
}

// Ends a line that asks to go on in the next one when there is none: only the last line of a
// damaged file can, and whatever is written after it would otherwise be read back as part of it.
void EndDanglingContinuation(std::string &entry) {
  for (size_t last = entry.find_last_not_of(" \t\r\n");
       last != std::string::npos && entry[last] == '\\'; last = entry.find_last_not_of(" \t\r\n"))
    entry.erase(last, 1);
}

// Creates every missing directory above path (mode 0700, as configuration directories are).
bool MakeParentDirectories(const std::string &path) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    std::string dir = path.substr(0, slash);
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
      return false;
  }
  return true;
}

bool WriteAll(int fd, const std::string &text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

} // namespace

std::string settings_file_c::DefaultPath() {
  std::string base;
  const char *config = std::getenv("XDG_CONFIG_HOME");
  if (config && config[0] == '/') {
    base = config;
  } else {
    const char *home = std::getenv("HOME");
    if (!home || !home[0]) {
      const passwd *user = getpwuid(getuid());
      home = user ? user->pw_dir : nullptr;
    }
    if (!home || !home[0])
      return std::string();
    base = std::string(home) + "/.config";
  }
  return base + "/oskvar/user.reg";
}

bool settings_file_c::Load(const std::string &path) {
  entries.clear();
  if (path.empty())
    return false;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return errno == ENOENT;
  std::string text;
  char buffer[4096];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0) {
      close(fd);
      return false;
    }
    if (n == 0)
      break;
    text.append(buffer, static_cast<size_t>(n));
  }
  close(fd);

  // Split into logical lines: a line whose last visible character is a backslash goes on in
  // the next one (long binary values are written that way). Only the physical line just read is
  // looked at, so that a long run of continued lines costs no more than reading it.
  size_t start = 0;
  while (start < text.size()) {
    size_t end = start;
    char last_visible = '\0';
    for (;;) {
      size_t line_start = end;
      size_t newline = text.find('\n', end);
      end = newline == std::string::npos ? text.size() : newline + 1;
      // A blank line keeps what the lines before it ended with.
      for (size_t i = end; i > line_start; i--) {
        if (!IsBlank(text[i - 1])) {
          last_visible = text[i - 1];
          break;
        }
      }
      if (end >= text.size() || last_visible != '\\')
        break;
    }
    entries.push_back(text.substr(start, end - start));
    start = end;
  }
  if (!entries.empty() && entries.back().back() != '\n')
    entries.back() += '\n';
  return true;
}

bool settings_file_c::HasKey(const char *key) const {
  for (const std::string &entry : entries) {
    parsed_entry_c parsed = ParseEntry(entry);
    if (parsed.kind == ENTRY_SECTION && EqualsNoCase(parsed.name.c_str(), key))
      return true;
  }
  return false;
}

bool settings_file_c::GetDword(const char *key, const char *name, uint32_t &value) const {
  // As when a .reg file is imported, a later line for the same value overrides an earlier one.
  bool in_key = false;
  bool found = false;
  std::string data;
  for (const std::string &entry : entries) {
    parsed_entry_c parsed = ParseEntry(entry);
    if (parsed.kind == ENTRY_SECTION) {
      in_key = EqualsNoCase(parsed.name.c_str(), key);
    } else if (in_key && parsed.kind == ENTRY_VALUE && EqualsNoCase(parsed.name.c_str(), name)) {
      found = true;
      data = parsed.data;
    }
  }
  return found && ParseDword(data, value);
}

void settings_file_c::CreateKey(const char *key) {
  if (HasKey(key))
    return;
  if (!entries.empty())
    EndDanglingContinuation(entries.back());
  if (!entries.empty() && !TrimRight(entries.back()).empty())
    entries.push_back("\n");
  entries.push_back("[" + std::string(key) + "]\n");
}

void settings_file_c::SetDword(const char *key, const char *name, uint32_t value) {
  CreateKey(key);
  std::string line = DwordLine(name, value);

  // Replace the first line of this value and drop any later ones.
  bool in_key = false;
  bool replaced = false;
  size_t insert_at = entries.size(); // after the last line of the first section of the key
  bool section_seen = false;
  for (size_t i = 0; i < entries.size();) {
    parsed_entry_c parsed = ParseEntry(entries[i]);
    if (parsed.kind == ENTRY_SECTION) {
      if (in_key && insert_at == entries.size())
        insert_at = i;
      in_key = EqualsNoCase(parsed.name.c_str(), key);
      section_seen = section_seen || in_key;
    } else if (in_key && parsed.kind == ENTRY_VALUE && EqualsNoCase(parsed.name.c_str(), name)) {
      if (replaced) {
        entries.erase(entries.begin() + i);
        continue;
      }
      entries[i] = line;
      replaced = true;
    }
    i++;
  }
  if (replaced || !section_seen)
    return;
  // Blank lines that end the section stay between it and the next one.
  while (insert_at > 0 && TrimRight(entries[insert_at - 1]).empty())
    insert_at--;
  if (insert_at > 0)
    EndDanglingContinuation(entries[insert_at - 1]);
  entries.insert(entries.begin() + insert_at, line);
}

bool settings_file_c::Save(const std::string &path) const {
  if (path.empty() || !MakeParentDirectories(path))
    return false;
  std::string temp = path + ".XXXXXX";
  int fd = mkstemp(&temp[0]);
  if (fd < 0)
    return false;
  bool ok = WriteAll(fd, Text()) && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  ok = ok && rename(temp.c_str(), path.c_str()) == 0;
  if (!ok)
    unlink(temp.c_str());
  return ok;
}

std::string settings_file_c::Text() const {
  std::string text;
  for (const std::string &entry : entries)
    text += entry;
  return text;
}
