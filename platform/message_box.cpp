#include "platform/message_box.h"

#include <SDL.h>

void ShowMessageBox(const char *caption, const char *text, bool is_error) {
  SDL_ShowSimpleMessageBox(is_error ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_WARNING, caption, text,
                           nullptr);
}
