#include "timeline/display_config.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "base/error.h"

namespace {

const char *module_name = "K7R_GL";
const char *setup_item = "Display Setup";

// The largest width and height a packed mode value holds, and the largest depth.
const int32_t max_packed_size = 0xFFF;
const int32_t max_packed_bits = 0xFF;

int32_t PackedWidth(uint32_t value) { return static_cast<int32_t>(value & 0xFFF); }
int32_t PackedHeight(uint32_t value) { return static_cast<int32_t>((value >> 12) & 0xFFF); }
int32_t PackedBits(uint32_t value) { return static_cast<int32_t>(value >> 24); }

// Differences in 64 bits: stored values may be anything a 32-bit DWORD holds.
int64_t Distance(int64_t a, int64_t b) { return a > b ? a - b : b - a; }

// The setup on the real screen: the display's modes and the dialog window.
class screen_host_c : public display_setup_host_c {
public:
  std::vector<listed_display_mode_c> ListModes() override { return ListDisplayModes(); }
  setup_dialog_result_e RunDialog(setup_dialog_c &dialog) override {
    return RunSetupDialog(dialog);
  }
};

} // namespace

std::string DisplaySettingsKey(const char *application_name) {
  return std::string("Software\\Oskvar\\") + application_name + "\\K7R OpenGL Renderer";
}

iregistry_c::iregistry_c(const char *sub_key) : key(sub_key) {
  open = file.Load(settings_file_c::DefaultPath()) && file.HasKey(sub_key);
}

bool iregistry_c::ReadDword(const char *name, uint32_t &value) const {
  if (open && file.GetDword(key.c_str(), name, value))
    return true;
  value = 0;
  return false;
}

oregistry_c::oregistry_c(const char *sub_key) : path(settings_file_c::DefaultPath()), key(sub_key) {
  open = file.Load(path);
  if (open)
    file.CreateKey(sub_key);
}

bool oregistry_c::WriteDword(const char *name, uint32_t value) {
  if (!open)
    return false;
  file.SetDword(key.c_str(), name, value);
  return file.Save(path);
}

void LoadSettings(gl_display_config_c &config, const char *application_name) {
  iregistry_c registry(DisplaySettingsKey(application_name).c_str());
  uint32_t value;
  if (registry.ReadDword("Width", value))
    config.width = static_cast<int32_t>(value);
  if (registry.ReadDword("Height", value))
    config.height = static_cast<int32_t>(value);
  if (registry.ReadDword("ColorBits", value))
    config.color_bits = static_cast<int32_t>(value);
  if (registry.ReadDword("DepthBits", value))
    config.depth_bits = static_cast<int32_t>(value);
}

bool SaveSettings(const gl_display_config_c &config, const char *application_name) {
  oregistry_c registry(DisplaySettingsKey(application_name).c_str());
  return registry.IsOpen() && registry.WriteDword("Width", static_cast<uint32_t>(config.width)) &&
         registry.WriteDword("Height", static_cast<uint32_t>(config.height)) &&
         registry.WriteDword("ColorBits", static_cast<uint32_t>(config.color_bits)) &&
         registry.WriteDword("DepthBits", static_cast<uint32_t>(config.depth_bits));
}

uint32_t PackDisplayMode(int32_t width, int32_t height, int32_t bits) {
  return (static_cast<uint32_t>(width) & 0xFFF) | (static_cast<uint32_t>(height) & 0xFFF) << 12 |
         static_cast<uint32_t>(bits) << 24;
}

