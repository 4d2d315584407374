/*
 * Gets an SDL window's X11 id through SDL's window-manager query.
 */
#include "tests/gui/sdl/XWindow.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

namespace testsupport {

std::string XWindowIdOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    // The query reads this version, so it must be set first.
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return "0";
    return std::to_string((unsigned long)info.info.x11.window);
}

} // namespace testsupport
