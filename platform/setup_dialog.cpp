#include "platform/setup_dialog.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <algorithm>
#include <backends/imgui_impl_opengl2.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include "platform/video.h"

namespace {

// Layout in pixels, after the dialog template (two pixels per dialog unit). Each drop-down list
// opens downwards, so the window leaves room below the lists for up to eight lines.
const float margin = 14;
const float label_y = 14;
const float list_y = 36;
const float mode_list_x = margin;
const float mode_list_width = 140;
const float depth_list_x = 174;
const float depth_list_width = 84;
const float button_x = 278;
const float button_width = 100;
const float button_height = 28;
const float ok_y = 14;
const float cancel_y = 48;
const int window_width = 392;
const int visible_lines = 8;
const int line_height = 17;  // the built-in font (13 pixels) and the item spacing
const int list_height = 19;  // one line and the frame padding
const int lines_to_jump = 8; // Page Up and Page Down

// The dialog's result while it is still open.
const int dialog_running = -2;

// The controls in tab order.
enum control_e { CONTROL_MODES, CONTROL_DEPTHS, CONTROL_OK, CONTROL_CANCEL, CONTROL_COUNT };

// The dialog's running state between frames.
struct dialog_state_c {
  setup_dialog_c &dialog;
  int focus = CONTROL_MODES;
  int open_list = -1;       // the list whose drop-down was open in the last frame
  bool close_popup = false; // close the open drop-down in the next frame
  bool scroll_to_selection = false;
  int result = dialog_running; // a setup_dialog_result_e once the dialog is done

