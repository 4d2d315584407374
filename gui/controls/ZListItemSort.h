#pragma once
// The order of a list box's own items: stable, by the items' own
// comparison (ZListItem::Compare: caption texts without regard to case).

class ZListItemArray;

// Sorts the items of the array (list items, as every list box's array
// holds); equal items keep their order.
void SortListItems(ZListItemArray& items);
