// Emptying tree items: whole subtrees deleted once, detaching that leaves
// the items alive, the storage freed on request, and the slot of an item
// already empty while it is destroyed.

#include <gtest/gtest.h>

#include <memory>
#include <type_traits>
#include <vector>

#include "gui/controls/ZTreeControlItem.h"

namespace {

// Counts its item's destruction, and looks at the array the item sat in.
struct Watch : ZTreeItemObject {
    Watch(std::vector<const ZTreeControlItem*>& gone, const ZTreeControlItem* item,
          const ZTreeControlItemArray* holder)
        : gone(gone), item(item), holder(holder) {}
    ~Watch() override {
        gone.push_back(item);
        if (holder) sawOwnSlot |= holder->IndexOf(item) >= 0;
    }
    std::vector<const ZTreeControlItem*>& gone;
    const ZTreeControlItem* item;
    const ZTreeControlItemArray* holder;
    static inline bool sawOwnSlot = false;
};

void Watched(ZTreeControlItem* item, std::vector<const ZTreeControlItem*>& gone) {
    const ZTreeControlItemArray* holder = item->parent ? &item->parent->children : nullptr;
    item->AttachObject(new Watch(gone, item, holder), true);
}

// Two children with three grandchildren each and one great-grandchild under
// every grandchild: 2 + 6 + 6 items below the root, each watched.
int32_t BuildThreeLevels(ZTreeControlItem& root, std::vector<const ZTreeControlItem*>& gone) {
    int32_t made = 0;
    for (int32_t i = 0; i < 2; ++i) {
        ZTreeControlItem* child = root.AddChild();
        Watched(child, gone);
        ++made;
        for (int32_t j = 0; j < 3; ++j) {
            ZTreeControlItem* grandchild = child->AddChild();
            Watched(grandchild, gone);
            Watched(grandchild->AddChild(), gone);
            made += 2;
        }
    }
    return made;
}

TEST(TreeItemClear, ClearingThreeLevelsDeletesEveryItemOnce) {
    std::vector<const ZTreeControlItem*> gone;
    ZTreeControlItem root;
    const int32_t made = BuildThreeLevels(root, gone);
    Watch::sawOwnSlot = false;
    root.children.Clear(false, false);
    EXPECT_EQ((int32_t)gone.size(), made);
    for (size_t i = 0; i < gone.size(); ++i)
        for (size_t j = i + 1; j < gone.size(); ++j)
            EXPECT_NE(gone[i], gone[j]);
    EXPECT_EQ(root.GetChildCount(), 0);
    EXPECT_GT(root.children.Capacity(), 0); // kept for the next items
    EXPECT_FALSE(Watch::sawOwnSlot);
}

TEST(TreeItemClear, ClearChildrenFreesTheStorageAndKeepsTheItem) {
    static_assert(noexcept(std::declval<ZTreeControlItem&>().ClearChildren()));
    std::vector<const ZTreeControlItem*> gone;
    ZTreeControlItem root;
    const int32_t made = BuildThreeLevels(root, gone);
    ZTreeControlItem* first = root.GetChild(0);
    first->ClearChildren();
    EXPECT_EQ(gone.size(), 6u); // three grandchildren, three below them
    EXPECT_EQ(first->GetChildCount(), 0);
    EXPECT_EQ(first->children.Capacity(), 0);
    root.ClearChildren();
    EXPECT_EQ((int32_t)gone.size(), made);
    EXPECT_EQ(root.children.Capacity(), 0);
    // Cleared again: nothing left to delete.
    root.ClearChildren();
    EXPECT_EQ((int32_t)gone.size(), made);
}

TEST(TreeItemClear, DetachingLeavesTheItemsAlive) {
    std::vector<const ZTreeControlItem*> gone;
    ZTreeControlItem root;
    BuildThreeLevels(root, gone);
    std::vector<std::unique_ptr<ZTreeControlItem>> kept;
    for (int32_t i = 0; i < root.GetChildCount(); ++i)
        kept.emplace_back(root.GetChild(i));
    root.children.Clear(true, true);
    EXPECT_TRUE(gone.empty());
    EXPECT_EQ(root.GetChildCount(), 0);
    EXPECT_EQ(root.children.Capacity(), 0);
    // The detached items still hold their subtrees.
    EXPECT_EQ(kept[1]->GetChildCount(), 3);
    EXPECT_EQ(kept[1]->GetChild(2)->GetChildCount(), 1);
    kept.clear();
    EXPECT_EQ(gone.size(), 14u);
}

} // namespace
