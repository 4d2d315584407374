// What the X display tells about the desktop. Xlib's macros stay inside
// this file (it is built alone, outside the batched units).

#include "gui/sdl/ZSdlWindowSystem.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// Last: its macros (None, Bool, Status) would reach the headers above.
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
