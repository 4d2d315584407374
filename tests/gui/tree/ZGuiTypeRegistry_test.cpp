/*
 * Checks the tables that lead from the names in a layout file to the code that creates controls
 * and values. Most tests read the shared registry, whose entries lie in hash buckets, each sorted
 * by name without regard to case. The test for duplicate names builds a registry of its own, so
 * its extra entries stay out of the shared one, and the sorting test fills a bare bucket through
 * Register. The last test goes the whole way from an XML layout through ZControl::CreateChildren
 * to the class of the control, and must undo its binding because bindings are kept apart from the
 * registry.
 */
#include "gui/tree/ZGuiTypeRegistry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "gui/tree/ZControl.h"
#include "gui/tree/ZElementCreators.h"
#include "io/ZXMLItem.h"
#include "tests/support/CatchException.h"
#include "tests/support/TestText.h"
#include "values/ZIntegerValue.h"
#include "values/ZUnitValues.h"

namespace registrytest {

using testsupport::N;

// An element of the name with the attributes given as name, value pairs.
std::unique_ptr<ZXMLItem> Element(const char* name,
                                  std::vector<std::pair<const char*, const char*>> attributes) {
    auto e = std::make_unique<ZXMLItem>(N(name));
    // Each value is stored as text, numbers included, so a test that passes "0.25" also covers the
    // parsing by the value that reads it.
    for (const auto& [key, value] : attributes)
        e->SetAttribute(ZHashedName::FromNarrow(key), ZVariant(N(value)));
    return e;
}

// A creator that records nothing and builds nothing.
class NullCreator : public ZGuiElementCreator {
public:
    using ZGuiElementCreator::ZGuiElementCreator;
    // An entry of this class only has to be registered and found; the test that adds one does not
    // create anything with it.
    void Create(ZControl*, ZXMLItem&, bool) override {}
};

// Compares neighbours and lets equal names pass, since a name may be registered twice. A bucket
// with no entry or one entry passes without a comparison.
template <class T> void ExpectSorted(const ZObjectArray<T>& bucket) {
    for (int32_t i = 1; i < bucket.Count(); ++i)
        EXPECT_LE(bucket[i - 1]->name.CompareNoCase(bucket[i]->name), 0) << bucket[i]->name.ToStdString();
}

TEST(GuiTypeRegistry, HoldsEveryNameInItsBucketSorted) {
    ZGuiTypeRegistry& registry = ZGuiTypeRegistry::Get();
    EXPECT_EQ(&registry, &ZGuiTypeRegistry::Get());
    EXPECT_EQ(registry.GetElementCount(), 47);
    EXPECT_EQ(registry.GetValueCount(), 30);
    for (int32_t i = 0; i < ZGuiTypeRegistry::kElementNames; ++i) {
        const ZString name = N(GetElementName(i));
        const ZGuiElementCreator* creator = registry.FindElement(name);
        ASSERT_NE(creator, nullptr) << name.ToStdString();
        EXPECT_EQ(creator->name, name);
        // The bucket is the low five bits of the hash without case. The rule is written out here
        // and not taken from ElementBucketOf, so a change of the hashing shows up as a failure.
        const auto& bucket = registry.GetElementBucket((int32_t)(name.HashNoCase() & 31));
        EXPECT_GE(bucket.IndexOf(creator), 0) << name.ToStdString();
    }
    // Indexes 0 to 46 give a name. One past the end and a negative index give null instead of
    // reading outside the table.
    EXPECT_EQ(GetElementName(0), std::string("grid"));
    EXPECT_EQ(GetElementName(46), std::string("vector2deditor"));
    EXPECT_EQ(GetElementName(47), nullptr);
    EXPECT_EQ(GetElementName(-1), nullptr);
    // The sums over the buckets are held against the same totals as the registry's own counts, so
    // an entry that was counted but not filed, or filed twice, is noticed.
    int32_t elements = 0, values = 0;
    for (int32_t b = 0; b < ZGuiTypeRegistry::kElementBuckets; ++b) {
        ExpectSorted(registry.GetElementBucket(b));
        elements += registry.GetElementBucket(b).Count();
    }
    for (int32_t b = 0; b < ZGuiTypeRegistry::kValueBuckets; ++b) {
        ExpectSorted(registry.GetValueBucket(b));
        values += registry.GetValueBucket(b).Count();
    }
    EXPECT_EQ(elements, 47);
    EXPECT_EQ(values, 30);
    // Comparing the function pointers proves that each name leads to the function of its own row
    // and not merely to some creator.
    const ZValueType* types = GetValueTypes();
    for (int32_t i = 0; i < kValueTypeCount; ++i) {
        const ZGuiValueCreator* creator = registry.FindValue(N(types[i].name));
        ASSERT_NE(creator, nullptr) << types[i].name;
        EXPECT_EQ(creator->GetFunction(), types[i].create) << types[i].name;
    }
    // The two tables are apart: a value type is no element and back.
    EXPECT_EQ(registry.FindElement(N("volume")), nullptr);
    EXPECT_EQ(registry.FindValue(N("grid")), nullptr);
}

TEST(GuiTypeRegistry, NamesMatchInAnyCaseOfAToZOnly) {
    const ZGuiTypeRegistry& registry = ZGuiTypeRegistry::Get();
    const ZGuiElementCreator* grid = registry.FindElement(N("grid"));
    ASSERT_NE(grid, nullptr);
    // Looking up by name and looking up by the XML element must end at the very same entry,
    // whatever the spelling.
    for (const char* spelling : {"GRID", "Grid", "gRiD"}) {
        EXPECT_EQ(registry.FindElement(N(spelling)), grid) << spelling;
        EXPECT_EQ(registry.Find(*Element(spelling, {})), grid) << spelling;
    }
    // The whole name has to match: blanks are not trimmed, and a beginning of a name or a longer
    // name finds nothing.
    for (const char* other : {"grid ", " grid", "gri", "grids", "", "comment", "value"})
        EXPECT_EQ(registry.FindElement(N(other)), nullptr) << "'" << other << "'";
    EXPECT_NE(registry.FindValue(N("FrequencyLog")), nullptr);
}

TEST(GuiTypeRegistry, ValuesFromTheirElements) {
    const ZGuiTypeRegistry& registry = ZGuiTypeRegistry::Get();
    // Without "type" nothing is made and the reader hears why.
    const ZException missing = testsupport::CatchZException([&] {
        registry.CreateValue(*Element("value", {{"value", "1"}}));
    });
    EXPECT_EQ(missing.GetMessage().ToStdString(), "Could not find required attribute (type).");
    // An unknown or empty type gives null, while a missing one throws, so a caller has to be ready
    // for both.
    EXPECT_EQ(registry.CreateValue(*Element("value", {{"type", "decibels"}})), nullptr);
    EXPECT_EQ(registry.CreateValue(*Element("value", {{"type", ""}})), nullptr);

    // "int" and "int32" are one class.
    auto a = registry.CreateValue(*Element("value", {{"type", "int"}}));
    auto b = registry.CreateValue(*Element("value", {{"type", "INT32"}}));
    ASSERT_TRUE(a && b);
    // typeid compares the exact class, where a dynamic_cast would also accept a class derived from
    // it.
    EXPECT_EQ(typeid(*a), typeid(ZIntegerValue));
    EXPECT_EQ(typeid(*b), typeid(ZIntegerValue));

    // A volume starts at 1 in 0..1; its own attributes come after.
    auto plain = registry.CreateValue(*Element("value", {{"type", "volume"}}));
    auto* volume = dynamic_cast<ZVolumeValue*>(plain.get());
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(volume->min, 0.0);
    EXPECT_EQ(volume->max, 1.0);
    EXPECT_EQ(volume->Get(), 1.0);
    auto set =
        registry.CreateValue(*Element("value", {{"type", "Volume"}, {"value", "0.25"}, {"id", "Gain"}}));
    volume = dynamic_cast<ZVolumeValue*>(set.get());
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(volume->Get(), 0.25);
}

TEST(GuiTypeRegistry, ANameRegisteredTwiceKeepsBothEntries) {
    ZGuiTypeRegistry registry;
    registry.AddElementType(std::make_unique<NullCreator>(N("Grid")));
    // Any valid function would do here; the first row's is simply at hand. A new registry already
    // holds the 47 and 30 standard entries, which makes the counts 48 and 31.
    registry.AddValueType(N("volume"), GetValueTypes()[0].create);
    EXPECT_EQ(registry.GetElementCount(), 48);
    EXPECT_EQ(registry.GetValueCount(), 31);
    const auto& bucket = registry.GetElementBucket(ZGuiTypeRegistry::ElementBucketOf(N("grid")));
    int32_t grids = 0;
    for (int32_t i = 0; i < bucket.Count(); ++i)
        grids += bucket[i]->name.CompareNoCase(N("grid")) == 0;
    EXPECT_EQ(grids, 2);
    ExpectSorted(bucket);
    // Either of the two entries may be the one found, so only the name is checked and not which
    // creator it is.
    const ZGuiElementCreator* found = registry.FindElement(N("grid"));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->name.CompareNoCase(N("grid")), 0);
    EXPECT_NE(registry.FindValue(N("volume")), nullptr);
}

