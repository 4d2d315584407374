#pragma once
// The binding rule the editors of this folder follow when a reference is
// assigned to the one they hold: an outside variable is shared (no number is
// copied), a valid number is written into whatever the held reference refers
// to, and anything else sends the held reference back to its own number.

#include "gui/controls/ZValueControl.h"
#include "values/ZValue.h"

// True when the target or the number changed; the held reference is valid
// afterwards unless the given one was an own number that is not valid.
template <class T> bool AssignBinding(ZValueRef<T>& held, const ZValueRef<T>& reference) {
    const bool changed = TakeBinding(held, reference);
    if (!reference.HoldsOwn() || reference.valid) held.valid = true;
    return changed;
}

// A reference holding the number as its own, not valid: what the element
// creators hand the editors, so that they start on their own storage.
template <class T> ZValueRef<T> InvalidOwn(T number) {
    ZValueRef<T> reference(number);
    reference.valid = false;
    return reference;
}
