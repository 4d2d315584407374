/*
 * Checks the behaviour that values share whatever their unit: where the number lives, how it is
 * saved and loaded, how a value gets its name, who deletes an attachment, and how items map to
 * positions. A reference either holds its own number or points at a caller's variable, and the
 * default is fixed at construction in both cases. Saving and loading go through one Exchange call,
 * where the kSave flag writes and 0 reads.
 */
#include <gtest/gtest.h>

#include "io/ZXMLItem.h"
#include "tests/values/ValueTestUtil.h"
#include "values/ZDoubleValue.h"
#include "values/ZIntegerValue.h"

namespace {

using valuetest::Element;
using valuetest::Utf8;

TEST(ZValueRef, HoldsItsOwnNumberOrSharesAVariable) {
    ZDoubleValue held(ZValueRef<double>(0.25));
    EXPECT_TRUE(held.ref.HoldsOwn());
    EXPECT_TRUE(held.ref.valid);
    EXPECT_EQ(held.Get(), 0.25);

    // A holding reference that is not valid brings no number.
    ZValueRef<double> empty;
    empty.value = 0.75;
    ZDoubleValue fresh(empty);
    EXPECT_EQ(fresh.Get(), 0.0);

    double variable = 0.5;
    ZDoubleValue shared(ZValueRef<double>::Share(&variable));
    EXPECT_FALSE(shared.ref.HoldsOwn());
    EXPECT_TRUE(shared.SetPosition(0.125));
    EXPECT_EQ(variable, 0.125);
    variable = 0.875;
    EXPECT_EQ(shared.Get(), 0.875);
    EXPECT_DOUBLE_EQ(shared.GetPosition(), 0.875);
    // The default is what the variable held at construction.
    EXPECT_EQ(shared.defaultValue, 0.5);
}

TEST(ZValue, SavesOnlyWhatDiffersFromTheDefault) {
    ZIntegerValue value(ZValueRef<int32_t>(3), 0, 10);
    value.name = "Gain";
    ZXMLItem item(ZString("state"));
    value.Exchange({ZValueExchange::kSave, &item});
    EXPECT_EQ(item.GetAttributeCount(), 0);

    // 7 differs from the default 3, so this time the attribute is written.
    value.SetFromText(ZString("7"));
    value.Exchange({ZValueExchange::kSave, &item});
    ASSERT_EQ(item.GetAttributeCount(), 1);
    EXPECT_EQ(Utf8(item.GetAttributeText(ZHashedName("gain"))), "7");

    // Loading reads the attribute by name in any case of A-Z.
    ZIntegerValue other(ZValueRef<int32_t>(3), 0, 10);
    other.name = "GAIN";
    other.Exchange({0, &item});
    EXPECT_EQ(other.Get(), 7);

    // An item without the attribute resets to the default.
    ZXMLItem bare(ZString("state"));
    other.Exchange({0, &bare});
    EXPECT_EQ(other.Get(), 3);

    // A stored number outside the range is clamped after loading.
    item.SetAttribute(ZHashedName("Gain"), ZVariant(ZString("99")));
    other.Exchange({0, &item});
    EXPECT_EQ(other.Get(), 10);
}

// Without an id the name falls back to "value", so an unnamed value still has a name to be stored
// under.
TEST(ZValue, TakesItsNameFromTheLayoutId) {
    ZDoubleValue named(ZValueRef<double>(0.0));
    named.LoadXML(*Element("<value type=\"double\" id=\"Cutoff\"/>"));
    EXPECT_EQ(Utf8(ZString(named.name)), "Cutoff");

    ZDoubleValue unnamed(ZValueRef<double>(0.0));
    unnamed.LoadXML(*Element("<value type=\"double\" max=\"2\"/>"));
    EXPECT_EQ(Utf8(ZString(unnamed.name)), "value");
}

// Adds one to the caller's counter when it is destroyed. The counter must outlive the probe, which
// is why the test declares it first.
class Probe : public ZValueAttachment {
public:
    explicit Probe(int* deaths) : deaths_(deaths) {}
    ~Probe() override { ++*deaths_; }

private:
    int* deaths_;
};

TEST(ZValue, DeletesOnlyTheAttachmentItOwns) {
    int deaths = 0;
    Probe borrowed(&deaths);
    {
        ZDoubleValue value(ZValueRef<double>(0.0));
        // The second argument hands over ownership: with true the value deletes the probe, with
        // false the caller keeps it.
        value.Attach(new Probe(&deaths), true);
        EXPECT_EQ(value.attachmentKind, ZValue::kAttachmentObject);
        // Replacing an owned object releases it.
        value.Attach(&borrowed, false);
        EXPECT_EQ(deaths, 1);
    }
    // The value is gone by now, yet the count is still 1. Deleting the borrowed probe would have
    // destroyed an object on the stack.
    EXPECT_EQ(deaths, 1);
}

// A range from 5 to 5 has no width to divide by, so its one item sits at position 0.
TEST(ZParameterValue, ItemsOfASingleValueUsePositionZero) {
    ZIntegerValue single(ZValueRef<int32_t>(5), 5, 5);
    EXPECT_EQ(single.GetItemCount(), 1);
    EXPECT_EQ(single.GetPosition(), 0.0);
    EXPECT_EQ(Utf8(single.GetItemCaption(0)->text), "5");
    // Choosing the item already held changes nothing and returns false.
    EXPECT_FALSE(single.SetItem(0));
    EXPECT_EQ(single.Get(), 5);

    ZIntegerValue range(ZValueRef<int32_t>(0), 0, 4);
    EXPECT_TRUE(range.SetItem(3));
    EXPECT_EQ(range.Get(), 3);
    const ZCaptionPtr caption = range.GetCaption();
    EXPECT_EQ(Utf8(caption->text), "3");
    EXPECT_EQ(caption->textAlignment, 24);
    EXPECT_EQ(range.NormalizedToCaption(0.5)->textAlignment, 24);
}

} // namespace