// Short buckets are scanned, long ones bisected: both keep the order, and
// an equal name goes next to its equals.
TEST(GuiTypeRegistry, RegisterKeepsShortAndLongBucketsSorted) {
    // The list mixes upper and lower case, repeats "c" and "a", and has "aa" and "zz" next to
    // their one-letter beginnings.
    const char* names[] = {"m", "c", "x", "a", "q", "c", "Z",  "b", "k",
                           "y", "a", "n", "e", "M", "d", "zz", "aa"};
    ZObjectArray<ZGuiTypeEntry> bucket;
    std::vector<int32_t> places;
    for (const char* name : names) {
        places.push_back(ZGuiTypeRegistry::Register(bucket, std::make_unique<ZGuiTypeEntry>(N(name))));
        ExpectSorted(bucket);
    }
    ASSERT_EQ(bucket.Count(), (int32_t)std::size(names));
    // A place is the index at the time of the insertion, and later names shift it: "m" goes in at
    // 0 and ends at 10.
    EXPECT_EQ(places[0], 0);
    EXPECT_EQ(places[1], 0);     // "c" before "m"
    EXPECT_EQ(places[5], 1);     // the second "c" before the first, after "a"
    EXPECT_EQ(places[6], 6);     // "Z" after the six others
    EXPECT_EQ(places.back(), 2); // "aa" after both "a"
    std::string order;
    for (int32_t i = 0; i < bucket.Count(); ++i)
        order += bucket[i]->name.ToStdString() + " ";
    // "M" stands before "m" although it came later: without case they are equal, and the order
    // between equals depends on where the search stops.
    EXPECT_EQ(order, "a a aa b c c d e k M m n q x y Z zz ");
}

