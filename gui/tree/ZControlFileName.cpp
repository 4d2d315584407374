/*
 * Turns a control name into a single file-name part: a/b becomes a_b.
 */
#include "gui/tree/ZControlFileName.h"

ZString ControlNameForFile(const ZString& name) {
    ZString safe = name;
    safe.ReplaceChar('/', '_');
    safe.ReplaceChar(0, '_');
    return safe;
}
