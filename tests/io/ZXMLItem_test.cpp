#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/ZRandom.h"
#include "base/ZSearchPattern.h"
#include "io/ZXMLItem.h"
#include "tests/io/StreamTestUtil.h"

namespace {

ZString S(const char* utf8) {
    return ZString::FromUTF8(utf8);
}

std::string Names(const ZXMLItem& item) {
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
    ZXMLItem* prev = nullptr;
    for (ZXMLItem* c = item.GetFirstSubItem(); c; c = c->GetNext()) {
        EXPECT_EQ(c->GetPrev(), prev);
        EXPECT_EQ(c->GetParent(), &item);
        prev = c;
        ++n;
    }
    EXPECT_EQ(item.GetLastSubItem(), prev);
    EXPECT_EQ(item.GetSubItemCount(), n);
}

} // namespace

TEST(ZXMLItem, NewItemIsEmptyWithEmptyTextValue) {
    ZXMLItem item(S("root"));
    EXPECT_EQ(item.GetName(), "root");
    EXPECT_EQ(item.GetValue().GetType(), ZVariant::kText);
    EXPECT_TRUE(item.GetValue().IsEmpty());
    EXPECT_EQ(item.GetSubItemCount(), 0);
    EXPECT_EQ(item.GetAttributeCount(), 0);
    EXPECT_EQ(item.GetParent(), nullptr);
    EXPECT_EQ(item.marks, 0);
}

TEST(ZXMLItem, GetOrAddSubItemReturnsFirstOrAppendsExactlyOne) {
    ZXMLItem root(S("root"));
    ZXMLItem* first = root.AddSubItem(S("a"));
    root.AddSubItem(S("a"));
    EXPECT_EQ(root.GetOrAddSubItem(S("A")), first);
    EXPECT_EQ(root.GetSubItemCount(), 2);
    ZXMLItem* added = root.GetOrAddSubItem(S("b"));
    EXPECT_EQ(root.GetSubItemCount(), 3);
    EXPECT_EQ(root.GetLastSubItem(), added);
    EXPECT_TRUE(added->GetValue().IsEmpty());
    EXPECT_EQ(added->GetValue().GetType(), ZVariant::kText);
    ExpectListSound(root);
}

TEST(ZXMLItem, AttributeCacheFollowsTheLastLookup) {
    ZXMLItem item(S("x"));
    item.SetAttribute("name", ZVariant(S("v")));
    ASSERT_TRUE(item.HasAttribute("NAME"));
    EXPECT_EQ(item.GetAttribute().ToString(), "v");
    EXPECT_FALSE(item.HasAttribute("missing"));
    ExpectZException([&] { item.GetAttribute(); },
                     "There is no attribute in the cache. Previous call to HasAttribute probably did not "
                     "succeed.",
                     0);
}

TEST(ZXMLItem, SubItemCacheFollowsTheLastLookup) {
    ZXMLItem root(S("root"));
    ZXMLItem* a = root.AddSubItem(S("a"));
    ZXMLItem* deep = a->AddSubItem(S("deep"));
    ASSERT_TRUE(root.HasSubItem(S("A")));
    EXPECT_EQ(root.GetSubItem(), a);
    EXPECT_FALSE(root.HasSubItem(S("deep")));
    ExpectZException(
        [&] { root.GetSubItem(); },
        "There is no subitem in the cache. Previous call to HasSubItem probably did not succeed.", 0);
    ASSERT_TRUE(root.HasSubItemRecursive(S("deep")));
    EXPECT_EQ(root.GetSubItem(), deep);
}

TEST(ZXMLItem, NamesFoldCaseAndAccentsForSubItemsButOnlyCaseForAttributes) {
    ZXMLItem root(S("root"));
    ZXMLItem* item = root.AddSubItem(S("Caf\xC3\xA9"));
    EXPECT_EQ(root.FindSubItem(S("CAFE")), item);
    EXPECT_EQ(root.FindSubItem(S("caf\xC3\xA9")), item);
    EXPECT_EQ(root.FindSubItem(S("caf")), nullptr);

    root.SetAttribute(ZHashedName(S("Caf\xC3\xA9")), ZVariant(S("1")));
    EXPECT_TRUE(root.HasAttribute(ZHashedName(S("CAF\xC3\xA9"))));
    EXPECT_FALSE(root.HasAttribute(ZHashedName(S("cafe"))));
}