TEST(GuiTypeRegistry, BindingAControlElementGivesItAClassOfItsOwn) {
    struct Bound : ZGenericControl {
        using ZGenericControl::ZGenericControl;
    };
    ZControl root;
    root.flags.root = true;
    ZGenericControl window(&root, N("W"));
    auto layout = Element("w", {});
    // The label sits inside a panel, so the binding has to work below the first level too.
    layout->AddSubItem(N("panel"))->AddSubItem(N("label"));
    auto make = [](ZControl* parent) -> ZControl* { return new Bound(parent, ZString()); };
    // A failed ASSERT leaves the test early. The destructor still removes the binding then, which
    // would otherwise give later tests the local class.
    struct Unbind {
        ~Unbind() { ZGuiTypeRegistry::BindElementCreator(N("label"), nullptr); }
    } unbind;
    ASSERT_TRUE(ZGuiTypeRegistry::BindElementCreator(N("Label"), make));
    // Being a registered element is not enough: "grid" is one and is refused. A value type and an
    // unknown name are refused as well.
    EXPECT_FALSE(ZGuiTypeRegistry::BindElementCreator(N("grid"), make));
    EXPECT_FALSE(ZGuiTypeRegistry::BindElementCreator(N("volume"), make));
    EXPECT_FALSE(ZGuiTypeRegistry::BindElementCreator(N("labels"), make));
    ZControl::CreateChildren(&window, *layout, false);
    ASSERT_EQ(window.Children.size(), 1u);
    ASSERT_EQ(window.Children[0]->Children.size(), 1u);
    ZControl* label = window.Children[0]->Children[0];
    EXPECT_NE(dynamic_cast<Bound*>(label), nullptr);
    // The element's settings still apply to the bound class.
    EXPECT_EQ(label->ControlType, 7);
    EXPECT_EQ(label->LayoutRatio, (ZPoint{0, 0}));

    // Bindings outlive the registry; none restores the generic control.
    GetLibraryState().guiTypeRegistry.reset();
    ZControl::CreateChildren(&window, *layout, false);
    EXPECT_NE(dynamic_cast<Bound*>(window.Children[1]->Children[0]), nullptr);
    // Each CreateChildren call appends another panel to the window, which is why the three results
    // are read at the indexes 0, 1 and 2.
    ASSERT_TRUE(ZGuiTypeRegistry::BindElementCreator(N("label"), nullptr));
    ZControl::CreateChildren(&window, *layout, false);
    EXPECT_EQ(dynamic_cast<Bound*>(window.Children[2]->Children[0]), nullptr);
}

} // namespace registrytest
