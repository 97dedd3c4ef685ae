#pragma once

// Shows a modal message box with an error or warning icon and waits for the user.
void ShowMessageBox(const char *caption, const char *text, bool is_error);
