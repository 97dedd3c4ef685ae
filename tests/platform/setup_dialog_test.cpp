#include "platform/setup_dialog.h"

#include <SDL.h>
#include <cstdlib>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace {

using keys_t = std::vector<std::pair<SDL_Keycode, Uint16>>;

// A quit request once the keys should long have been handled, so that a dialog which misses
// them ends the test instead of hanging it.
Uint32 QuitLater(Uint32, void *) {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  return 0;
}

class SetupDialogTest : public testing::Test {
protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY"))
      GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    dialog.caption = "K-Vale - Display Setup";
    dialog.modes = {"Current", "640x480x32", "800x600x32", "1024x768x32", "1280x960x32"};
    dialog.depths = {"Default", "16-bit", "24-bit", "32-bit"};
    dialog.mode_selection = 1;
    dialog.depth_selection = 0;
  }

  // Queues the key presses, then runs the dialog, which finds them waiting.
  setup_dialog_result_e Run(const keys_t &keys, bool quit = false) {
    EXPECT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS | SDL_INIT_TIMER), 0);
    for (const auto &[sym, mod] : keys) {
      SDL_Event event{};
      event.type = SDL_KEYDOWN;
      event.key.state = SDL_PRESSED;
      event.key.keysym.sym = sym;
      event.key.keysym.mod = mod;
      SDL_PushEvent(&event);
    }
    if (quit)
      QuitLater(0, nullptr);
    SDL_TimerID guard = SDL_AddTimer(10000, QuitLater, nullptr);
    setup_dialog_result_e result = RunSetupDialog(dialog);
    SDL_RemoveTimer(guard);
    SDL_QuitSubSystem(SDL_INIT_EVENTS | SDL_INIT_TIMER);
    return result;
  }

  setup_dialog_c dialog;
};

TEST_F(SetupDialogTest, EnterAcceptsWhatTheKeysSelected) {
  struct case_c {
    keys_t keys;
    int mode;
    int depth;
  } cases[] = {
      {{{SDLK_RETURN, 0}}, 1, 0},                                           // preselection
      {{{SDLK_DOWN, 0}, {SDLK_DOWN, 0}, {SDLK_KP_ENTER, 0}}, 3, 0},         // mode list has focus
      {{{SDLK_UP, 0}, {SDLK_UP, 0}, {SDLK_UP, 0}, {SDLK_RETURN, 0}}, 0, 0}, // stops at the top
      {{{SDLK_PAGEDOWN, 0}, {SDLK_TAB, 0}, {SDLK_END, 0}, {SDLK_RETURN, 0}}, 4, 3},
      {{{SDLK_TAB, KMOD_SHIFT},
        {SDLK_TAB, KMOD_SHIFT},
        {SDLK_TAB, KMOD_SHIFT},
        {SDLK_DOWN, 0},
        {SDLK_RETURN, 0}},
       1,
       1},                                                     // backwards to the depth list
      {{{SDLK_TAB, 0}, {SDLK_TAB, 0}, {SDLK_SPACE, 0}}, 1, 0}, // Space on OK
  };
  for (const case_c &c : cases) {
    SetUp();
    EXPECT_EQ(Run(c.keys), SETUP_DIALOG_OK);
    EXPECT_EQ(dialog.mode_selection, c.mode);
    EXPECT_EQ(dialog.depth_selection, c.depth);
  }
}

TEST_F(SetupDialogTest, EscapeCancelButtonAndCloseCancel) {
  EXPECT_EQ(Run({{SDLK_ESCAPE, 0}}), SETUP_DIALOG_CANCEL);
  EXPECT_EQ(Run({{SDLK_TAB, 0}, {SDLK_TAB, 0}, {SDLK_TAB, 0}, {SDLK_RETURN, 0}}),
            SETUP_DIALOG_CANCEL);
  EXPECT_EQ(Run({{SDLK_TAB, KMOD_SHIFT}, {SDLK_SPACE, 0}}), SETUP_DIALOG_CANCEL);
  EXPECT_EQ(Run({}, true), SETUP_DIALOG_CANCEL);
}

} // namespace