TEST(ZXMLItem, SetAttributeChangesOnlyTheFirstOfDuplicates) {
    ZXMLItem item(S("x"));
    item.attributes.Add("a", ZVariant(S("1")));
    item.attributes.Add("a", ZVariant(S("2")));
    item.SetAttribute("A", ZVariant::FromInt32(9));
    ASSERT_EQ(item.GetAttributeCount(), 2);
    EXPECT_EQ(item.GetFirstAttribute()->value.ToInt(), 9);
    EXPECT_EQ(item.GetFirstAttribute()->next->value.ToString(), "2");
    EXPECT_EQ(item.GetRequiredAttribute("a").ToInt(), 9);
}

TEST(ZXMLItem, RequiredLookupsNameWhatIsMissing) {
    ZXMLItem item(S("x"));
    ExpectZException([&] { item.GetRequiredAttribute("id"); }, "Could not find required attribute (id).", 0);
    ExpectZException([&] { item.GetRequiredSubItem(S("child")); }, "Could not find required subitem (child).",
                     0);
    EXPECT_EQ(item.GetAttributeText("id", S("fallback")), "fallback");
}

TEST(ZXMLItem, RemoveAttributeRemovesTheFirstAndForgetsTheCache) {
    ZXMLItem item(S("x"));
    item.attributes.Add("a", ZVariant(S("1")));
    item.attributes.Add("b", ZVariant(S("2")));
    item.attributes.Add("a", ZVariant(S("3")));
    ASSERT_TRUE(item.HasAttribute("a"));
    item.RemoveAttribute("a");
    item.RemoveAttribute("none");
    EXPECT_EQ(item.GetAttributeCount(), 2);
    EXPECT_EQ(item.GetAttributeText("a"), "3");
    ExpectZException([&] { item.GetAttribute(); },
                     "There is no attribute in the cache. Previous call to HasAttribute probably did not "
                     "succeed.",
                     0);
}

TEST(ZXMLItem, CountItemsNamedCountsOnlyBelowTheItem) {
    ZXMLItem root(S("a"));
    root.AddSubItem(S("a"))->AddSubItem(S("A"));
    root.AddSubItem(S("b"))->AddSubItem(S("a"));
    EXPECT_EQ(root.CountItemsNamed(S("a")), 3);

    ZXMLItemPointerArray found;
    root.CollectItemsNamed(S("a"), found);
    ASSERT_EQ(found.Count(), 3);
    EXPECT_EQ(found[0], root.GetFirstSubItem());
    EXPECT_EQ(found[1], root.GetFirstSubItem()->GetFirstSubItem());
    EXPECT_EQ(found[2], root.GetLastSubItem()->GetFirstSubItem());
}

TEST(ZXMLItem, CountMatchingItemsFiltersOnTwoAttributes) {
    ZXMLItem root(S("root"));
    auto add = [&](ZXMLItem* parent, const char* a, const char* b) {
        ZXMLItem* item = parent->AddSubItem(S("p"));
        if (a) item->SetAttribute("name", ZVariant(S(a)));
        if (b) item->SetAttribute("tags", ZVariant(S(b)));
        return item;
    };
    add(&root, "Drum Kit", "acoustic");
    add(add(&root, "Bass", nullptr), "Deep Drum", "electro");
    add(&root, nullptr, "drum");
    ZSearchFilter filter;
    filter.Parse(S("drum&electro|kit"));
    EXPECT_EQ(root.CountMatchingItems(S("p"), "name", "tags", filter), 2);
    ZSearchFilter all;
    EXPECT_EQ(root.CountMatchingItems(S("p"), "name", "tags", all), 4);
}

