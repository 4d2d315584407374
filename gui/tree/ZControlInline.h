#pragma once
// The inline constructor of ZControl, apart from ZControl.h: the members it
// destroys when the parent's child list cannot grow need ZLayout whole.

#include "gui/tree/ZControl.h"
#include "gui/tree/ZLayout.h"

inline ZControl::ZControl(ZControl* parent, NamedAfter) : flags() {
    JoinParent(parent);
}

template <class Set> inline ZControl::ZControl(ZControl* parent, NamedAfter, Set&& set) : flags() {
    set(*this);
    JoinParent(parent);
}
