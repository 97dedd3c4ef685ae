#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/display_modes_list.h"
#include "platform/settings_store.h"
#include "platform/setup_dialog.h"

// The stored display settings. A zero means "not chosen": width and height 0 keep the current
// display mode, colour bits 0 let the renderer choose, depth bits 0 let the pixel format choose.
class gl_display_config_c {
public:
  int32_t width = 0;
  int32_t height = 0;
  int32_t color_bits = 0;
  int32_t depth_bits = 0;
};

// The registry key of the display settings of one application:
// "Software\Oskvar\<application>\K7R OpenGL Renderer".
std::string DisplaySettingsKey(const char *application_name);

// A registry key of the current user opened for reading. Not open when the store cannot be
// read or has no such key.
class iregistry_c {
public:
  explicit iregistry_c(const char *sub_key);

  bool IsOpen() const { return open; }
  // Reads a 32-bit value: true only when the key is open and the value exists as a DWORD;
  // otherwise value becomes 0.
  bool ReadDword(const char *name, uint32_t &value) const;

private:
  settings_file_c file;
  std::string key;
  bool open;
};

// A registry key of the current user opened for writing, created when missing. Not open when
// the store exists but cannot be read (writing it would lose what it holds) or has no place.
class oregistry_c {
public:
  explicit oregistry_c(const char *sub_key);

  bool IsOpen() const { return open; }
  // Writes a 32-bit value through to the store: true on success, false when the key is not
  // open or the store cannot be written.
  bool WriteDword(const char *name, uint32_t value);

private:
  settings_file_c file;
  std::string path;
  std::string key;
  bool open;
};

// Reads "Width", "Height", "ColorBits" and "DepthBits" in that order; each value read replaces
// the member it belongs to, missing ones leave it as it was.
void LoadSettings(gl_display_config_c &config, const char *application_name);
// Writes the four values in the same order; true only when the key exists and every write
// succeeded (writing stops at the first failure).
bool SaveSettings(const gl_display_config_c &config, const char *application_name);

// One line of a drop-down list of the display setup and the value it stands for.
struct display_setup_line_c {
  std::string text;
  uint32_t value;
};

// A mode's list value: width in bits 0-11, height in bits 12-23, bits per pixel in bits 24-31.
uint32_t PackDisplayMode(int32_t width, int32_t height, int32_t bits);

// "Current" (value 0), then "WxHxB" for every mode of more than 8 bits per pixel, sorted by
// width, height and bits; equal modes stay, each on its own line. Modes whose size or depth
// does not fit the packed value are left out.
std::vector<display_setup_line_c> BuildModeLines(std::vector<listed_display_mode_c> modes);
// "Default" (0), "16-bit", "24-bit", "32-bit".
std::vector<display_setup_line_c> BuildDepthLines();
// The first line nearest to the stored mode: the sum of the differences in bits, width and
// height is smallest.
int NearestModeLine(const std::vector<display_setup_line_c> &lines,
                    const gl_display_config_c &config);
// The first line nearest to the stored depth bits.
int NearestDepthLine(const std::vector<display_setup_line_c> &lines, int32_t depth_bits);

// What the display setup needs of the screen; tests put fakes in its place.
class display_setup_host_c {
public:
  virtual ~display_setup_host_c() = default;
  virtual std::vector<listed_display_mode_c> ListModes() = 0;
  virtual setup_dialog_result_e RunDialog(setup_dialog_c &dialog) = 0;
};

// Shows the display setup dialog with the stored settings preselected and stores the choice.
// False when the user cancelled. A failed save is the warning "Cannot write to registry!"; a
// dialog that cannot be opened is the fatal error "Unable to open dialog box!".
bool RunDisplaySetup(const char *application_name);
bool RunDisplaySetup(const char *application_name, display_setup_host_c &host);
