#include "platform/Sdl.h"

#include <SDL.h>

#include "platform/Keys.h"

namespace sc {

bool EnsureSdl(uint32_t subsystems) {
  if (SDL_WasInit(subsystems) == subsystems) return true;
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "0");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // Every picture is drawn in software already; handing it to the window's own
  // framebuffer spares the process an OpenGL driver (tens of MB, and Mesa's
  // software one with LLVM is 64 MB and slower at this than a plain copy).
  // SDL_RENDER_DRIVER in the environment still picks a GPU renderer.
  SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  return SDL_InitSubSystem(subsystems) == 0;
}

// Keypad keys are recognised by scancode before the keycode is looked at, so they stay distinct
// from the main digits whatever the layout.
int32_t VirtualKeyOfSdl(int32_t key, int32_t scancode) {
  switch (scancode) {
    case SDL_SCANCODE_KP_0: return vk::Numpad(0);
    case SDL_SCANCODE_KP_1: return vk::Numpad(1);
    case SDL_SCANCODE_KP_2: return vk::Numpad(2);
    case SDL_SCANCODE_KP_3: return vk::Numpad(3);
    case SDL_SCANCODE_KP_4: return vk::Numpad(4);
    case SDL_SCANCODE_KP_5: return vk::Numpad(5);
    case SDL_SCANCODE_KP_6: return vk::Numpad(6);
    case SDL_SCANCODE_KP_7: return vk::Numpad(7);
    case SDL_SCANCODE_KP_8: return vk::Numpad(8);
    case SDL_SCANCODE_KP_9: return vk::Numpad(9);
    case SDL_SCANCODE_KP_ENTER: return vk::Return;
    case SDL_SCANCODE_KP_PLUS: return vk::Add;
    case SDL_SCANCODE_KP_MINUS: return vk::Subtract;
    default: break;
  }
  // SDL's letter keycodes are lower-case ASCII, virtual keys upper-case: 'c' (99) becomes 'C'
  // (67).
  if (key >= 'a' && key <= 'z') return key - 'a' + 'A';
  if (key >= '0' && key <= '9') return key;
  if (key >= SDLK_F1 && key <= SDLK_F12) return vk::F1 + (key - SDLK_F1);
  switch (key) {
    case SDLK_SPACE: return vk::Space;
    case SDLK_PLUS: case SDLK_EQUALS: return vk::OemPlus;  // '+' is shifted '=' on most layouts
    case SDLK_MINUS: return vk::OemMinus;
    case SDLK_RETURN: return vk::Return;
    case SDLK_ESCAPE: return vk::Escape;
    case SDLK_BACKSPACE: return vk::Back;
    case SDLK_TAB: return vk::Tab;
    case SDLK_PAUSE: return vk::Pause;
    case SDLK_LEFT: return vk::Left;
    case SDLK_RIGHT: return vk::Right;
    case SDLK_UP: return vk::Up;
    case SDLK_DOWN: return vk::Down;
    case SDLK_PAGEUP: return vk::Prior;
    case SDLK_PAGEDOWN: return vk::Next;
    case SDLK_HOME: return vk::Home;
    case SDLK_END: return vk::End;
    case SDLK_INSERT: return vk::Insert;
    case SDLK_DELETE: return vk::Delete;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return vk::Shift;
    case SDLK_LCTRL: case SDLK_RCTRL: return vk::Control;
    case SDLK_LALT: case SDLK_RALT: return vk::Menu;
    default: return 0;
  }
}

}  // namespace sc
