/*
 * Gives a list its items through one array pointer; only an array held in owned is deleted on
 * release.
 */
#include "graphics/ZListItemSource.h"

// Relies on owned being declared before array, and so initialized first.
ZListItemArray::ZListItemArray() : owned(std::make_unique<ZListItemPointers>()), array(owned.get()) {}

ZListItemArray::ZListItemArray(ZListItemPointers* borrowed) : array(borrowed) {}

void ZListItemArray::Release() {
    array = nullptr;
    owned.reset();
}

int32_t ZListItemArray::Move(int32_t from, int32_t to) {
    if (array && from != to) array->Move(from, to);
    return to;
}
