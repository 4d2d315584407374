// The folder items of the preset window: built from a store's folders,
// sorted by name without case and stably, the randomiser folders hidden at
// any depth, found again by their element, and stores nested thousands of
// folders deep built, searched and destroyed without recursion.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/ZException.h"
#include "presets/ZPresetFolderTree.h"
#include "tests/presets/PresetWindowFixture.h"
#include "tests/support/CatchException.h"

namespace presettest {
namespace {

using Item = ZPresetManager::ZPresetTree;

// Names of the direct children only, in the order the window would show them. Deeper levels are
// checked by calling it on a child.
std::vector<std::string> ChildNames(const Item& item) {
    std::vector<std::string> names;
    for (const auto& child : item.children)
        names.push_back(child->name.ToStdString());
    return names;
}

// The root stands for the store itself, with no parent and no name. Items are later looked up by
// the address of their element, so the store has to stay in place while the tree is in use.
std::unique_ptr<Item> Build(ZXMLItem& store) {
    auto root = std::make_unique<Item>(nullptr, ZString(), &store);
    Item::AddFolderItems(*root, store);
    return root;
}

using FolderItems = PresetWindowTest;

TEST_F(FolderItems, ChildrenAreSortedByNameWithoutCaseAndStably) {
    const struct {
        const char* store;
        std::vector<std::string> shown;
    } cases[] = {
        {R"(<r><Directory Name="b"/><Directory Name="A"/><Directory Name="a"/></r>)", {"A", "a", "b"}},
        {R"(<r><Directory Name="a"/><Directory Name="A"/><Directory Name="b"/></r>)", {"a", "A", "b"}},
        {R"(<r><preset name="p"/><Directory Name="Zeta"/><DIRECTORY Name="alpha"/></r>)", {"alpha", "Zeta"}},
    };
    // The first two rows hold equal names in opposite order, "A" before "a" and the reverse, and
    // each must keep its stored order. The third shows that presets are left out and that the tag
    // "DIRECTORY" counts as a folder too.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.store);
        ZXMLItem store;
        LoadText(store, c.store);
        auto root = Build(store);
        EXPECT_EQ(ChildNames(*root), c.shown);
        // Linked in the shown order, each a level below the root.
        const Item* previous = nullptr;
        for (const auto& child : root->children) {
            // The sibling links must agree with the sorted vector, not with the order in the
            // store, so they are compared while walking the children.
            EXPECT_EQ(child->previous, previous);
            if (previous) {
                EXPECT_EQ(previous->next, child.get());
            }
            EXPECT_EQ(child->parent, root.get());
            EXPECT_EQ(child->depth, 1);
            EXPECT_EQ(child->state, Item::kNewState);
            previous = child.get();
        }
        // The last child ends the chain. Every row has at least one folder, so back() is valid.
        EXPECT_EQ(root->children.back()->next, nullptr);
    }
}

TEST_F(FolderItems, RandomiserFoldersHideAtAnyDepthUnlessSecretFeatures) {
    ZXMLItem store;
    // The nested name differs in case and goes on after the word, yet it is hidden, and the folder
    // "In" goes with it.
    LoadText(store, R"(<r><Directory Name="Pads"><Directory Name="rANDOMIZER multi"><Directory Name="In"/>
        </Directory><Directory Name="Soft"/></Directory><Directory Name="Randomizer"/></r>)");
    auto hidden = Build(store);
    EXPECT_EQ(ChildNames(*hidden), (std::vector<std::string>{"Pads"}));
    EXPECT_EQ(ChildNames(*hidden->children[0]), (std::vector<std::string>{"Soft"}));

    // The setting is read while the items are built, so a second tree is needed to see its effect.
    ZWindows::Get()->secretFeatures = 1;
    auto shown = Build(store);
    EXPECT_EQ(ChildNames(*shown), (std::vector<std::string>{"Pads", "Randomizer"}));
    EXPECT_EQ(ChildNames(*shown->children[0]), (std::vector<std::string>{"rANDOMIZER multi", "Soft"}));
}

TEST_F(FolderItems, AFolderWithoutNameStopsTheBuild) {
    ZXMLItem store;
    // The nameless folder lies inside a named one, so the error has to come out of a nested level.
    LoadText(store, R"(<r><Directory Name="A"><Directory/></Directory></r>)");
    // Made outside the checked call, so only the building can throw. What was built up to the
    // error is freed with the root.
    auto root = std::make_unique<Item>(nullptr, ZString(), &store);
    EXPECT_EQ(
        testsupport::CatchZException([&] { Item::AddFolderItems(*root, store); }).GetMessage().ToStdString(),
        "Could not find required attribute (Name).");
}

TEST_F(FolderItems, FindItemLooksThroughTheWholeSubtree) {
    ZXMLItem store;
    LoadText(store, R"(<r><Directory Name="A"><Directory Name="B"/></Directory><Directory Name="C"/></r>)");
    auto root = Build(store);
    ZXMLItem* b = store.GetFirstSubItem()->GetFirstSubItem();
    // The search includes the item it starts from.
    EXPECT_EQ(root->FindItem(&store), root.get());
    ASSERT_NE(root->FindItem(b), nullptr);
    EXPECT_EQ(root->FindItem(b)->name.ToStdString(), "B");
    EXPECT_EQ(root->FindItem(b)->depth, 2);
    // A sub-tree finds only what lies in it.
    EXPECT_EQ(root->children[1]->FindItem(b), nullptr);
    // An element that belongs to no folder of the store gives null, not an error.
    ZXMLItem stranger;
    EXPECT_EQ(root->FindItem(&stranger), nullptr);
}

TEST_F(FolderItems, ChildrenAreAppendedAndRemovedWithTheirLinks) {
    ZXMLItem store;
    LoadText(store, R"(<r><Directory Name="A"/><Directory Name="B"/></r>)");
    auto root = Build(store);
    // Appending does not sort: "A2" goes behind "B", although by name it belongs between the two.
    // The parent is given to the constructor and must be the item that takes the child.
    Item* added = root->AppendChild(std::make_unique<Item>(root.get(), ZString("A2"), nullptr));
    EXPECT_EQ(ChildNames(*root), (std::vector<std::string>{"A", "B", "A2"}));
    EXPECT_EQ(added->previous->name.ToStdString(), "B");
    Item* b = root->children[1].get();
    // The caller becomes the owner of the removed item, which keeps the pointer valid for the
    // second call below. That call finds no such child and returns null.
    std::unique_ptr<Item> removed = root->RemoveChild(b);
    ASSERT_EQ(removed.get(), b);
    // The neighbours are joined over the gap, in both directions.
    EXPECT_EQ(root->children[0]->next, added);
    EXPECT_EQ(added->previous, root->children[0].get());
    EXPECT_EQ(root->RemoveChild(b), nullptr);
}

TEST_F(FolderItems, StoresNestedThousandsDeepAreBuiltSearchedAndDestroyed) {
    // Deep enough that a function calling itself once for each level would risk running out of
    // stack.
    constexpr int32_t kDepth = 20000;
    ZXMLItem store;
    ZXMLItem* folder = &store;
    for (int32_t i = 0; i < kDepth; ++i) {
        // Each folder goes inside the one before, so at the end the pointer names the innermost of
        // a single chain.
        folder = folder->AddSubItem(ZString("Directory"));
        folder->SetAttribute(ZHashedName("Name"), ZVariant(ZString::FromInteger((uint64_t)i)));
    }
    auto root = Build(store);
    Item* deepest = root->FindItem(folder);
    ASSERT_NE(deepest, nullptr);
    // The root has depth 0 and the first folder 1, so the last of 20000 folders has depth 20000.
    EXPECT_EQ(deepest->depth, kDepth);
    // Destroys the items here, while the store still exists, so that freeing the long chain is a
    // step of the test itself.
    root.reset();
}

} // namespace
} // namespace presettest
