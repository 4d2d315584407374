// What the X display tells about the desktop and where the pointer is. Xlib's
// macros stay inside this file (it is built alone, outside the batched units).

#include "gui/sdl/ZSdlWindowSystem.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// Last: its macros (None, Bool, Status) would reach the headers above.
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

double ScaleFromXResources(const char* resources) {
    if (!resources) return 1.0;
    for (const char* line = resources; *line;) {
        const char* end = std::strchr(line, '\n');
        if (!end) end = line + std::strlen(line);
        if (std::strncmp(line, "Xft.dpi:", 8) == 0) {
            const double dpi = std::strtod(line + 8, nullptr);
            return std::max(dpi / 96.0, 1.0);
        }
        line = end + (*end ? 1 : 0);
    }
    return 1.0;
}

double ReadDesktopScale() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 1.0;
    const double scale = ScaleFromXResources(XResourceManagerString(display));
    XCloseDisplay(display);
    return scale;
}

bool QueryPointerOnX(SDL_Window* window, ZPoint& screen, ZPoint& inWindow) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 ||
        !info.info.x11.display)
        return false;
    ::Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int mask = 0;
    // False when the pointer is on another screen than the window.
    if (!XQueryPointer(info.info.x11.display, info.info.x11.window, &root, &child, &rootX, &rootY, &x, &y,
                       &mask))
        return false;
    screen = ZPoint{rootX, rootY};
    inWindow = ZPoint{x, y};
    return true;
}
