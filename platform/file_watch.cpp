#include "platform/file_watch.h"

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <sys/inotify.h>
#include <system_error>
#include <unistd.h>

namespace {

const uint32_t file_events =
    IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF;

} // namespace

file_watch_c::file_watch_c(const std::string &folder, const char *only_name)
    : handle(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), name(only_name ? only_name : "") {
  if (handle < 0)
    return;
  if (!name.empty()) {
    const int watch = inotify_add_watch(handle, folder.c_str(), file_events);
    if (watch >= 0)
      folders[watch] = folder;
    return;
  }
  Watch(folder);
}

file_watch_c::~file_watch_c() {
  if (handle >= 0)
    close(handle);
}

// The folder and every folder below it; a folder that cannot be watched is passed over.
void file_watch_c::Watch(const std::string &folder) {
  const int watch = inotify_add_watch(handle, folder.c_str(), file_events | IN_ONLYDIR);
  if (watch < 0)
    return;
  folders[watch] = folder;
  std::error_code error;
  for (const auto &entry : std::filesystem::directory_iterator(folder, error))
    if (entry.is_directory(error) && !entry.is_symlink(error))
      Watch(entry.path().string());
}

bool file_watch_c::Changed() {
  if (handle < 0)
    return false;
  bool changed = false;
  alignas(inotify_event) char buffer[16384];
  for (;;) {
    const ssize_t length = read(handle, buffer, sizeof buffer);
    if (length <= 0)
      return changed; // EAGAIN: nothing more waits
    for (ssize_t at = 0; at < length;) {
      const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
      at += ssize_t(sizeof(inotify_event) + event->len);
      const std::string file = event->len ? event->name : "";
      if (event->mask & IN_IGNORED) {
        folders.erase(event->wd);
        continue;
      }
      if (!name.empty()) {
        changed = changed || file == name;
        continue;
      }
      const auto folder = folders.find(event->wd);
      if ((event->mask & IN_ISDIR) && (event->mask & (IN_CREATE | IN_MOVED_TO)) &&
          folder != folders.end())
        Watch(folder->second + "/" + file);
      changed = true;
    }
  }
}