std::vector<display_setup_line_c> BuildModeLines(std::vector<listed_display_mode_c> modes) {
  // A size or depth the packed value cannot hold would come back as another mode.
  modes.erase(std::remove_if(modes.begin(), modes.end(),
                             [](const listed_display_mode_c &mode) {
                               return mode.bits <= 8 || mode.bits > max_packed_bits ||
                                      mode.width < 0 || mode.width > max_packed_size ||
                                      mode.height < 0 || mode.height > max_packed_size;
                             }),
              modes.end());
  std::stable_sort(modes.begin(), modes.end(),
                   [](const listed_display_mode_c &a, const listed_display_mode_c &b) {
                     if (a.width != b.width)
                       return a.width < b.width;
                     if (a.height != b.height)
                       return a.height < b.height;
                     return a.bits < b.bits;
                   });
  std::vector<display_setup_line_c> lines;
  lines.push_back({"Current", 0});
  for (const listed_display_mode_c &mode : modes) {
    char text[48];
    std::snprintf(text, sizeof text, "%dx%dx%d", mode.width, mode.height, mode.bits);
    lines.push_back({text, PackDisplayMode(mode.width, mode.height, mode.bits)});
  }
  return lines;
}

std::vector<display_setup_line_c> BuildDepthLines() {
  std::vector<display_setup_line_c> lines;
  lines.push_back({"Default", 0});
  for (uint32_t bits : {16u, 24u, 32u}) {
    char text[16];
    std::snprintf(text, sizeof text, "%d-bit", static_cast<int>(bits));
    lines.push_back({text, bits});
  }
  return lines;
}

int NearestModeLine(const std::vector<display_setup_line_c> &lines,
                    const gl_display_config_c &config) {
  int nearest = -1;
  int64_t nearest_distance = 0;
  for (size_t i = 0; i < lines.size(); i++) {
    uint32_t value = lines[i].value;
    int64_t distance = Distance(PackedBits(value), config.color_bits) +
                       Distance(PackedWidth(value), config.width) +
                       Distance(PackedHeight(value), config.height);
    if (nearest < 0 || distance < nearest_distance) {
      nearest = static_cast<int>(i);
      nearest_distance = distance;
    }
  }
  return nearest;
}

int NearestDepthLine(const std::vector<display_setup_line_c> &lines, int32_t depth_bits) {
  int nearest = -1;
  int64_t nearest_distance = 0;
  for (size_t i = 0; i < lines.size(); i++) {
    int64_t distance = Distance(lines[i].value, depth_bits);
    if (nearest < 0 || distance < nearest_distance) {
      nearest = static_cast<int>(i);
      nearest_distance = distance;
    }
  }
  return nearest;
}

bool RunDisplaySetup(const char *application_name) {
  screen_host_c host;
  return RunDisplaySetup(application_name, host);
}

bool RunDisplaySetup(const char *application_name, display_setup_host_c &host) {
  // An allocation failure while the dialog is prepared is "Out of memory!" for the setup.
  error_c context(module_name, setup_item, true);

  gl_display_config_c config;
  LoadSettings(config, application_name);

  std::vector<display_setup_line_c> modes = BuildModeLines(host.ListModes());
  std::vector<display_setup_line_c> depths = BuildDepthLines();
  setup_dialog_c dialog;
  dialog.caption = std::string(application_name) + " - Display Setup";
  for (const display_setup_line_c &line : modes)
    dialog.modes.push_back(line.text);
  for (const display_setup_line_c &line : depths)
    dialog.depths.push_back(line.text);
  dialog.mode_selection = NearestModeLine(modes, config);
  dialog.depth_selection = NearestDepthLine(depths, config.depth_bits);

  setup_dialog_result_e result = host.RunDialog(dialog);
  if (result == SETUP_DIALOG_FAILED)
    context.Error("Unable to open dialog box!");
  if (result == SETUP_DIALOG_CANCEL)
    return false;

  if (dialog.mode_selection >= 0 && static_cast<size_t>(dialog.mode_selection) < modes.size()) {
    uint32_t value = modes[dialog.mode_selection].value;
    config.width = PackedWidth(value);
    config.height = PackedHeight(value);
    config.color_bits = PackedBits(value);
  }
  if (dialog.depth_selection >= 0 && static_cast<size_t>(dialog.depth_selection) < depths.size())
    config.depth_bits = static_cast<int32_t>(depths[dialog.depth_selection].value);
  if (!SaveSettings(config, application_name))
    context.Warn("Cannot write to registry!");
  return true;
}
