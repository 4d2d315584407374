#pragma once
// The X window under an SDL window, for outside tools (xwd -id, xprop -id):
// a search by name walks every window on the shared display, where another
// process's window may be going away. Xlib's macros stay in its source, a
// test-only source of this folder built outside the test batches.

#include <string>

struct SDL_Window;

namespace testsupport {

// Its X window in decimal; "0" when it is not a window of an X display.
std::string XWindowIdOf(SDL_Window* window);

} // namespace testsupport
