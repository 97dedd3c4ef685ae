#pragma once

#include <string>
#include <vector>

// The display setup dialog: a small centred window with two drop-down lists ("Display Mode"
// and "Z-Buffer") and the buttons "OK" (the default) and "Cancel". Enter is OK, Escape or
// closing the window is Cancel; Tab moves between the controls, the arrow keys, Home, End,
// Page Up and Page Down change the selection of the focused list.
struct setup_dialog_c {
  std::string caption;
  std::vector<std::string> modes;
  std::vector<std::string> depths;
  // Selected line of each list (in and out); -1 for none.
  int mode_selection = -1;
  int depth_selection = -1;
};

enum setup_dialog_result_e {
  SETUP_DIALOG_FAILED = -1, // the dialog could not be opened
  SETUP_DIALOG_CANCEL = 0,
  SETUP_DIALOG_OK = 1,
};

// Shows the dialog and waits until the user closes it.
setup_dialog_result_e RunSetupDialog(setup_dialog_c &dialog);