TEST(ZXMLItem, ValueDataRoundTripsWithAndWithoutCompression) {
    const uint8_t bytes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    for (bool compress : {false, true}) {
        ZXMLItem item(S("v"));
        item.SetValueData(bytes, sizeof bytes, compress);
        EXPECT_EQ(item.GetValue().GetType(), ZVariant::kBuffer);
        EXPECT_EQ(item.GetValue().IsCompressed(), compress);
        uint8_t out[12] = {};
        EXPECT_EQ(item.GetValueData(out, sizeof out, true, 0), 12);
        EXPECT_EQ(std::memcmp(out, bytes, sizeof bytes), 0);

        ZMemoryStream stream;
        item.WriteValueTo(stream);
        EXPECT_EQ(stream.GetPosition(), 0);
        EXPECT_EQ(Contents(stream), std::string((const char*)bytes, sizeof bytes));
    }
}

TEST(ZXMLItem, GetValueDataHandlesShortValuesByMode) {
    ZXMLItem item(S("v"));
    item.SetValueData("", 0, false);
    EXPECT_EQ(item.GetValue().GetType(), ZVariant::kText);
    EXPECT_TRUE(item.GetValue().IsEmpty());

    const uint8_t three[] = {7, 8, 9};
    item.SetValueData(three, 3, false);
    uint8_t area[8];
    std::memset(area, 0xEE, sizeof area);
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

    ZXMLItem empty(S("e"));
    std::memset(area, 0xEE, sizeof area);
    EXPECT_EQ(empty.GetValueData(area, 8, true, 2), 0);
    EXPECT_EQ(area[7], 0);
}

TEST(ZXMLItem, GetValueDataReadsBase64TextValues) {
    // Buffers written as text XML come back as "$" and Base64 text.
    ZXMLItem item(S("v"));
    item.SetValue(ZVariant(S("$YWJj")));
    char out[3];
    EXPECT_EQ(item.GetValueData(out, 3, true, 0), 3);
    EXPECT_EQ(std::string(out, 3), "abc");
}

TEST(ZXMLItem, MergeFromOverwritesAttributesAndAppendsSubItems) {
    ZXMLItem target(S("t"));
    target.SetAttribute("keep", ZVariant(S("k")));
    target.SetAttribute("over", ZVariant(S("old")));
    target.AddSubItem(S("a"));
    ZXMLItem source(S("s"));
    source.SetAttribute("over", ZVariant(S("new")));
    source.SetAttribute("added", ZVariant(S("n")));
    source.AddSubItem(S("a"))->AddSubItem(S("inner"));
    target.MergeFrom(source);
    EXPECT_EQ(Names(target), "a,a");
    EXPECT_EQ(target.GetLastSubItem()->GetFirstSubItem()->GetName(), "inner");
    EXPECT_EQ(target.GetAttributeText("over"), "new");
    EXPECT_EQ(target.GetAttributeCount(), 3);
    ExpectListSound(target);

    target.MergeFrom(target);
    EXPECT_EQ(Names(target), "a,a,a,a");
}

TEST(ZXMLItem, CopyFromIsDeepAndKeepsOwnPlace) {
    ZXMLItem holder(S("holder"));
    ZXMLItem* copy = holder.AddSubItem(S("old"));
    copy->AddSubItem(S("gone"));
    ZXMLItem source(S("src"));
    source.SetValue(ZVariant::FromDouble(0.5));
    source.SetAttribute("x", ZVariant(S("1")));
    source.AddSubItem(S("a"))->AddSubItem(S("b"))->SetAttribute("y", ZVariant::FromInt8(2));
    copy->CopyFrom(source);
    EXPECT_EQ(copy->GetParent(), &holder);
    EXPECT_EQ(copy->GetName(), "src");
    EXPECT_EQ(copy->GetValue().ToDouble(), 0.5);
    EXPECT_EQ(Names(*copy), "a");
    ZXMLItem* b = copy->GetFirstSubItem()->GetFirstSubItem();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetParent(), copy->GetFirstSubItem());
    EXPECT_EQ(b->GetAttributeText("y"), "2");
    // Changing the copy leaves the source alone.
    b->SetAttribute("y", ZVariant(S("z")));
    EXPECT_EQ(source.GetFirstSubItem()->GetFirstSubItem()->GetAttributeText("y"), "2");
}

