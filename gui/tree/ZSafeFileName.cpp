/*
 * Replaces the characters in a copy, leaving the caller's name unchanged.
 */
#include "gui/tree/ZSafeFileName.h"

ZString SafeFileNamePart(const ZString& name) {
    ZString safe = name;
    safe.ReplaceChar('/', '_');
    safe.ReplaceChar(0, '_');
    return safe;
}
