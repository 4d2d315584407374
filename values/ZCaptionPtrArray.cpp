/*
 * Empties the array, clearing each slot before its holder is deleted or left alive.
 */
#include "values/ZCaptionPtrArray.h"

void ZCaptionPtrArray::Clear(bool onlyDetach, bool freeStorage) {
    for (int32_t i = 0; i < items.Count(); ++i) {
        ZCaptionPtr* holder = items[i];
        items[i] = nullptr;
        if (holder && !onlyDetach) delete holder;
    }
    items.Clear(true, freeStorage);
}
