/*
 * Checks tree items on their own, without a control around them: how they are read from XML and
 * who deletes what. ReadItem fills an item with its subtree and hands back the item marked as
 * selected, or null. States are compared as whole bit sets, in which the low two bits hold the
 * check value, 0x04 means enabled, 0x10 open and 0x20 that there is a check box. Ownership is
 * followed with objects whose destructor raises a shared count.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gui/controls/ZTreeControlItem.h"
#include "gui/markup/ZCaptions.h"
#include "io/ZXMLItem.h"
#include "tests/support/ParseXml.h"

namespace {

// Keeps a null result, written (none), apart from an item whose text is empty.
std::string Text(const ZTreeControlItem* item) {
    return item ? item->GetIdentifyingText().ToStdString() : "(none)";
}

TEST(TreeControlItem, ANewItemIsEnabledOpenAndHasAnUncheckedBox) {
    ZTreeControlItem item;
    EXPECT_EQ(item.GetState(), 0x34u);
    EXPECT_EQ(item.GetDepth(), 0);
    EXPECT_FALSE(item.HasChildren());
    EXPECT_EQ(Text(&item), "");
    EXPECT_EQ(item.caption->textAlignment, 0x18);
}

TEST(TreeControlItem, ReadItemBuildsChildrenAndStates) {
    auto element = testsupport::ParseXml(R"(<item text="root">
        <item/>
        <item text="grey" check="2" hascheckbox="0"/>
        <item text="five" check="5" enabled="0" open="0"><item text="inner" selected="1"/></item>
        <other text="skipped"/>
    </item>)");
    ZTreeControlItem root;
    EXPECT_EQ(Text(root.ReadItem(*element)), "inner");
    ASSERT_EQ(root.GetChildCount(), 3);
    EXPECT_EQ(Text(&root), "root");
    const ZTreeControlItem* plain = root.GetChild(0);
    EXPECT_EQ(plain->GetState(), 0x34u);
    EXPECT_EQ(Text(plain), "");
    // 0x10 for open, 0x04 for enabled and check value 2; the 0x20 of the check box is gone.
    EXPECT_EQ(root.GetChild(1)->GetState(), 0x16u);
    // 0x20 for the check box plus check value 1, which is what the given 5 ends as; enabled and
    // open are cleared.
    EXPECT_EQ(root.GetChild(2)->GetState(), 0x21u);
    const ZTreeControlItem* inner = root.GetChild(2)->GetChild(0);
    EXPECT_EQ(inner->GetDepth(), 2);
    EXPECT_EQ(inner->GetParent(), root.GetChild(2));
    // Siblings are linked both ways; the last has no next one.
    EXPECT_EQ(root.GetChild(0)->next, root.GetChild(1));
    EXPECT_EQ(root.GetChild(1)->previous, root.GetChild(0));
    EXPECT_FALSE(root.GetChild(2)->HasNextSibling());
}

TEST(TreeControlItem, TheLastSelectedItemInDocumentOrderWins) {
    // An element comes before its children, so a1 wins over a. The number 7 selects just as 1
    // does, while 0 and a text that is no number do not.
    struct Case {
        const char* xml;
        const char* selected;
    } cases[] = {
        {R"(<item><item text="a" selected="1"/><item text="b" selected="1"/></item>)", "b"},
        {R"(<item><item text="a" selected="1"><item text="a1" selected="1"/></item></item>)", "a1"},
        {R"(<item><item text="a" selected="1"><item text="a1" selected="0"/></item></item>)", "a"},
        {R"(<item selected="7"><item text="a"/></item>)", ""},
        {R"(<item><item text="a" selected="x"/></item>)", "(none)"},
    };
    for (const Case& c : cases) {
        ZTreeControlItem root;
        EXPECT_EQ(Text(root.ReadItem(*testsupport::ParseXml(c.xml))), c.selected) << c.xml;
    }
}

TEST(TreeControlItem, ASharedCaptionIsCopiedBeforeReading) {
    ZTreeControlItem item;
    // A second reference to the same caption; writing the new text in place would change it here
    // as well.
    ZCaptionPtr shared = item.caption;
    item.ReadItem(*testsupport::ParseXml(R"(<item text="own"/>)"));
    EXPECT_EQ(Text(&item), "own");
    EXPECT_EQ(ZCaptions::GetText(shared).ToStdString(), "");
}

class Counted : public ZTreeItemObject {
public:
    explicit Counted(int& deaths) : deaths(deaths) {}
    ~Counted() override { ++deaths; }
    int& deaths;
};

TEST(TreeControlItem, DeletingAnItemDeletesItsSubtreeAndOwnedObjects) {
    int deaths = 0;
    Counted borrowed(deaths);
    {
        auto root = std::make_unique<ZTreeControlItem>();
        ZTreeControlItem* child = root->AddChild();
        child->AddChild()->AttachObject(new Counted(deaths), true);
        child->AttachObject(&borrowed, false);
        root->AttachObject(new Counted(deaths), true);
        root->AttachObject(new Counted(deaths), true); // the one before goes
        EXPECT_EQ(deaths, 1);
    }
    // The replaced object, root's second one and the grandchild's make three. The borrowed one is
    // not deleted with its item.
    EXPECT_EQ(deaths, 3);

    ZTreeControlItemArray array;
    array.Add(std::make_unique<ZTreeControlItem>());
    array[0]->AttachObject(new Counted(deaths), true);
    // Taken before Clear detaches the item, because the array no longer leads to it afterwards.
    ZTreeControlItem* kept = array[0];
    array.Clear(true, false);
    EXPECT_EQ(deaths, 3) << "detached, not deleted";
    EXPECT_EQ(array.Count(), 0);
    // Owned by the array again, so the next Clear deletes the item together with its object.
    array.Add(std::unique_ptr<ZTreeControlItem>(kept));
    array.Clear(false, true);
    EXPECT_EQ(deaths, 4);
    EXPECT_EQ(array.Capacity(), 0);
}

} // namespace
