/*
 * Checks the XML item tree: named items with a value, attributes and linked sub-items. Most tests
 * build a small tree, change it with one operation, then compare the child names as one string and
 * let ExpectListSound verify the links. Lookups leave their result in a cache on the item, so
 * several tests fill that cache first and check that removing, moving or clearing resets it.
 * Copying is compared through CopyDump, which turns a tree into text. Trees 100000 levels deep
 * check that destruction and searches do not depend on the call stack.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/ZException.h"
#include "base/ZRandom.h"
#include "base/ZSearchPattern.h"
#include "io/ZXMLItem.h"
#include "tests/io/StreamTestUtil.h"
#include "tests/support/TestText.h"

namespace {

using testsupport::Z;

// Joins the names of the direct children in list order; an item without children gives an empty
// string.
std::string ChildNames(const ZXMLItem& item) {
    std::string out;
    for (ZXMLItem* c = item.GetFirstSubItem(); c; c = c->GetNext()) {
        if (!out.empty()) out += ",";
        out += c->GetName().ToStdString();
    }
    return out;
}

// Checks the links of a sub-item list: prev/next agree, parent, count, last.
void ExpectListSound(const ZXMLItem& item) {
    int32_t n = 0;
    // Starts as null, so the first item is required to have no predecessor.
    ZXMLItem* prev = nullptr;
    for (ZXMLItem* c = item.GetFirstSubItem(); c; c = c->GetNext()) {
        EXPECT_EQ(c->GetPrev(), prev);
        EXPECT_EQ(c->GetParent(), &item);
        prev = c;
        ++n;
    }
    // After the loop prev is the last item visited, or null for an empty list, so one comparison
    // covers both cases.
    EXPECT_EQ(item.GetLastSubItem(), prev);
    EXPECT_EQ(item.GetSubItemCount(), n);
}

} // namespace

TEST(ZXMLItem, NewItemIsEmptyWithEmptyTextValue) {
    ZXMLItem item(Z("root"));
    EXPECT_EQ(item.GetName(), "root");
    EXPECT_EQ(item.GetValue().GetType(), ZVariant::kText);
    EXPECT_TRUE(item.GetValue().IsEmpty());
    EXPECT_EQ(item.GetSubItemCount(), 0);
    EXPECT_EQ(item.GetAttributeCount(), 0);
    EXPECT_EQ(item.GetParent(), nullptr);
    EXPECT_EQ(item.marks, 0);
}

TEST(ZXMLItem, GetOrAddSubItemReturnsFirstOrAppendsExactlyOne) {
    ZXMLItem root(Z("root"));
    ZXMLItem* first = root.AddSubItem(Z("a"));
    root.AddSubItem(Z("a"));
    // The lookup ignores case and takes the first of the two equal names, adding nothing.
    EXPECT_EQ(root.GetOrAddSubItem(Z("A")), first);
    EXPECT_EQ(root.GetSubItemCount(), 2);
    ZXMLItem* added = root.GetOrAddSubItem(Z("b"));
    EXPECT_EQ(root.GetSubItemCount(), 3);
    EXPECT_EQ(root.GetLastSubItem(), added);
    EXPECT_TRUE(added->GetValue().IsEmpty());
    EXPECT_EQ(added->GetValue().GetType(), ZVariant::kText);
    ExpectListSound(root);
}

TEST(ZXMLItem, AttributeCacheFollowsTheLastLookup) {
    ZXMLItem item(Z("x"));
    item.SetAttribute("name", ZVariant(Z("v")));
    ASSERT_TRUE(item.HasAttribute("NAME"));
    EXPECT_EQ(item.GetAttribute().ToString(), "v");
    // A failed lookup empties the cache. If it left the earlier hit in place, GetAttribute would
    // return a value for the wrong name.
    EXPECT_FALSE(item.HasAttribute("missing"));
    ExpectZException([&] { item.GetAttribute(); },
                     "There is no attribute in the cache. Previous call to HasAttribute probably did not "
                     "succeed.",
                     0);
}

TEST(ZXMLItem, SubItemCacheFollowsTheLastLookup) {
    ZXMLItem root(Z("root"));
    ZXMLItem* a = root.AddSubItem(Z("a"));
    ZXMLItem* deep = a->AddSubItem(Z("deep"));
    ASSERT_TRUE(root.HasSubItem(Z("A")));
    EXPECT_EQ(root.GetSubItem(), a);
    // A plain lookup sees direct children only, so the grandchild is missed and the cache is
    // emptied.
    EXPECT_FALSE(root.HasSubItem(Z("deep")));
    ExpectZException(
        [&] { root.GetSubItem(); },
        "There is no subitem in the cache. Previous call to HasSubItem probably did not succeed.", 0);
    // The deep lookup fills the same cache, so GetSubItem then returns an item that is not a
    // direct child.
    ASSERT_TRUE(root.HasSubItemDeep(Z("deep")));
    EXPECT_EQ(root.GetSubItem(), deep);
}

TEST(ZXMLItem, NamesFoldCaseAndAccentsForSubItemsButOnlyCaseForAttributes) {
    ZXMLItem root(Z("root"));
    ZXMLItem* item = root.AddSubItem(Z("Caf\xC3\xA9"));
    // Sub-item names match with the accent and the case both ignored.
    EXPECT_EQ(root.FindSubItem(Z("CAFE")), item);
    EXPECT_EQ(root.FindSubItem(Z("caf\xC3\xA9")), item);
    EXPECT_EQ(root.FindSubItem(Z("caf")), nullptr);

    root.SetAttribute(ZHashedName(Z("Caf\xC3\xA9")), ZVariant(Z("1")));
    EXPECT_TRUE(root.HasAttribute(ZHashedName(Z("CAF\xC3\xA9"))));
    // For attributes the accent counts, so this differs from the stored name although the sub-item
    // lookup above matched it.
    EXPECT_FALSE(root.HasAttribute(ZHashedName(Z("cafe"))));
}

// A name stored as a literal, as typed text or beyond Latin-1 is found by
// every spelling of it that differs only in the case of A-Z, whatever the
// storage of the name looked up, and by nothing longer, shorter or accented.
TEST(ZXMLItem, AttributeNamesMatchAcrossStorageAndCase) {
    ZXMLItem item(Z("x"));
    item.attributes.Add("knobcompression", ZVariant::FromInt32(1));
    item.attributes.Add(ZHashedName(Z("Min\xC3\xA9Width")), ZVariant::FromInt32(2));
    item.attributes.Add(ZHashedName(Z("\xE2\x82\xACuro")), ZVariant::FromInt32(3));
    // Expected values start at 1 because 0 stands for a name that is not found. The capital
    // accented letter in one case must miss: it lies outside A-Z and so does not fold to the
    // stored small one.
    const struct {
        ZHashedName name;
        int32_t found;
    } cases[] = {
        {"knobcompression", 1},
        {ZHashedName(Z("knobcompression")), 1},
        {"KnobCompression", 1},
        {ZHashedName(Z("KNOBCOMPRESSION")), 1},
        {"knobcompressio", 0},
        {"knobcompressions", 0},
        {ZHashedName(Z("min\xC3\xA9width")), 2},
        {ZHashedName(Z("Min\xC3\x89Width")), 0},
        {"MineWidth", 0},
        {ZHashedName(Z("\xE2\x82\xACURO")), 3},
        {"uro", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.name.ToStdString());
        ZXMLAttribute* node = item.attributes.Find(c.name);
        EXPECT_EQ(node ? node->value.ToInt() : 0, c.found);
    }
    // Add does not look for an existing name, so this creates a repeat that differs only in case.
    item.attributes.Add(ZHashedName(Z("KNOBcompression")), ZVariant::FromInt32(4));
    item.attributes.Add("euro", ZVariant::FromInt32(5));
    item.attributes.DropRepeatedNames();
    // Three attributes plus two make five, and one repeat is dropped. The name euro stays because
    // it is not the one that begins with the euro sign.
    EXPECT_EQ(item.GetAttributeCount(), 4);
    // Of two equal names the earlier survives, so the value is 1 and not 4.
    EXPECT_EQ(item.attributes.Find("KNOBCOMPRESSION")->value.ToInt(), 1);
}

TEST(ZXMLItem, SetAttributeChangesOnlyTheFirstOfDuplicates) {
    ZXMLItem item(Z("x"));
    item.attributes.Add("a", ZVariant(Z("1")));
    item.attributes.Add("a", ZVariant(Z("2")));
    // The name is matched without case, and the second entry keeps its old value instead of being
    // merged or removed.
    item.SetAttribute("A", ZVariant::FromInt32(9));
    ASSERT_EQ(item.GetAttributeCount(), 2);
    EXPECT_EQ(item.GetFirstAttribute()->value.ToInt(), 9);
    EXPECT_EQ(item.GetFirstAttribute()->next->value.ToString(), "2");
    EXPECT_EQ(item.GetRequiredAttribute("a").ToInt(), 9);
}

TEST(ZXMLItem, RequiredLookupsNameWhatIsMissing) {
    ZXMLItem item(Z("x"));
    ExpectZException([&] { item.GetRequiredAttribute("id"); }, "Could not find required attribute (id).", 0);
    ExpectZException([&] { item.GetRequiredSubItem(Z("child")); }, "Could not find required subitem (child).",
                     0);
    // An optional lookup returns the given default where the required one throws.
    EXPECT_EQ(item.GetAttributeText("id", Z("fallback")), "fallback");
}

TEST(ZXMLItem, RemoveAttributeRemovesTheFirstAndForgetsTheCache) {
    ZXMLItem item(Z("x"));
    item.attributes.Add("a", ZVariant(Z("1")));
    item.attributes.Add("b", ZVariant(Z("2")));
    item.attributes.Add("a", ZVariant(Z("3")));
    // Caches the very node that is removed next, so a cache left alone would point at an item no
    // longer in the list.
    ASSERT_TRUE(item.HasAttribute("a"));
    item.RemoveAttribute("a");
    // Removing a name that is not there is allowed and changes nothing.
    item.RemoveAttribute("none");
    EXPECT_EQ(item.GetAttributeCount(), 2);
    // With the first entry gone, the later duplicate becomes the one that lookups find.
    EXPECT_EQ(item.GetAttributeText("a"), "3");
    ExpectZException([&] { item.GetAttribute(); },
                     "There is no attribute in the cache. Previous call to HasAttribute probably did not "
                     "succeed.",
                     0);
}

TEST(ZXMLItem, CountItemsNamedCountsOnlyBelowTheItem) {
    ZXMLItem root(Z("a"));
    // AddSubItem returns the new item, so a chained call nests one level deeper. The three matches
    // are a, the A inside it and the a inside b; the root has the name too but is not counted.
    root.AddSubItem(Z("a"))->AddSubItem(Z("A"));
    root.AddSubItem(Z("b"))->AddSubItem(Z("a"));
    EXPECT_EQ(root.CountItemsNamed(Z("a")), 3);

    ZXMLItemPointerArray found;
    root.CollectItemsNamed(Z("a"), found);
    ASSERT_EQ(found.Count(), 3);
    // Items are collected with each one ahead of its own descendants and those ahead of its next
    // sibling.
    EXPECT_EQ(found[0], root.GetFirstSubItem());
    EXPECT_EQ(found[1], root.GetFirstSubItem()->GetFirstSubItem());
    EXPECT_EQ(found[2], root.GetLastSubItem()->GetFirstSubItem());
}

TEST(ZXMLItem, CountItemsMatchingFiltersOnTwoAttributes) {
    ZXMLItem root(Z("root"));
    // A null argument leaves that attribute out, which is different from setting it to an empty
    // text.
    auto add = [&](ZXMLItem* parent, const char* a, const char* b) {
        ZXMLItem* item = parent->AddSubItem(Z("p"));
        if (a) item->SetAttribute("name", ZVariant(Z(a)));
        if (b) item->SetAttribute("tags", ZVariant(Z(b)));
        return item;
    };
    add(&root, "Drum Kit", "acoustic");
    // The inner call returns the Bass item, so Deep Drum is placed below it and is found only by a
    // search through all levels.
    add(add(&root, "Bass", nullptr), "Deep Drum", "electro");
    add(&root, nullptr, "drum");
    ZSearchFilter filter;
    // Drum Kit meets drum and kit. Deep Drum meets drum in its name and electro in its tags, so
    // terms may be met by different attributes. The item that has drum alone is not counted.
    filter.Parse(Z("drum&electro|kit"));
    EXPECT_EQ(root.CountItemsMatching(Z("p"), "name", "tags", filter), 2);
    ZSearchFilter all;
    // A filter that was never given a text accepts all four items, including those that lack one
    // of the attributes.
    EXPECT_EQ(root.CountItemsMatching(Z("p"), "name", "tags", all), 4);
}

TEST(ZXMLItem, ValueDataRoundTripsWithAndWithoutCompression) {
    const uint8_t bytes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    for (bool compress : {false, true}) {
        ZXMLItem item(Z("v"));
        item.SetValueData(bytes, sizeof bytes, compress);
        EXPECT_EQ(item.GetValue().GetType(), ZVariant::kBuffer);
        EXPECT_EQ(item.GetValue().IsCompressed(), compress);
        uint8_t out[12] = {};
        // The caller does not need to know about compression: the same call returns the original
        // twelve bytes either way.
        EXPECT_EQ(item.GetValueData(out, sizeof out, true, 0), 12);
        EXPECT_EQ(std::memcmp(out, bytes, sizeof bytes), 0);

        ZMemoryStream stream;
        item.WriteValueTo(stream);
        // The stream is left at its beginning, ready to be read.
        EXPECT_EQ(stream.GetPosition(), 0);
        EXPECT_EQ(Contents(stream), std::string((const char*)bytes, sizeof bytes));
    }
}

TEST(ZXMLItem, GetValueDataHandlesShortValuesByMode) {
    ZXMLItem item(Z("v"));
    // Storing no bytes gives an empty text value, not an empty buffer.
    item.SetValueData("", 0, false);
    EXPECT_EQ(item.GetValue().GetType(), ZVariant::kText);
    EXPECT_TRUE(item.GetValue().IsEmpty());

    const uint8_t three[] = {7, 8, 9};
    item.SetValueData(three, 3, false);
    uint8_t area[8];
    // The filler makes a byte that was never written distinguishable from one that was set to
    // zero.
    std::memset(area, 0xEE, sizeof area);
    // The last argument decides what happens when the value is shorter than the area. Here 2 fills
    // the remaining five bytes with zeros; below, 1 leaves them as they were and 0 throws.
    EXPECT_EQ(item.GetValueData(area, 8, true, 2), 3);
    const uint8_t zeroed[8] = {7, 8, 9, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(area, zeroed, 8), 0);

    std::memset(area, 0xEE, sizeof area);
    EXPECT_EQ(item.GetValueData(area, 8, true, 1), 3);
    EXPECT_EQ(area[3], 0xEE);

    ExpectZException([&] { item.GetValueData(area, 8, true, 0); }, "Value doesn't have correct format.", 0);

    // More stored bytes than the area holds: only the area is written.
    uint8_t two[2] = {0, 0};
    EXPECT_EQ(item.GetValueData(two, 2, true, 0), 2);
    EXPECT_EQ(two[1], 8);

    ZXMLItem empty(Z("e"));
    std::memset(area, 0xEE, sizeof area);
    // A missing value is just the shortest case: nothing is copied, the whole area is zeroed and
    // the count is 0.
    EXPECT_EQ(empty.GetValueData(area, 8, true, 2), 0);
    EXPECT_EQ(area[7], 0);
}

TEST(ZXMLItem, GetValueDataReadsBase64TextValues) {
    // Buffers written as text XML come back as "$" and Base64 text.
    ZXMLItem item(Z("v"));
    item.SetValue(ZVariant(Z("$YWJj")));
    char out[3];
    // The text is decoded on reading, so the count is that of the three decoded bytes and not of
    // the five characters.
    EXPECT_EQ(item.GetValueData(out, 3, true, 0), 3);
    EXPECT_EQ(std::string(out, 3), "abc");
}

TEST(ZXMLItem, MergeFromOverwritesAttributesAndAppendsSubItems) {
    ZXMLItem target(Z("t"));
    target.SetAttribute("keep", ZVariant(Z("k")));
    target.SetAttribute("over", ZVariant(Z("old")));
    target.AddSubItem(Z("a"));
    ZXMLItem source(Z("s"));
    source.SetAttribute("over", ZVariant(Z("new")));
    source.SetAttribute("added", ZVariant(Z("n")));
    source.AddSubItem(Z("a"))->AddSubItem(Z("inner"));
    target.MergeFrom(source);
    // Sub-items are appended even when the name already exists, unlike attributes, where the entry
    // over is replaced and the total becomes three.
    EXPECT_EQ(ChildNames(target), "a,a");
    EXPECT_EQ(target.GetLastSubItem()->GetFirstSubItem()->GetName(), "inner");
    EXPECT_EQ(target.GetAttributeText("over"), "new");
    EXPECT_EQ(target.GetAttributeCount(), 3);
    ExpectListSound(target);

    // The list being read is also the one that grows, so the walk must end at the items present at
    // the start. Two children become four.
    target.MergeFrom(target);
    EXPECT_EQ(ChildNames(target), "a,a,a,a");
}

TEST(ZXMLItem, CopyFromIsDeepAndKeepsOwnPlace) {
    ZXMLItem holder(Z("holder"));
    ZXMLItem* copy = holder.AddSubItem(Z("old"));
    copy->AddSubItem(Z("gone"));
    ZXMLItem source(Z("src"));
    source.SetValue(ZVariant::FromDouble(0.5));
    source.SetAttribute("x", ZVariant(Z("1")));
    source.AddSubItem(Z("a"))->AddSubItem(Z("b"))->SetAttribute("y", ZVariant::FromInt8(2));
    copy->CopyFrom(source);
    // The copy replaces name, value, attributes and children, but the item stays where it is in
    // its own tree.
    EXPECT_EQ(copy->GetParent(), &holder);
    EXPECT_EQ(copy->GetName(), "src");
    EXPECT_EQ(copy->GetValue().ToDouble(), 0.5);
    EXPECT_EQ(ChildNames(*copy), "a");
    ZXMLItem* b = copy->GetFirstSubItem()->GetFirstSubItem();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetParent(), copy->GetFirstSubItem());
    EXPECT_EQ(b->GetAttributeText("y"), "2");
    // Changing the copy leaves the source alone.
    b->SetAttribute("y", ZVariant(Z("z")));
    EXPECT_EQ(source.GetFirstSubItem()->GetFirstSubItem()->GetAttributeText("y"), "2");
}

// Everything a copy must give, links included, as text.
std::string CopyDump(const ZXMLItem& item) {
    // The type number is written beside each value, so a number and a text that print alike still
    // give different dumps.
    std::string out = item.GetName().ToStdString() + "[" + std::to_string(item.GetValue().GetType()) + ":" +
                      item.GetValue().ToString().ToStdString() + " m" + std::to_string(item.marks) + "]";
    int32_t n = 0;
    for (ZXMLAttribute* a = item.GetFirstAttribute(); a; a = a->next, ++n)
        out += " " + a->name.name.ToStdString() + "=" + std::to_string(a->value.GetType()) + ":" +
               a->value.ToString().ToStdString();
    // Something is added here only when the list and the stored count disagree, which then breaks
    // the comparison with a sound tree.
    if (n != item.GetAttributeCount()) out += " (attribute count " + std::to_string(n) + ")";
    out += " {";
    for (ZXMLItem* c = item.GetFirstSubItem(); c; c = c->GetNext()) {
        if (c->GetParent() != &item) out += "(parent lost)";
        out += CopyDump(*c) + ";";
    }
    return out + "}";
}

// Adds a child with attributes a0, a1 and so on holding their index, and children c0, c1 and so on
// holding the index plus 0.5. It returns the new branch so that callers can set marks or go
// deeper.
ZXMLItem* CopyBranch(ZXMLItem& root, const char* name, int32_t attributes, int32_t children) {
    ZXMLItem* item = root.AddSubItem(Z(name));
    for (int32_t i = 0; i < attributes; ++i)
        item->SetAttribute(ZHashedName(Z(("a" + std::to_string(i)).c_str())), ZVariant::FromInt32(i));
    for (int32_t i = 0; i < children; ++i)
        item->AddSubItem(Z(("c" + std::to_string(i)).c_str()))->SetValue(ZVariant::FromDouble(i + 0.5));
    return item;
}

// A tree copied over trees of every other shape (more, fewer or no
// attributes and sub-items, marks set, caches filled) reads as a fresh copy
// of it, and so does a copy from or into an item of its own tree.
TEST(ZXMLItem, CopyFromOverAnyTreeGivesAFreshCopy) {
    ZXMLItem source(Z("src"));
    source.SetValue(ZVariant(Z("v")));
    source.SetAttribute("x", ZVariant(Z("1")));
    CopyBranch(source, "one", 3, 2)->marks = ZXMLItem::kMark1;
    CopyBranch(source, "two", 0, 0);
    CopyBranch(source, "three", 1, 4)->GetFirstSubItem()->SetAttribute("deep", ZVariant::FromInt8(7));
    // The reference is a copy into a new item, which has nothing old that could show through.
    const std::string fresh = [&] {
        ZXMLItem copy(Z("any"));
        copy.CopyFrom(source);
        return CopyDump(copy);
    }();
    EXPECT_NE(fresh.find("m0"), std::string::npos);
    const struct {
        const char* what;
        // The source has three branches with at most three attributes and four children, so these
        // targets have too few, enough or too many nodes to hold it.
        int32_t branches, attributes, children;
    } shapes[] = {{"empty", 0, 0, 0}, {"smaller", 2, 1, 1}, {"same", 3, 3, 4}, {"larger", 5, 6, 7}};
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.what);
        ZXMLItem target(Z("old"));
        target.SetAttribute("gone", ZVariant::FromInt32(1));
        for (int32_t i = 0; i < shape.branches; ++i) {
            ZXMLItem* b = CopyBranch(target, "b", shape.attributes, shape.children);
            // Marks set and lookups cached on the old nodes would show up, or point at replaced
            // nodes, if the copy reused them without a reset.
            b->marks = ZXMLItem::kMark0 | ZXMLItem::kMark1;
            b->HasAttribute("a0");
            b->FindSubItem(Z("c0"));
        }
        target.CopyFrom(source);
        EXPECT_EQ(CopyDump(target), fresh);
        // The second copy meets a target that already equals the source and must not add anything.
        target.CopyFrom(source);
        EXPECT_EQ(CopyDump(target), fresh);
        EXPECT_FALSE(target.GetFirstSubItem()->HasAttribute("gone"));
    }
    ZXMLItem nested(Z("n"));
    nested.CopyFrom(source);
    // The source lies inside the target, so replacing the target's children first would destroy
    // what is being copied.
    nested.CopyFrom(*nested.GetLastSubItem());
    EXPECT_EQ(CopyDump(nested), CopyDump(*source.GetLastSubItem()));
    nested.CopyFrom(source);
    ZXMLItem* inner = nested.GetFirstSubItem()->GetFirstSubItem();
    // Here the target lies inside the source. The copy must be of the tree as it was before the
    // call, otherwise it would contain itself.
    inner->CopyFrom(nested);
    EXPECT_EQ(CopyDump(*inner), fresh);
}

TEST(ZXMLItem, ClearKeepsNameAndDropsEverythingElse) {
    ZXMLItem item(Z("n"));
    item.SetValue(ZVariant(Z("v")));
    item.SetAttribute("a", ZVariant(Z("1")));
    item.AddSubItem(Z("c"));
    // Both caches are filled first, so the null checks below show that Clear resets them.
    item.HasAttribute("a");
    item.HasSubItem(Z("c"));
    item.marks = 3;
    item.Clear();
    EXPECT_EQ(item.GetName(), "n");
    EXPECT_TRUE(item.GetValue().IsEmpty());
    EXPECT_EQ(item.GetAttributeCount(), 0);
    EXPECT_EQ(item.GetSubItemCount(), 0);
    EXPECT_EQ(item.attributeCache, nullptr);
    EXPECT_EQ(item.subItemCache, nullptr);
    EXPECT_EQ(item.marks, 0);
}

TEST(ZXMLItem, DeleteRemovesFromParentOrFreesARoot) {
    ZXMLItem root(Z("root"));
    root.AddSubItem(Z("a"));
    ZXMLItem* b = root.AddSubItem(Z("b"));
    root.AddSubItem(Z("c"));
    // Puts b into the parent's cache, which must be emptied when b is deleted.
    ASSERT_TRUE(root.HasSubItem(Z("b")));
    // The item in the middle is chosen so that both neighbours have to be linked to each other.
    // The pointer b is not valid after this.
    b->Delete();
    EXPECT_EQ(ChildNames(root), "a,c");
    EXPECT_EQ(root.subItemCache, nullptr);
    ExpectListSound(root);

    // Allocated with new because Delete frees an item without a parent; a root on the stack must
    // not be deleted this way.
    ZXMLItem* lone = new ZXMLItem(Z("lone"));
    lone->AddSubItem(Z("x"));
    lone->Delete(); // leak or double free would show under the sanitizer
}

TEST(ZXMLItem, VeryDeepTreesAreDestroyedWithoutRecursion) {
    auto root = std::make_unique<ZXMLItem>(Z("root"));
    ZXMLItem* item = root.get();
    // Destruction that called itself once per level would need 100000 nested calls and could
    // exhaust the stack.
    for (int i = 0; i < 100000; ++i)
        item = item->AddSubItem(Z("d"));
    root.reset();
}

TEST(ZXMLItem, SortSubItemsByAttributeIsStableByAttributeTextWithoutCase) {
    ZXMLItem root(Z("root"));
    const char* keys[] = {"b", "A", nullptr, "a", "c", "B"};
    for (int i = 0; i < 6; ++i) {
        // Each item is named after its starting position, so the resulting names show exactly how
        // the items moved.
        ZXMLItem* item = root.AddSubItem(ZString::FromSignedInteger(i));
        if (keys[i]) item->SetAttribute("k", ZVariant(Z(keys[i])));
    }
    root.SortSubItemsByAttribute("k");
    // The item without the attribute comes first. Then A and a keep their order as 1 and 3, b and
    // B as 0 and 5, and c comes last.
    EXPECT_EQ(ChildNames(root), "2,1,3,0,5,4");
    ExpectListSound(root);
}

TEST(ZXMLItem, SortByNameGroupsNamesStably) {
    ZXMLItem root(Z("root"));
    const char* names[] = {"preset", "Directory", "preset", "directory", "Alpha"};
    for (int i = 0; i < 5; ++i)
        root.AddSubItem(Z(names[i]))->SetAttribute("i", ZVariant::FromInt32(i));
    root.subItems.SortByName();
    std::string order;
    for (ZXMLItem* c = root.GetFirstSubItem(); c; c = c->GetNext())
        order += c->GetAttributeText("i").ToStdString();
    // Alpha is first, the two directory items keep their order as 1 and 3, and the two presets
    // follow as 0 and 2.
    EXPECT_EQ(order, "41302");
    ExpectListSound(root);
}

// The cocktail sort of sub-elements: equal names never swap, whichever
// direction a pass runs.
TEST(ZXMLItem, SortByNameTable) {
    struct Case {
        std::vector<const char*> names;
        const char* order;
    } cases[] = {
        {{"b", "a", "c", "a"}, "1302"},
        {{"b", "A", "a", "B"}, "1203"},
        {{"d", "c", "b", "a"}, "3210"},
        {{"a", "a", "a"}, "012"},
        {{"z"}, "0"},
        {{}, ""},
    };
    for (const Case& c : cases) {
        ZXMLItem root(Z("root"));
        for (size_t i = 0; i < c.names.size(); ++i)
            root.AddSubItem(Z(c.names[i]))->SetAttribute("i", ZVariant::FromInt32((int32_t)i));
        root.subItems.SortByName();
        std::string order;
        for (ZXMLItem* child = root.GetFirstSubItem(); child; child = child->GetNext())
            order += child->GetAttributeText("i").ToStdString();
        // In the first row the two items named a, at 1 and 3, come out in that order, then b at 0
        // and c at 2.
        EXPECT_EQ(order, c.order);
        ExpectListSound(root);
    }
}

TEST(ZXMLItemArray, SortByNameUsesTheNameAttribute) {
    ZXMLItemArray items;
    const char* names[] = {"b", nullptr, "A", "a"};
    for (int i = 0; i < 4; ++i) {
        auto item = std::make_unique<ZXMLItem>(ZString::FromSignedInteger(i));
        // The array sorts by this attribute and not by the item's own name, which here holds the
        // starting position. The item without it goes to the front, and A stays ahead of a.
        if (names[i]) item->SetAttribute("Name", ZVariant(Z(names[i])));
        // The array takes over ownership, so the local pointer is empty afterwards.
        items.Add(std::move(item));
    }
    items.SortByName();
    std::string order;
    for (ZXMLItem* item : items)
        order += item->GetName().ToStdString();
    EXPECT_EQ(order, "1230");
    items.Clear(false, true);
    EXPECT_EQ(items.Count(), 0);
}

TEST(ZXMLItem, FindSubItemWithAttributeComparesVariants) {
    ZXMLItem root(Z("root"));
    root.AddSubItem(Z("pkg"))->SetAttribute("id", ZVariant(Z("7")));
    ZXMLItem* second = root.AddSubItem(Z("pkg"));
    second->SetAttribute("id", ZVariant::FromInt32(5));
    // The text 5 matches the stored integer 5, so the comparison goes by content and not by
    // variant type.
    EXPECT_EQ(root.FindSubItemWithAttribute(Z("PKG"), "id", ZVariant(Z("5"))), second);
    EXPECT_EQ(root.FindSubItemWithAttribute(Z("pkg"), "id", ZVariant::FromInt8(9)), nullptr);
    // No item has the value 9, so a new one is added that already carries the attribute and is
    // found by the same lookup next time.
    ZXMLItem* added = root.GetOrAddSubItemWithAttribute(Z("pkg"), "id", ZVariant::FromInt8(9));
    EXPECT_EQ(root.GetSubItemCount(), 3);
    EXPECT_EQ(added->GetAttributeText("id"), "9");

    root.AddSubItem(Z("v"))->SetValue(ZVariant(Z("x")));
    EXPECT_EQ(root.FindSubItemWithValue(Z("v"), Z("x")), root.GetLastSubItem());
    // Values are compared with case, while the item names around them are not.
    EXPECT_EQ(root.FindSubItemWithValue(Z("v"), Z("X")), nullptr);
}

TEST(ZXMLItem, RandomMergeConsumesMatchedSourceItems) {
    // Seeds chosen so that the draws are: value coin set, k = 1 for "a" (a
    // copy of the source's "a"), then the coin for the unmatched "b" set.
    auto draws = [](uint64_t seed, int n) {
        // The seed is a by-value parameter, so drawing numbers advances a private copy and leaves
        // the loop's seed unchanged.
        std::vector<uint32_t> out;
        for (int i = 0; i < n; ++i)
            out.push_back(StepRandom(seed));
        return out;
    };
    uint64_t seed = 1;
    for (;; ++seed) {
        auto d = draws(seed, 3);
        // Tests the bits that the merge will look at, in the order it draws them. With evenly
        // spread bits about one seed in 32 fits, so the search is short.
        if ((d[0] & 1) && (d[1] & 7) == 1 && (d[2] & 1)) break;
    }
    ZXMLItem target(Z("t"));
    target.AddSubItem(Z("a"))->SetAttribute("old", ZVariant(Z("1")));
    ZXMLItem source(Z("s"));
    source.SetValue(ZVariant(Z("sv")));
    ZXMLItem* sa = source.AddSubItem(Z("a"));
    sa->SetAttribute("new", ZVariant(Z("2")));
    sa->AddSubItem(Z("inner"));
    ZXMLItem* sb = source.AddSubItem(Z("b"));
    sb->SetAttribute("battr", ZVariant(Z("3")));
    sb->AddSubItem(Z("dropped"));

    // The generator state is shared, so it is set directly before the merge; any draw in between
    // would shift the sequence.
    RandomState.store(seed);
    target.RandomMerge(source, false);
    EXPECT_EQ(target.GetValue().ToString(), "sv");
    EXPECT_EQ(ChildNames(target), "a,b");
    EXPECT_EQ(target.GetFirstSubItem()->GetAttributeText("new"), "2");
    // The item was replaced and not merged: its attribute old is gone and only the source's
    // remains.
    EXPECT_EQ(target.GetFirstSubItem()->GetAttributeCount(), 1);
    EXPECT_EQ(ChildNames(*target.GetFirstSubItem()), "inner");
    EXPECT_EQ(target.GetLastSubItem()->GetAttributeText("battr"), "3");
    // The unmatched item comes over with its attributes but without its children.
    EXPECT_EQ(target.GetLastSubItem()->GetSubItemCount(), 0);
    // The matched a was taken out of the source, so the source is changed by the call; b was
    // merely copied and is still there.
    EXPECT_EQ(ChildNames(source), "b");
    ExpectListSound(target);
    ExpectListSound(source);
}

TEST(ZXMLSubItemIterator, FiltersByWholeNameOrPrefix) {
    ZXMLItem root(Z("root"));
    for (const char* n : {"resource", "res", "Resources", "resourceX", "other"})
        root.AddSubItem(Z(n));
    std::string seen;
    ZXMLSubItemIterator it(root, Z("resource"));
    while (it.NextWithPrefix())
        seen += it.GetCurrent()->GetName().ToStdString() + ",";
    // The short name res fails because the whole search name must stand at the start of the item's
    // name, with case ignored.
    EXPECT_EQ(seen, "resource,Resources,resourceX,");

    seen.clear();
    // Start resets the same iterator to a new name, and Next then asks for the whole name, so the
    // longer names no longer match.
    it.Start(root, Z("RESOURCE"));
    while (it.Next())
        seen += it.GetCurrent()->GetName().ToStdString() + ",";
    EXPECT_EQ(seen, "resource,");

    int n = 0;
    // An empty name switches the filter off.
    it.Start(root, ZString());
    while (it.Next())
        ++n;
    EXPECT_EQ(n, 5);
}

TEST(ZXMLTreeIterator, WalksDepthFirstPreOrder) {
    ZXMLItem root(Z("root"));
    ZXMLItem* a = root.AddSubItem(Z("A"));
    a->AddSubItem(Z("A1"))->AddSubItem(Z("A11"));
    a->SetAttribute("x", ZVariant(Z("1")));
    root.AddSubItem(Z("B"))->SetAttribute("y", ZVariant(Z("1")));
    root.AddSubItem(Z("C"));
    ZXMLTreeIterator it(&root);
    std::string seen;
    while (it.Next())
        seen += it.GetCurrent()->GetName().ToStdString() + ",";
    // The starting item is delivered first, and each branch is finished before the next sibling
    // begins.
    EXPECT_EQ(seen, "root,A,A1,A11,B,C,");
    // Past the end there is no current item, and further calls to Next keep returning false.
    EXPECT_EQ(it.GetCurrent(), nullptr);
    EXPECT_FALSE(it.Next());

    ZXMLItem lone(Z("lone"));
    it.Start(&lone);
    ASSERT_TRUE(it.Next());
    EXPECT_EQ(it.GetCurrent(), &lone);
    EXPECT_FALSE(it.Next());
}

TEST(ZXMLItem, MoveSubItemsToAppendsThemInOrderAndLeavesTheItemEmpty) {
    ZXMLItem target(Z("t")), source(Z("s"));
    target.AddSubItem(Z("a"));
    source.AddSubItem(Z("b"))->AddSubItem(Z("inner"));
    source.AddSubItem(Z("c"));
    ASSERT_TRUE(source.HasSubItem(Z("c"))); // a cached lookup must not outlive the move
    source.MoveSubItemsTo(target);
    EXPECT_EQ(ChildNames(target), "a,b,c");
    ExpectListSound(target);
    ExpectListSound(source);
    // A lookup in the emptied item must find nothing, although c was cached there before the move.
    EXPECT_EQ(source.FindSubItem(Z("c")), nullptr);
    EXPECT_EQ(ChildNames(*target.FindSubItem(Z("b"))), "inner");
    // Onto itself nothing happens.
    target.MoveSubItemsTo(target);
    EXPECT_EQ(ChildNames(target), "a,b,c");
}

// --- Moving items ---

TEST(ZXMLItem, MoveToAppendsTheItemWithItsSubTreeToTheNewParent) {
    ZXMLItem root(Z("root"));
    ZXMLItem* from = root.AddSubItem(Z("from"));
    ZXMLItem* to = root.AddSubItem(Z("to"));
    to->AddSubItem(Z("old"));
    ZXMLItem* a = from->AddSubItem(Z("a"));
    ZXMLItem* b = from->AddSubItem(Z("b"));
    b->AddSubItem(Z("inner"));
    from->AddSubItem(Z("c"));
    // Caches b in the parent it is about to leave.
    ASSERT_TRUE(from->HasSubItem(Z("b")));

    b->MoveTo(*to);
    EXPECT_EQ(ChildNames(*from), "a,c");
    EXPECT_EQ(ChildNames(*to), "old,b");
    // The children travel with the item, so nothing has to be moved separately.
    EXPECT_EQ(ChildNames(*b), "inner");
    ExpectListSound(*from);
    ExpectListSound(*to);
    // The old parent's lookup cache forgot the item that left.
    EXPECT_THROW(from->GetSubItem(), ZException);

    // Moved within its own parent it goes to the end.
    a->MoveTo(*from);
    EXPECT_EQ(ChildNames(*from), "c,a");
    ExpectListSound(*from);
}

TEST(ZXMLItem, MoveToRefusesWhatWouldBreakTheTree) {
    ZXMLItem root(Z("root"));
    ZXMLItem* folder = root.AddSubItem(Z("folder"));
    ZXMLItem* inner = folder->AddSubItem(Z("inner"));
    ZXMLItem* deepest = inner->AddSubItem(Z("deepest"));
    const struct {
        const char* name;
        ZXMLItem* item;
        ZXMLItem* target;
        // Moving an item into itself or a descendant would cut the branch off from the root and
        // close it into a ring. A root has no parent list to be taken from.
        const char* message;
    } cases[] = {
        {"into itself", folder, folder, "An item cannot be moved below itself."},
        {"below itself", folder, deepest, "An item cannot be moved below itself."},
        {"a root", &root, folder, "An item without a parent cannot be moved."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.item->MoveTo(*c.target);
            // Reached only when no exception came, so a move that wrongly succeeds is reported
            // too.
            ADD_FAILURE() << "no exception";
        } catch (const ZException& e) {
            EXPECT_EQ(e.GetMessage().ToStdString(), c.message);
        }
        // The checks must come before any unlinking, since the tree has to be unchanged after a
        // refusal.
        EXPECT_EQ(ChildNames(root), "folder");
        EXPECT_EQ(folder->GetParent(), &root);
        EXPECT_EQ(ChildNames(*inner), "deepest");
    }
}

TEST(ZXMLItemList, MoveItemPutsTheItemAtTheIndex) {
    const struct {
        int32_t count, from, to;
        // The second index is the position in the finished list: moving 0 to 2 gives 1,2,0,3,4. A
        // target below zero means the front and one past the end means the last place, while a
        // starting index outside the list moves nothing.
        const char* order;
    } cases[] = {
        {5, 0, 2, "1,2,0,3,4"},  {5, 2, 0, "2,0,1,3,4"},  {5, 4, 0, "4,0,1,2,3"},  {5, 0, 4, "1,2,3,4,0"},
        {5, 1, -3, "1,0,2,3,4"}, {5, 1, 10, "0,2,3,4,1"}, {5, 3, 1, "0,3,1,2,4"},  {5, 1, 3, "0,2,3,1,4"},
        {5, 2, 2, "0,1,2,3,4"},  {5, 5, 0, "0,1,2,3,4"},  {5, -1, 0, "0,1,2,3,4"}, {2, 1, 0, "1,0"},
        {2, 0, 1, "1,0"},        {1, 0, 5, "0"},          {0, 0, 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " items, " << c.from << " to " << c.to);
        ZXMLItem root(Z("root"));
        for (int32_t i = 0; i < c.count; ++i)
            root.AddSubItem(ZString::FromSignedInteger(i));
        root.subItems.MoveItem(c.from, c.to);
        EXPECT_EQ(ChildNames(root), c.order);
        ExpectListSound(root);
    }
}

// --- Walks below an item ---

TEST(ZXMLItem, HasSubItemDeepFindsTheFirstInPreOrder) {
    ZXMLItem root(Z("root"));
    ZXMLItem* a = root.AddSubItem(Z("a"));
    ZXMLItem* deep = a->AddSubItem(Z("b"))->AddSubItem(Z("X"));
    root.AddSubItem(Z("x"));
    // A sub-item's own sub-items come before its next sibling.
    ASSERT_TRUE(root.HasSubItemDeep(Z("x")));
    // The deeper X comes before the root's own x because the whole branch below a is searched
    // first.
    EXPECT_EQ(root.GetSubItem(), deep);
    // The search covers what lies below the item, so its own name does not count.
    EXPECT_FALSE(root.HasSubItemDeep(Z("root")));
    EXPECT_THROW(root.GetSubItem(), ZException);
    EXPECT_FALSE(deep->HasSubItemDeep(Z("x")));
}

TEST(ZXMLItem, WalksBelowAnItemSurviveVeryDeepTrees) {
    const int32_t depth = 100000;
    auto root = std::make_unique<ZXMLItem>(Z("root"));
    ZXMLItem* item = root.get();
    for (int32_t i = 0; i < depth; ++i) {
        item = item->AddSubItem(Z("Directory"));
        // Every level gets one preset beside the next directory, so the walk has to come back from
        // each child and go on with its sibling. Names alternate, which gives 50000 of each kind.
        item->AddSubItem(Z("preset"))->SetAttribute("name", ZVariant(Z(i % 2 ? "odd" : "even")));
    }
    item->AddSubItem(Z("bottom"));
    ASSERT_TRUE(root->HasSubItemDeep(Z("bottom")));
    // The hit sits below the deepest directory, so the walk must have passed through every level.
    EXPECT_EQ(root->GetSubItem()->GetParent(), item);
    EXPECT_EQ(root->CountItemsNamed(Z("preset")), depth);
    ZSearchFilter filter;
    filter.Parse(Z("odd"));
    // No item has an info attribute, so the matches come from the name alone.
    EXPECT_EQ(root->CountItemsMatching(Z("preset"), "name", "info", filter), depth / 2);
    ZXMLItemPointerArray found;
    root->CollectItemsNamed(Z("bottom"), found);
    ASSERT_EQ(found.Count(), 1);
    EXPECT_EQ(found.At(0)->GetParent(), item);
}