TEST(ZXMLItem, ClearKeepsNameAndDropsEverythingElse) {
    ZXMLItem item(S("n"));
    item.SetValue(ZVariant(S("v")));
    item.SetAttribute("a", ZVariant(S("1")));
    item.AddSubItem(S("c"));
    item.HasAttribute("a");
    item.HasSubItem(S("c"));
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
    ZXMLItem root(S("root"));
    root.AddSubItem(S("a"));
    ZXMLItem* b = root.AddSubItem(S("b"));
    root.AddSubItem(S("c"));
    ASSERT_TRUE(root.HasSubItem(S("b")));
    b->Delete();
    EXPECT_EQ(Names(root), "a,c");
    EXPECT_EQ(root.subItemCache, nullptr);
    ExpectListSound(root);

    ZXMLItem* lone = new ZXMLItem(S("lone"));
    lone->AddSubItem(S("x"));
    lone->Delete(); // leak or double free would show under the sanitizer
}

TEST(ZXMLItem, VeryDeepTreesAreDestroyedWithoutRecursion) {
    auto root = std::make_unique<ZXMLItem>(S("root"));
    ZXMLItem* item = root.get();
    for (int i = 0; i < 100000; ++i)
        item = item->AddSubItem(S("d"));
    root.reset();
}

TEST(ZXMLItem, SortSubItemsIsStableByAttributeText) {
    ZXMLItem root(S("root"));
    const char* keys[] = {"b", "A", nullptr, "a", "c", "B"};
    for (int i = 0; i < 6; ++i) {
        ZXMLItem* item = root.AddSubItem(ZString::FromSignedInteger(i));
        if (keys[i]) item->SetAttribute("k", ZVariant(S(keys[i])));
    }
    root.SortSubItems("k");
    EXPECT_EQ(Names(root), "2,1,3,0,5,4");
    ExpectListSound(root);
}

TEST(ZXMLItem, SortByNameGroupsNamesStably) {
    ZXMLItem root(S("root"));
    const char* names[] = {"preset", "Directory", "preset", "directory", "Alpha"};
    for (int i = 0; i < 5; ++i)
        root.AddSubItem(S(names[i]))->SetAttribute("i", ZVariant::FromInt32(i));
    root.subItems.SortByName();
    std::string order;
    for (ZXMLItem* c = root.GetFirstSubItem(); c; c = c->GetNext())
        order += c->GetAttributeText("i").ToStdString();
    EXPECT_EQ(order, "41302");
    ExpectListSound(root);
}

