#pragma once

#include <map>
#include <string>

// Tells when files change below a folder, through inotify: every folder below it is watched, and
// folders made later as they appear. With a name, only a file of that name directly in the
// folder counts (the archive a packer writes under a temporary name and renames). A file counts
// as changed when it is written and closed, made, moved in or out, or removed. Where inotify
// cannot be had nothing is ever reported.
class file_watch_c {
public:
  explicit file_watch_c(const std::string &folder, const char *only_name = nullptr);
  file_watch_c(const file_watch_c &) = delete;
  file_watch_c &operator=(const file_watch_c &) = delete;
  ~file_watch_c();

  // Takes what happened since the last call, without waiting: true when a file changed.
  bool Changed();

private:
  void Watch(const std::string &folder);

  int handle = -1;
  std::string name;                   // empty: every file counts
  std::map<int, std::string> folders; // by watch descriptor
};
