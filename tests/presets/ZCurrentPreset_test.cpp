/*
 * Checks how a reference to the current preset is read from and written to an element's
 * attributes, and how a control saves itself into a preset element. The first two tests pass a
 * ZCurrentPreset through SerializePresetReference in both directions. The last one drives
 * SavePreset on a control whose SaveState counts its calls, with and without a name prompt. That
 * prompt is set through a free function, so it has to be unset again after use.
 */
#include <gtest/gtest.h>

#include <string>

#include "envelope/ZXMLSerializeContext.h"
#include "gui/tree/ZControl.h"
#include "io/ZXMLItem.h"
#include "presets/ZCurrentPreset.h"

namespace {

const ZHashedName kId("CurrentPresetID"), kName("CurrentPresetName");

} // namespace

TEST(CurrentPreset, ReadingTakesTheNameFromTheAttributeOrTheID) {
    struct Case {
        const char* id;   // null: no "CurrentPresetID"
        const char* name; // null: no "CurrentPresetName"
        const char* wantId;
        const char* wantName;
    };
    // Without a name attribute the name is the part of the ID after its last '~': "Lib~Pads~Soft"
    // gives "Soft", and "Pads~" gives an empty name. A name attribute wins over that, even when
    // there is no ID.
    const Case cases[] = {
        {"Lib~Pads~Soft", nullptr, "Lib~Pads~Soft", "Soft"},
        {"Pads~Soft", nullptr, "Pads~Soft", "Soft"},
        {"Soft", nullptr, "Soft", "Soft"},
        {"Pads~", nullptr, "Pads~", ""},
        {"Lib~Pads~Soft", "Shown", "Lib~Pads~Soft", "Shown"},
        {nullptr, nullptr, "", ""},
        {nullptr, "Orphan", "", "Orphan"},
    };
    for (const Case& c : cases) {
        ZXMLItem item(ZString("Settings"));
        if (c.id) item.SetAttribute(kId, ZVariant(ZString::FromNarrow(c.id)));
        if (c.name) item.SetAttribute(kName, ZVariant(ZString::FromNarrow(c.name)));
        // Both fields start filled, so the case without attributes proves that reading clears them
        // instead of leaving the old values.
        ZCurrentPreset reference{ZString("old name"), ZString("old id")};
        ZXMLSerializeContext reading{0, &item};
        SerializePresetReference(reading, reference);
        EXPECT_EQ(reference.id.ToStdString(), c.wantId) << (c.id ? c.id : "(none)");
        EXPECT_EQ(reference.name.ToStdString(), c.wantName) << (c.id ? c.id : "(none)");
    }
}

TEST(CurrentPreset, WritingWritesOnlyANonEmptyID) {
    ZXMLItem item(ZString("Settings"));
    ZXMLSerializeContext writing{ZXMLSerializeContext::kWriting, &item};
    ZCurrentPreset none{ZString("Name"), ZString()};
    SerializePresetReference(writing, none);
    EXPECT_EQ(item.FindAttribute(kId), nullptr);
    EXPECT_EQ(item.FindAttribute(kName), nullptr);
    // The name is never written, not even with an ID; "A~B" alone is enough for a later read to
    // derive "B".
    ZCurrentPreset some{ZString("Name"), ZString("A~B")};
    SerializePresetReference(writing, some);
    EXPECT_EQ(item.GetAttributeText(kId).ToStdString(), "A~B");
    EXPECT_EQ(item.FindAttribute(kName), nullptr);
}

namespace {

// The number written into the state shows which SaveState call produced it.
class CountingControl : public ZControl {
public:
    bool SaveState(ZXMLItem& element) override {
        element.SetAttribute(ZHashedName("saves"), ZVariant(ZString::FromSignedInteger(++saves)));
        return true;
    }
    int saves = 0;
};

bool Cancel(ZControl*, const ZString&, ZString&, const ZString&, ZString&) {
    return false;
}

} // namespace

TEST(CurrentPreset, AControlNamesItsPresetThenWritesOneStateElement) {
    CountingControl control;
    ZXMLItem preset(ZString("preset"));
    // The number counts from zero, so 2 becomes "Preset 3".
    EXPECT_TRUE(control.SavePreset(preset, 2, nullptr, false, ZString()));
    EXPECT_EQ(preset.GetAttributeText(ZHashedName("name")).ToStdString(), "Preset 3");
    // A silent save keeps the name already there and ignores both the number and the proposal. The
    // state element is replaced, not added to: one sub-item remains and it carries the second
    // count.
    EXPECT_TRUE(control.SavePreset(preset, 0, nullptr, true, ZString("ignored")));
    EXPECT_EQ(preset.GetAttributeText(ZHashedName("name")).ToStdString(), "Preset 3");
    ASSERT_EQ(preset.GetSubItemCount(), 1);
    EXPECT_EQ(preset.FindSubItem(ZString("state"))->GetAttributeText(ZHashedName("saves")).ToStdString(),
              "2");

    // A cancelled naming ends the save before SaveState runs, so the counter stays at 2 and the
    // element gets no state and no name.
    SetPresetNamePrompt(Cancel);
    ZXMLItem cancelled(ZString("preset"));
    EXPECT_FALSE(control.SavePreset(cancelled, 0, nullptr, false, ZString()));
    SetPresetNamePrompt(nullptr);
    EXPECT_EQ(cancelled.GetSubItemCount(), 0);
    EXPECT_EQ(control.saves, 2);
    ZString caption;
    EXPECT_FALSE(control.ReadPresetName(cancelled, caption, nullptr));
}
