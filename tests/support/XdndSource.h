#pragma once
// A drag-and-drop source on the X display: another client that drops files
// on the window under a screen point through the desktop's drag protocol
// (enter, position, drop, the selection holding the names as a URI list,
// finished), the way a file manager drops them. Xlib stays in its source,
// built outside the test batches.

#include <string>
#include <vector>

namespace xdndtest {

// Drops the files (absolute paths) at the screen point and waits, at most
// the seconds given, for the target to finish. Runs on a thread of its own
// while the target's thread handles its events. With `drag` the source
// first takes the pointer grab and carries the pointer to the point, as a
// file manager's drag does; the target's clients then hear no motion. With
// a `title` the drop goes to the window of that name, not to whichever
// window lies over the point. "" on success, else what went wrong.
std::string DropFiles(const std::vector<std::string>& paths, int x, int y, int seconds, bool drag = false,
                      const std::string& title = "");

// Moves the pointer to the screen point from a connection of its own, as
// another client's warp or a drag source holding the pointer grab would:
// no device moved, so SDL hears of no motion. False without a display.
bool WarpPointer(int x, int y);

} // namespace xdndtest
