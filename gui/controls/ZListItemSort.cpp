/*
 * Merge-sorts a list's items in place with a comparison that is true only when the left item must
 * follow the right one, and leaves a missing array alone.
 */
#include "gui/controls/ZListItemSort.h"

#include "base/ZArray.h"
#include "graphics/ZListItemSource.h"
#include "gui/controls/ZListItem.h"

void SortListItems(ZListItemArray& items) {
    ZListItemPointers* array = items.GetArray();
    if (!array) return;
    ZMergeSort(array->Data(), array->Count(), [](ZListItemInterface* left, ZListItemInterface* right) {
        return static_cast<ZListItem*>(left)->Compare(*static_cast<ZListItem*>(right)) > 0;
    });
}