TEST(ZXMLItemArray, SortByNameUsesTheNameAttribute) {
    ZXMLItemArray items;
    const char* names[] = {"b", nullptr, "A", "a"};
    for (int i = 0; i < 4; ++i) {
        auto item = std::make_unique<ZXMLItem>(ZString::FromSignedInteger(i));
        if (names[i]) item->SetAttribute("Name", ZVariant(S(names[i])));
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
    ZXMLItem root(S("root"));
    root.AddSubItem(S("pkg"))->SetAttribute("id", ZVariant(S("7")));
    ZXMLItem* second = root.AddSubItem(S("pkg"));
    second->SetAttribute("id", ZVariant::FromInt32(5));
    EXPECT_EQ(root.FindSubItemWithAttribute(S("PKG"), "id", ZVariant(S("5"))), second);
    EXPECT_EQ(root.FindSubItemWithAttribute(S("pkg"), "id", ZVariant::FromInt8(9)), nullptr);
    ZXMLItem* added = root.GetOrAddSubItemWithAttribute(S("pkg"), "id", ZVariant::FromInt8(9));
    EXPECT_EQ(root.GetSubItemCount(), 3);
    EXPECT_EQ(added->GetAttributeText("id"), "9");

    root.AddSubItem(S("v"))->SetValue(ZVariant(S("x")));
    EXPECT_EQ(root.FindSubItemWithValue(S("v"), S("x")), root.GetLastSubItem());
    EXPECT_EQ(root.FindSubItemWithValue(S("v"), S("X")), nullptr);
}

TEST(ZXMLItem, RandomMergeConsumesMatchedSourceItems) {
    // Seeds chosen so that the draws are: value coin set, k = 1 for "a" (a
    // copy of the source's "a"), then the coin for the unmatched "b" set.
    auto draws = [](uint64_t seed, int n) {
        std::vector<uint32_t> out;
        for (int i = 0; i < n; ++i)
            out.push_back(StepRandom(seed));
        return out;
    };
    uint64_t seed = 1;
    for (;; ++seed) {
        auto d = draws(seed, 3);
        if ((d[0] & 1) && (d[1] & 7) == 1 && (d[2] & 1)) break;
    }
    ZXMLItem target(S("t"));
    target.AddSubItem(S("a"))->SetAttribute("old", ZVariant(S("1")));
    ZXMLItem source(S("s"));
    source.SetValue(ZVariant(S("sv")));
    ZXMLItem* sa = source.AddSubItem(S("a"));
    sa->SetAttribute("new", ZVariant(S("2")));
    sa->AddSubItem(S("inner"));
    ZXMLItem* sb = source.AddSubItem(S("b"));
    sb->SetAttribute("battr", ZVariant(S("3")));
    sb->AddSubItem(S("dropped"));

    RandomState.store(seed);
    target.RandomMerge(source, false);
    EXPECT_EQ(target.GetValue().ToString(), "sv");
    EXPECT_EQ(Names(target), "a,b");
    EXPECT_EQ(target.GetFirstSubItem()->GetAttributeText("new"), "2");
    EXPECT_EQ(target.GetFirstSubItem()->GetAttributeCount(), 1);
    EXPECT_EQ(Names(*target.GetFirstSubItem()), "inner");
    EXPECT_EQ(target.GetLastSubItem()->GetAttributeText("battr"), "3");
    EXPECT_EQ(target.GetLastSubItem()->GetSubItemCount(), 0);
    EXPECT_EQ(Names(source), "b");
    ExpectListSound(target);
    ExpectListSound(source);
}

TEST(ZXMLSubItemIterator, FiltersByWholeNameOrPrefix) {
    ZXMLItem root(S("root"));
    for (const char* n : {"resource", "res", "Resources", "resourceX", "other"})
        root.AddSubItem(S(n));
    std::string seen;
    ZXMLSubItemIterator it(root, S("resource"));
    while (it.NextWithPrefix())
        seen += it.GetCurrent()->GetName().ToStdString() + ",";
    EXPECT_EQ(seen, "resource,Resources,resourceX,");

    seen.clear();
    it.Start(root, S("RESOURCE"));
    while (it.Next())
        seen += it.GetCurrent()->GetName().ToStdString() + ",";
    EXPECT_EQ(seen, "resource,");

    int n = 0;
    it.Start(root, ZString());
    while (it.Next())
        ++n;
    EXPECT_EQ(n, 5);
}

TEST(ZXMLTreeIterator, WalksDepthFirstPreOrder) {
    ZXMLItem root(S("root"));
    ZXMLItem* a = root.AddSubItem(S("A"));
    a->AddSubItem(S("A1"))->AddSubItem(S("A11"));
    a->SetAttribute("x", ZVariant(S("1")));
    root.AddSubItem(S("B"))->SetAttribute("y", ZVariant(S("1")));
    root.AddSubItem(S("C"));
    ZXMLTreeIterator it(&root);
    std::string seen;
    while (it.Next())
        seen += it.GetCurrent()->GetName().ToStdString() + ",";
    EXPECT_EQ(seen, "root,A,A1,A11,B,C,");
    EXPECT_EQ(it.GetCurrent(), nullptr);
    EXPECT_FALSE(it.Next());

    ZXMLItem lone(S("lone"));
    it.Start(&lone);
    ASSERT_TRUE(it.Next());
    EXPECT_EQ(it.GetCurrent(), &lone);
    EXPECT_FALSE(it.Next());
}
