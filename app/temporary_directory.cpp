#include "app/temporary_directory.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "base/error.h"

temporary_directory_c::temporary_directory_c(const char *prefix) {
  std::error_code error;
  const std::filesystem::path system = std::filesystem::temp_directory_path(error);
  const std::string pattern = (error ? "/tmp" : system.string()) + "/" + prefix + "-XXXXXX";
  path = pattern;
  if (!mkdtemp(path.data()))
    FatalError("K-Vale", pattern.c_str(), "Unable to create temporary directory!");
}

temporary_directory_c::~temporary_directory_c() {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}
