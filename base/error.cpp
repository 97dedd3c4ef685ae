#include "error.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace {

report_channel_c warning_channel;
report_channel_c error_channel;
message_box_handler_t message_box_handler = nullptr;
const error_c *current_oom_context = nullptr;
const text_place_scope_c *current_place = nullptr;

void CopyText(char *destination, size_t size, const char *source) {
  std::strncpy(destination, source ? source : "", size - 1);
  destination[size - 1] = 0;
}

void Show(const report_channel_c &channel, bool is_error, const char *module, const char *item,
          const char *message, const char *place = "") {
  const char *word = is_error ? "Error" : "Warning";
  if (channel.buffer || channel.stream) {
    std::string line = FormatReportLine(module, word, item, message) + place;
    if (channel.buffer)
      channel.buffer->append(line);
    if (channel.stream) {
      if (is_error)
        std::fputc('\n', channel.stream);
      std::fputs(line.c_str(), channel.stream);
      std::fflush(channel.stream);
    }
  }
  if (channel.window && message_box_handler) {
    std::string caption = module ? std::string(module) + " " + word : std::string(word);
    std::string text = item ? "[" + std::string(item) + "]\n\n" + message : std::string(message);
    if (*place)
      text.append("\n\n").append(place, std::strlen(place) - 1);
    message_box_handler(caption.c_str(), text.c_str(), is_error);
  }
}

} // namespace

fatal_error_c::fatal_error_c(const char *module_tag, const char *item_name, const char *text)
    : has_module(module_tag != nullptr), has_item(item_name != nullptr) {
  CopyText(module, sizeof module, module_tag);
  CopyText(item, sizeof item, item_name);
  CopyText(message, sizeof message, text);
  FormatLine();
  place[0] = 0;
  for (const text_place_scope_c *scope = current_place; scope; scope = scope->outer)
    if (scope->line > 0) {
      std::snprintf(place, sizeof place, "in %.512s, line %d\n", scope->file, int(scope->line));
      break;
    }
}

fatal_error_c::fatal_error_c(const fatal_error_c &error, const char *item_name)
    : fatal_error_c(error) {
  has_item = item_name != nullptr;
  CopyText(item, sizeof item, item_name);
  FormatLine();
}

// Formatted with snprintf, which does not allocate, so that "Out of memory!" can be raised when
// the heap is exhausted.
void fatal_error_c::FormatLine() {
  if (has_module && has_item)
    std::snprintf(line, sizeof line, "*** %s Error [%s]: %s\n", module, item, message);
  else if (has_module)
    std::snprintf(line, sizeof line, "*** %s Error: %s\n", module, message);
  else if (has_item)
    std::snprintf(line, sizeof line, "*** Error [%s]: %s\n", item, message);
  else
    std::snprintf(line, sizeof line, "*** Error: %s\n", message);
}

text_place_scope_c::text_place_scope_c(const char *file_name, const int32_t &line_number)
    : file(file_name), line(line_number), outer(current_place) {
  current_place = this;
}

text_place_scope_c::~text_place_scope_c() { current_place = outer; }

void FatalError(const char *module, const char *item, const char *message) {
  throw fatal_error_c(module, item, message);
}

void Warning(const char *module, const char *item, const char *message) {
  if (message)
    Show(warning_channel, false, module, item, message);
}

void ReportError(const fatal_error_c &error) {
  Show(error_channel, true, error.Module(), error.Item(), error.Message(), error.Place());
}

std::string FormatReport(const fatal_error_c &error) {
  return std::string(error.what()) + error.Place();
}

report_channel_c warning_channel_setting_c::Install(report_channel_c channel) {
  std::swap(channel, warning_channel);
  return channel;
}
report_channel_c error_channel_setting_c::Install(report_channel_c channel) {
  std::swap(channel, error_channel);
  return channel;
}
report_channel_c GetWarningChannel() { return warning_channel; }
report_channel_c GetErrorChannel() { return error_channel; }
message_box_handler_t message_box_setting_c::Install(message_box_handler_t handler) {
  std::swap(handler, message_box_handler);
  return handler;
}

std::string FormatReportLine(const char *module, const char *word, const char *item,
                             const char *message) {
  std::string line = "*** ";
  if (module)
    line.append(module).append(" ");
  line.append(word);
  if (item)
    line.append(" [").append(item).append("]");
  line.append(": ").append(message).append("\n");
  return line;
}

error_c::error_c(const char *module, const char *item_name, bool is_oom_context)
    : module_tag(module), item_text(item_name ? item_name : ""), has_item(item_name != nullptr),
      oom_context(is_oom_context), previous_oom(current_oom_context) {
  if (oom_context)
    current_oom_context = this;
}

error_c::~error_c() {
  if (oom_context)
    current_oom_context = previous_oom;
}

void error_c::Error(const char *message) const { FatalError(module_tag, Item(), message); }
void error_c::Error(const char *item_name, const char *message) const {
  FatalError(module_tag, item_name, message);
}
void error_c::Warn(const char *message) const { Warning(module_tag, Item(), message); }
void error_c::Warn(const char *item_name, const char *message) const {
  Warning(module_tag, item_name, message);
}

void error_c::SetItem(const char *new_item) {
  has_item = new_item != nullptr;
  item_text = new_item ? new_item : "";
}

const error_c *error_c::CurrentOomContext() { return current_oom_context; }

// Every allocation of the program goes through these. While an out-of-memory context is current
// a failed allocation raises "Out of memory!" with that context's module and item instead of
// returning; the nothrow forms still return null so that callers that test their allocations
// can report a more precise item.
void *operator new(std::size_t size) {
  if (size == 0)
    size = 1;
  if (void *p = std::malloc(size))
    return p;
  if (current_oom_context)
    FatalError(current_oom_context->Module(), current_oom_context->Item(), "Out of memory!");
  throw std::bad_alloc();
}

void *operator new[](std::size_t size) { return operator new(size); }

void *operator new(std::size_t size, const std::nothrow_t &) noexcept {
  return std::malloc(size ? size : 1);
}

void *operator new[](std::size_t size, const std::nothrow_t &) noexcept {
  return std::malloc(size ? size : 1);
}

void operator delete(void *p) noexcept { std::free(p); }
void operator delete(void *p, const std::nothrow_t &) noexcept { std::free(p); }
void operator delete[](void *p, const std::nothrow_t &) noexcept { std::free(p); }
void operator delete[](void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }
void operator delete[](void *p, std::size_t) noexcept { std::free(p); }