  int *Selection(int control) {
    return control == CONTROL_MODES ? &dialog.mode_selection : &dialog.depth_selection;
  }
  int Count(int control) const {
    return static_cast<int>(control == CONTROL_MODES ? dialog.modes.size() : dialog.depths.size());
  }
};

// Moves the selection of a list by delta lines, or to its start or end, staying inside it.
void MoveSelection(dialog_state_c &state, int control, int delta) {
  int count = state.Count(control);
  if (count == 0)
    return;
  int *selection = state.Selection(control);
  *selection = std::clamp(*selection + delta, 0, count - 1);
  state.scroll_to_selection = true;
}

// Handles a key the dialog owns; false when the key is left to the user interface library.
bool HandleKey(dialog_state_c &state, const SDL_Keysym &key) {
  int list = state.open_list >= 0            ? state.open_list
             : state.focus <= CONTROL_DEPTHS ? state.focus
                                             : -1;
  switch (key.sym) {
  case SDLK_ESCAPE:
    if (state.open_list >= 0)
      state.close_popup = true;
    else
      state.result = SETUP_DIALOG_CANCEL;
    return true;
  case SDLK_RETURN:
  case SDLK_KP_ENTER:
    if (state.open_list >= 0)
      state.close_popup = true;
    else
      state.result = state.focus == CONTROL_CANCEL ? SETUP_DIALOG_CANCEL : SETUP_DIALOG_OK;
    return true;
  case SDLK_SPACE:
    if (state.focus == CONTROL_OK)
      state.result = SETUP_DIALOG_OK;
    else if (state.focus == CONTROL_CANCEL)
      state.result = SETUP_DIALOG_CANCEL;
    return true;
  case SDLK_TAB:
    state.focus = (state.focus + ((key.mod & KMOD_SHIFT) ? CONTROL_COUNT - 1 : 1)) % CONTROL_COUNT;
    if (state.open_list >= 0)
      state.close_popup = true;
    return true;
  case SDLK_UP:
  case SDLK_LEFT:
    if (list >= 0)
      MoveSelection(state, list, -1);
    return true;
  case SDLK_DOWN:
  case SDLK_RIGHT:
    if (list >= 0)
      MoveSelection(state, list, 1);
    return true;
  case SDLK_PAGEUP:
    if (list >= 0)
      MoveSelection(state, list, -lines_to_jump);
    return true;
  case SDLK_PAGEDOWN:
    if (list >= 0)
      MoveSelection(state, list, lines_to_jump);
    return true;
  case SDLK_HOME:
    if (list >= 0)
      MoveSelection(state, list, -state.Count(list));
    return true;
  case SDLK_END:
    if (list >= 0)
      MoveSelection(state, list, state.Count(list));
    return true;
  default:
    return false;
  }
}

// Marks the control that has the keyboard focus, or the default button, with a frame.
void DrawFrame(ImVec2 min, ImVec2 max, float thickness) {
  ImGui::GetWindowDrawList()->AddRect(ImVec2(min.x - 2, min.y - 2), ImVec2(max.x + 2, max.y + 2),
                                      ImGui::GetColorU32(ImGuiCol_NavHighlight), 0, 0, thickness);
}

void DrawList(dialog_state_c &state, int control, const char *id, float x, float width,
              const std::vector<std::string> &lines) {
  int *selection = state.Selection(control);
  const char *preview =
      *selection >= 0 && *selection < state.Count(control) ? lines[*selection].c_str() : "";
  ImVec2 min(x, list_y);
  ImGui::SetCursorPos(min);
  ImVec2 screen_min = ImGui::GetCursorScreenPos();
  ImVec2 screen_max(screen_min.x + width, screen_min.y + list_height);
  if (ImGui::IsMouseClicked(0) && ImGui::IsMouseHoveringRect(screen_min, screen_max))
    state.focus = control;
  ImGui::SetNextItemWidth(width);
  if (ImGui::BeginCombo(id, preview, ImGuiComboFlags_HeightRegular)) {
    state.open_list = control;
    for (int i = 0; i < state.Count(control); i++) {
      bool selected = i == *selection;
      if (ImGui::Selectable(lines[i].c_str(), selected))
        *selection = i;
      if (selected && state.scroll_to_selection)
        ImGui::SetScrollHereY();
    }
    if (state.close_popup)
      ImGui::CloseCurrentPopup();
    ImGui::EndCombo();
  }
  if (state.focus == control)
    DrawFrame(screen_min, screen_max, 1);
}

void DrawButton(dialog_state_c &state, int control, const char *label, float y,
                setup_dialog_result_e result) {
  ImGui::SetCursorPos(ImVec2(button_x, y));
  ImVec2 screen_min = ImGui::GetCursorScreenPos();
  ImVec2 screen_max(screen_min.x + button_width, screen_min.y + button_height);
  if (ImGui::Button(label, ImVec2(button_width, button_height)))
    state.result = result;
  // Enter presses the focused button, and OK whenever no button has the focus.
  bool is_default = state.focus == control || (control == CONTROL_OK && state.focus < CONTROL_OK);
  if (is_default)
    DrawFrame(screen_min, screen_max, state.focus == control ? 2 : 1);
}

void DrawDialog(dialog_state_c &state) {
  ImGuiIO &io = ImGui::GetIO();
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(io.DisplaySize);
  ImGui::Begin("##display_setup", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus);
  ImGui::SetCursorPos(ImVec2(mode_list_x, label_y));
  ImGui::TextUnformatted("Display Mode");
  ImGui::SetCursorPos(ImVec2(depth_list_x, label_y));
  ImGui::TextUnformatted("Z-Buffer");

  state.open_list = -1;
  DrawList(state, CONTROL_MODES, "##modes", mode_list_x, mode_list_width, state.dialog.modes);
  DrawList(state, CONTROL_DEPTHS, "##depths", depth_list_x, depth_list_width, state.dialog.depths);
  state.close_popup = false;
  state.scroll_to_selection = false;

  DrawButton(state, CONTROL_OK, "OK", ok_y, SETUP_DIALOG_OK);
  DrawButton(state, CONTROL_CANCEL, "Cancel", cancel_y, SETUP_DIALOG_CANCEL);
  ImGui::End();
}

// The window, its OpenGL context and the user interface library, released in reverse order.
class dialog_window_c {
public:
  bool Open(const char *caption, int width, int height) {
    if (!StartVideo())
      return false;
    video = true;
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    window = SDL_CreateWindow(caption, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                              height, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (!window)
      return false;
    context = SDL_GL_CreateContext(window);
    if (!context || SDL_GL_MakeCurrent(window, context) != 0)
      return false;
    SDL_GL_SetSwapInterval(1); // without vertical sync the idle wait below paces the loop

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    imgui = true;
    ImGuiIO &io = ImGui::GetIO();
    io.IniFilename = nullptr; // nothing of the dialog is stored
    io.LogFilename = nullptr;
    ImGui::StyleColorsClassic();
    if (!ImGui_ImplSDL2_InitForOpenGL(window, context))
      return false;
    sdl_backend = true;
    if (!ImGui_ImplOpenGL2_Init())
      return false;
    gl_backend = true;
    SDL_RaiseWindow(window);
    return true;
  }

  ~dialog_window_c() {
    if (gl_backend)
      ImGui_ImplOpenGL2_Shutdown();
    if (sdl_backend)
      ImGui_ImplSDL2_Shutdown();
    if (imgui)
      ImGui::DestroyContext();
    if (context)
      SDL_GL_DeleteContext(context);
    if (window)
      SDL_DestroyWindow(window);
    if (video)
      StopVideo();
  }

  void Render(dialog_state_c &state) {
    ImGui_ImplOpenGL2_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    DrawDialog(state);
    ImGui::Render();
    int width, height;
    SDL_GL_GetDrawableSize(window, &width, &height);
    glViewport(0, 0, width, height);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
    SDL_GL_SwapWindow(window);
  }

  Uint32 WindowId() const { return SDL_GetWindowID(window); }

private:
  bool video = false;
  SDL_Window *window = nullptr;
  SDL_GLContext context = nullptr;
  bool imgui = false;
  bool sdl_backend = false;
  bool gl_backend = false;
};

// Passes one event to the dialog: its own keys and the close request, then the rest to the
// user interface library.
void HandleEvent(dialog_state_c &state, const SDL_Event &event, Uint32 window_id) {
  if (event.type == SDL_QUIT ||
      (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE &&
       event.window.windowID == window_id)) {
    state.result = SETUP_DIALOG_CANCEL;
    return;
  }
  if (event.type == SDL_KEYDOWN && HandleKey(state, event.key.keysym))
    return;
  ImGui_ImplSDL2_ProcessEvent(&event);
}

} // namespace

setup_dialog_result_e RunSetupDialog(setup_dialog_c &dialog) {
  size_t longest = std::max(dialog.modes.size(), dialog.depths.size());
  int lines = static_cast<int>(std::min<size_t>(longest, visible_lines));
  int height =
      static_cast<int>(list_y) + list_height + lines * line_height + 2 * static_cast<int>(margin);
  height = std::max(height, static_cast<int>(cancel_y + button_height + margin));

  dialog_window_c window;
  if (!window.Open(dialog.caption.c_str(), window_width, height))
    return SETUP_DIALOG_FAILED;

  dialog_state_c state{dialog};
  state.scroll_to_selection = true;
  // A few frames after the last event let the layout settle; after that the loop sleeps until
  // the next event.
  int quiet_frames = 0;
  while (state.result == dialog_running) {
    SDL_Event event;
    bool got = quiet_frames < 3 ? SDL_PollEvent(&event) : SDL_WaitEventTimeout(&event, 500);
    if (got) {
      quiet_frames = 0;
      HandleEvent(state, event, window.WindowId());
      while (state.result == dialog_running && SDL_PollEvent(&event))
        HandleEvent(state, event, window.WindowId());
      if (state.result != dialog_running)
        break;
    } else {
      quiet_frames++;
    }
    window.Render(state);
  }
  return static_cast<setup_dialog_result_e>(state.result);
}
