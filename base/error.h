#pragma once

#include <cstdio>
#include <exception>
#include <string>

#include <cstdint>

#include "base/scoped_setting.h"

// A fatal error: the module that raised it, the item it concerns (usually a file name; may be
// absent) and one of the engine's fixed messages. Raising one unwinds to the process entry,
// which closes the window, shows the message and exits with code 255.
//
// The texts live in fixed buffers so that an out-of-memory error can be raised without
// allocating.
class fatal_error_c : public std::exception {
public:
  fatal_error_c(const char *module, const char *item, const char *message);
  // The same error, its place included, about another item.
  fatal_error_c(const fatal_error_c &error, const char *item);

  const char *Module() const { return has_module ? module : nullptr; }
  const char *Item() const { return has_item ? item : nullptr; }
  const char *Message() const { return message; }

  // The report line as the error channel writes it to a stream, without the leading line feed.
  const char *what() const noexcept override { return line; }
  // The line of a text file the error was raised at, "in FILE, line N\n", or "" when it was
  // raised outside any (see text_place_scope_c).
  const char *Place() const { return place; }

private:
  void FormatLine();

  bool has_module;
  bool has_item;
  char module[32];
  char item[512];
  char message[128];
  char line[800];
  char place[560];
};

// Where the engine is in a text file while it carries out the file's lines: the file's name and
// the number (from 1) of the line at hand, read when an error is raised, so that it stays right
// as the reader moves on. A fatal error raised while scopes live records the innermost one whose
// line is above 0. Both are kept by reference and must outlive the scope.
class text_place_scope_c {
public:
  text_place_scope_c(const char *file, const int32_t &line);
  text_place_scope_c(const text_place_scope_c &) = delete;
  text_place_scope_c &operator=(const text_place_scope_c &) = delete;
  ~text_place_scope_c();

private:
  friend class fatal_error_c;
  const char *file;
  const int32_t &line;
  const text_place_scope_c *outer;
};

// Raises a fatal error (throws fatal_error_c). A null module or item is left out of the report.
[[noreturn]] void FatalError(const char *module, const char *item, const char *message);

// Shows a warning through the warning channel; the program goes on.
void Warning(const char *module, const char *item, const char *message);

// Shows a fatal error through the error channel, its place on a line of its own after the
// report line. The process entry calls it once the window is gone.
void ReportError(const fatal_error_c &error);

// The outputs of one report channel: any combination of a text buffer (messages are appended),
// a C stream, and a message box.
struct report_channel_c {
  std::string *buffer = nullptr;
  FILE *stream = nullptr;
  bool window = false;
};

// Where warnings and fatal errors go: standard error until a scope installs other outputs.
class warning_channel_setting_c {
  friend class scoped_setting_c<warning_channel_setting_c>;
  using value_t = report_channel_c;
  static report_channel_c Install(report_channel_c channel);
};
class error_channel_setting_c {
  friend class scoped_setting_c<error_channel_setting_c>;
  using value_t = report_channel_c;
  static report_channel_c Install(report_channel_c channel);
};
using warning_channel_scope_c = scoped_setting_c<warning_channel_setting_c>;
using error_channel_scope_c = scoped_setting_c<error_channel_setting_c>;
report_channel_c GetWarningChannel();
report_channel_c GetErrorChannel();

// Shows a message box; installed by the process entry (the base layer knows no window system).
using message_box_handler_t = void (*)(const char *caption, const char *text, bool is_error);
class message_box_setting_c {
  friend class scoped_setting_c<message_box_setting_c>;
  using value_t = message_box_handler_t;
  static message_box_handler_t Install(message_box_handler_t handler);
};
using message_box_scope_c = scoped_setting_c<message_box_setting_c>;

// The whole report of a fatal error for a buffer or stream: the report line and its place.
std::string FormatReport(const fatal_error_c &error);

// Formats a report line for a buffer or stream: "*** MODULE WORD [ITEM]: MESSAGE\n" with the
// module and the item left out when absent.
std::string FormatReportLine(const char *module, const char *word, const char *item,
                             const char *message);

// An error context: module tag and item name used by Error and Warning. Constructed as an
// out-of-memory context it becomes the current one, so that a failed allocation anywhere while
// it lives raises "Out of memory!" with its module and item; its destructor restores the
// previous context, so contexts nest as a stack.
class error_c {
public:
  error_c(const char *module, const char *item, bool oom_context = false);
  error_c(const error_c &) = delete;
  error_c &operator=(const error_c &) = delete;
  virtual ~error_c();

  [[noreturn]] void Error(const char *message) const;
  [[noreturn]] void Error(const char *item, const char *message) const;
  void Warn(const char *message) const;
  void Warn(const char *item, const char *message) const;

  const char *Module() const { return module_tag; }
  const char *Item() const { return has_item ? item_text.c_str() : nullptr; }
  void SetItem(const char *new_item);

  // The current out-of-memory context, or null.
  static const error_c *CurrentOomContext();

private:
  const char *module_tag; // a literal such as "DEMO"
  std::string item_text;
  bool has_item;
  bool oom_context;
  const error_c *previous_oom;
};
