#include "tools/content_preparation.h"

#include <string>

#include "base/error.h"
#include "image/image_preparation.h"
#include "tools/lwob_triangulation.h"
#include "tools/reference_check.h"
#include "tools/windows_paths.h"

namespace {

// "1 polygon", "2 polygons".
std::string Count(int32_t count, const char *noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

// What was done to an object. Polygons left out are also warned about.
std::string Describe(const source_file_c &file, const lwob_changes_c &changes) {
  std::string done;
  if (changes.polygons_split)
    done = Count(changes.polygons_split, "polygon") + " of four or more points made into " +
           Count(changes.triangles_made, "triangle");
  std::string dropped;
  const auto drop = [&](int32_t count, const char *noun) {
    if (count)
      dropped += (dropped.empty() ? "" : " and ") + Count(count, noun);
  };
  drop(changes.points_dropped, "single point");
  drop(changes.empties_dropped, "empty polygon");
  drop(changes.details_dropped, "detail polygon");
  if (!dropped.empty()) {
    std::fprintf(stderr, "zar: warning: %s: %s left out: the engine cannot draw them\n",
                 file.name.c_str(), dropped.c_str());
    done += (done.empty() ? "" : "; ") + dropped + " left out";
  } else if (changes.detail_lists_dropped) {
    done += (done.empty() ? "" : "; ") + Count(changes.detail_lists_dropped, "empty detail list") +
            " removed";
  }
  return done;
}

std::string Describe(const image_changes_c &changes) {
  return "resized from " + std::to_string(changes.width) + " x " + std::to_string(changes.height) +
         " to " + std::to_string(changes.new_width) + " x " + std::to_string(changes.new_height);
}

} // namespace

int PrepareFiles(std::vector<source_file_c> &files, std::FILE *report) {
  int changed = 0;
  for (source_file_c &file : files) {
    if (file.prepared)
      continue;
    std::vector<uint8_t> bytes = ReadWholeFile(file.path.string());
    lwob_changes_c object;
    image_changes_c picture;
    // A file the engine's readers refuse is left as it is: the check of what the demo reaches,
    // which follows, refuses it with the player's message where the demo reaches it, and warns
    // about it where nothing does.
    try {
      object = TriangulateLwob(file.name.c_str(), bytes);
      picture = PrepareImage(file.name.c_str(), bytes);
    } catch (const fatal_error_c &) {
      continue;
    }
    if (!object.Any() && !picture.resized)
      continue;
    const std::string done = object.Any() ? Describe(file, object) : Describe(picture);
    file.prepared = true;
    file.bytes = std::move(bytes);
    std::fprintf(report, "%s: %s\n", file.name.c_str(), done.c_str());
    changed++;
  }
  return changed;
}

std::vector<missing_file_c> PrepareTree(std::vector<source_file_c> &files, std::FILE *report,
                                        std::string &warnings) {
  PrepareFiles(files, report);
  std::vector<missing_file_c> missing = FindMissingFiles(files, &warnings);
  if (ResolveWindowsPaths(files, missing, report) > 0)
    missing = FindMissingFiles(files, &warnings);
  return missing;
}
