// The value control base over an integer of five steps, a named enumeration
// and a continuous double: the caption and its interval form, the caption's
// alpha and tint from the style, the value bar, stepping, positions, taps,
// the right-button reset or default menu, and saving and loading state.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/markup/ZCaptions.h"
#include "gui/markup/ZNameTables.h"
#include "gui/system/ZGlobalSettings.h"
#include "gui/tree/ZGuiServices.h"
#include "io/ZXMLItem.h"
#include "tests/gui/controls/RecordingMenus.h"
#include "tests/gui/controls/ValueControlFixture.h"
#include "tests/support/TestText.h"
#include "tests/support/ZRecordingDrawer.h"
#include "values/ZUnitValues.h"

namespace valuecontroltest {

using controltest::ValueControlTest;
using testsupport::N;

// Drives a ZValueControl without a user: a test builds a value, Make binds it to a control in the
// fixture's window, and the test calls the control's methods directly. Results are read from the
// caption, the bound value, the counts of changes and loads, the calls recorded by CaseDrawer and
// the lists kept by RecordingMenus. Ownership decides how a test ends: a value handed over with
// release() stays with the control, while one held by a local pointer must be unbound before the
// test body returns, because the control outlives that body.
std::string CaptionText(ZValueControl* control) {
    return ZCaptions::GetText(control->GetCaption()).ToStdString();
}

// Keeps the fills and whether capitals were allowed while text was drawn.
class CaseDrawer : public ZRecordingDrawer {
public:
    CaseDrawer(ZControl* control, ZDrawerStyle* style)
        : ZRecordingDrawer(200, 40, control, style), owner(control) {}
    // Samples the owner's flag at the moment of drawing, since Paint may put it back before the
    // test can look. Text, colour and flag are pushed together, so one index fits all three lists.
    void AlignedTextOut(const ZFont&, ZRect r, const ZString& text, uint8_t, ZColor color,
                        ZBlendMode) override {
        Add("AlignedTextOut", Text(r));
        texts.push_back(text.ToStdString());
        colors.push_back(color);
        upperCaseAllowed.push_back(owner->flags.upperCaseText);
    }
    void FillRectangle(ZRect r, ZColor color, ZBlendMode) override {
        Add("FillRectangle", Text(r));
        fills.push_back(color);
    }
    ZControl* owner;
    std::vector<std::string> texts;
    std::vector<ZColor> colors, fills;
    std::vector<bool> upperCaseAllowed;
};

class ValueControls : public ValueControlTest {
protected:
    void SetUp() override {
        ValueControlTest::SetUp();
        menus.answer = 0;
        ZStandardControls::Set(&menus);
    }
    // Reverses SetUp: the global service goes back to the regular one while menus still exists,
    // otherwise it would keep a pointer to a destroyed member.
    void TearDown() override {
        ZStandardControls::Set(&GetStandardControlsService());
        ValueControlTest::TearDown();
    }
    // The flags say whether the control deletes the value at that end. By default it owns the
    // lower one but not the upper one, so a maxValue stays with the test.
    ZValueControl* Make(ZParameterValue* value, bool owns = true, ZParameterValue* maxValue = nullptr,
                        bool ownsMax = false) {
        auto* c = Place(new ZValueControl(window.get(), N("Value"), value, owns, maxValue, ownsMax));
        counter.Watch(c);
        return c;
    }
    controltest::RecordingMenus menus;
};

// Without a value, stepping, positioning and tapping must return without a change. The reset path
// differs: it raises one change, returns false and opens no menu.
TEST_F(ValueControls, AControlWithoutValueShowsNothingAndChangesNothing) {
    ZValueControl* c = Make(nullptr);
    Show();
    EXPECT_EQ(CaptionText(c), "");
    EXPECT_EQ(c->GetCaption()->textAlignment, 24);
    CaseDrawer drawer(c, style);
    c->Paint(&drawer);
    EXPECT_TRUE(drawer.fills.empty());
    c->StepValue(4, false);
    c->SetValuePosition(1, false);
    c->TapValue(true, false);
    c->TapValue(false, false);
    EXPECT_EQ(counter.changes, 0);
    // The right-button reset still announces itself.
    ZInputEvent release;
    release.code = EventRightUp;
    EXPECT_FALSE(c->ResetOrShowDefaultMenu(&release));
    EXPECT_EQ(counter.changes, 1);
    EXPECT_TRUE(menus.listed.empty());
}

TEST_F(ValueControls, TheCaptionShowsTheValueCentredOnOneLine) {
    ZValueControl* c = Make(Waves(3).release());
    EXPECT_EQ(CaptionText(c), "Triangle");
    EXPECT_EQ(c->GetCaption()->textAlignment, 25);
    // SetItem acts on the value alone; Actualise brings the control's caption up to date with it.
    c->GetValue()->SetItem(1);
    c->Actualise();
    EXPECT_EQ(CaptionText(c), "Saw");
}

// The ends are moved directly to 0.7 and 0.3, so the interval stays crossed until RefreshCaption
// looks at it. That exchanges the positions, not the bound objects: low ends at 0.3 and high at
// 0.7. The second refresh finds them in order and raises nothing.
TEST_F(ValueControls, CrossedIntervalEndsSwapOnceWithOneChange) {
    auto low = Continuous(0.3), high = Continuous(0.7);
    ZValueControl* c = Make(low.get(), false, high.get());
    low->SetPosition(0.7);
    high->SetPosition(0.3);
    c->RefreshCaption();
    EXPECT_EQ(counter.changes, 1);
    EXPECT_DOUBLE_EQ(low->GetPosition(), 0.3);
    EXPECT_DOUBLE_EQ(high->GetPosition(), 0.7);
    EXPECT_EQ(CaptionText(c), low->GetText().ToStdString() + " .. " + high->GetText().ToStdString());
    c->RefreshCaption();
    EXPECT_EQ(counter.changes, 1);
    // Both values die when this test returns, before the fixture releases the control, so both
    // ends are unbound here.
    c->SetMaxValueObject(nullptr, false);
    c->SetValueObject(nullptr, false);
}

TEST_F(ValueControls, CaptionAlphaAndTintFollowTheStyleMetrics) {
    const int32_t alphaMetric = GetStyleMetricIndex(ZString("UnitAlphaValueButton"));
    const int32_t tintMetric = GetStyleMetricIndex(ZString("UnitColorizeValueButton"));
    struct Case {
        // The index columns only tell whether a metric is used: -1 leaves the control without one,
        // and 0 is replaced by the index looked up above.
        int32_t alphaIndex, alpha, tintIndex, tint;
        uint8_t textAlpha;
        int32_t colorIndex;
    } cases[] = {
        {-1, 0, -1, 0, 255, 0},   // no metrics: opaque, the caption's own colour
        {0, 90, -1, 0, 90, 0},    // alpha from the metric
        {0, 400, -1, 0, 255, 0},  // limited to 255
        {-1, 0, 0, 0, 255, -1},   // tint 0: the shape colour, explicit
        {-1, 0, 0, 255, 255, -1}, // full tint
        {-1, 0, 0, 128, 255, -1}, // a blend
    };
    for (const Case& k : cases) {
        ClearWindow();
        style->metrics[alphaMetric] = k.alpha;
        style->metrics[tintMetric] = k.tint;
        ZValueControl* c = Make(FiveSteps().release());
        c->captionAlphaMetric = k.alphaIndex < 0 ? -1 : alphaMetric;
        c->captionColorMetric = k.tintIndex < 0 ? -1 : tintMetric;
        Show();
        c->RefreshCaption();
        const ZCaptionFields& f = ZCaptions::Fields(c->GetCaption().Get());
        EXPECT_EQ(f.textAlpha, k.textAlpha) << k.alpha;
        EXPECT_EQ(f.imageAlpha, k.textAlpha) << k.alpha;
        EXPECT_EQ(f.textColorIndex, k.colorIndex) << k.tint;
        // Index -1 marks an explicit colour; with index 0 there is no mixed colour to check.
        if (k.colorIndex != -1) continue;
        const ZColor shape = c->GetStyleColor(1), bar = style->GetValueColor(c, false);
        // Scales the tint by the bar colour's own alpha: for an opaque bar (255), a tint of 128
        // gives 256 * 128 >> 8 = 128.
        const int32_t a = ((bar.A() + 1) * k.tint) >> 8;
        for (int32_t i = 0; i < 3; ++i) {
            const int32_t s = shape.Channel(i), b = bar.Channel(i);
            // The ends need their own branches because the weights add up to 255 while the shift
            // divides by 256: at a = 0 a channel of 200 would become 200 * 255 >> 8 = 199.
            const int32_t expected = a == 0 ? s : a >= 255 ? b : (s * (255 - a) + b * a) >> 8;
            EXPECT_EQ(f.explicitColor.Channel(i), expected) << k.tint << " channel " << i;
        }
        EXPECT_EQ(f.explicitColor.A(), shape.A());
    }
}

// The fill spans origin and position in either direction, scaled to a client width of 100:
// position 0.25 with origin 1 fills from x 25 to 100.
TEST_F(ValueControls, TheValueBarRunsFromTheOriginToTheShownPosition) {
    struct Case {
        double at, origin;
        bool bar;
        std::string fill;
    } cases[] = {
        {0.5, 0.0, true, "FillRectangle 0,0,50,19"},
        {0.0, 0.0, true, "FillRectangle 0,0,0,19"}, // origin at the position: one pixel wide
        {0.25, 1.0, true, "FillRectangle 25,0,100,19"},
        {0.5, 0.0, false, ""},
    };
    for (const Case& k : cases) {
        ClearWindow();
        auto v = Continuous(k.at);
        v->origin = k.origin;
        ZValueControl* c = Make(v.release());
        c->showValueBar = k.bar;
        c->flags.sizeFollowsMinimum = false;
        Show();
        c->ClientRect = ZRect{0, 0, 100, 19};
        CaseDrawer drawer(c, style);
        c->Paint(&drawer);
        // Even with the bar hidden something other than a fill is recorded, so this holds for all
        // cases. A shown bar must be the first call, which puts it beneath whatever is drawn
        // later.
        ASSERT_FALSE(drawer.calls.empty());
        if (k.bar)
            EXPECT_EQ(drawer.calls[0], k.fill) << k.at;
        else
            EXPECT_TRUE(drawer.fills.empty());
    }
}

// Paint has to draw with the flag off and set it again afterwards. The final flag alone would not
// show this, hence the sample taken with each text.
TEST_F(ValueControls, ValueTextIsNeverUpperCased) {
    ZValueControl* c = Make(Waves(1).release());
    c->flags.upperCaseText = true;
    Show();
    CaseDrawer drawer(c, style);
    c->Paint(&drawer);
    ASSERT_FALSE(drawer.texts.empty());
    EXPECT_EQ(drawer.texts[0], "Saw");
    for (bool allowed : drawer.upperCaseAllowed)
        EXPECT_FALSE(allowed);
    EXPECT_TRUE(c->flags.upperCaseText);
}

TEST_F(ValueControls, StepValueAnnouncesEveryNonZeroStep) {
    ZValueControl* c = Make(FiveSteps(4).release());
    c->StepValue(0, false);
    EXPECT_EQ(counter.changes, 0);
    // At the top: nothing moves, the change still runs.
    c->StepValue(4, false);
    EXPECT_EQ(counter.changes, 1);
    EXPECT_EQ(CaptionText(c), "4");
    // The argument is not a number of items: -4 lowers this integer by one, from 4 to 3.
    c->StepValue(-4, false);
    EXPECT_EQ(counter.changes, 2);
    EXPECT_EQ(CaptionText(c), "3");
    // Nothing bound on the upper end: no change.
    c->StepValue(4, true);
    EXPECT_EQ(counter.changes, 2);
}

// Positions run from 0 to 1. A NaN compares false with both limits, so plain comparisons could let
// it through; it has to end at 0. Clamped calls raise a change too, which makes four.
TEST_F(ValueControls, SetValuePositionClampsToTheRange) {
    struct Case {
        double position, expected;
    } cases[] = {{0.25, 0.25}, {-3, 0}, {7, 1}, {std::nan(""), 0}};
    auto v = Continuous(0.5);
    ZValueControl* c = Make(v.get(), false);
    for (const Case& k : cases) {
        c->SetValuePosition(k.position, false);
        EXPECT_DOUBLE_EQ(v->GetPosition(), k.expected) << k.position;
    }
    EXPECT_EQ(counter.changes, 4);
    c->SetValueObject(nullptr, false);
}

// The test advances the clock by hand in milliseconds, while the value holds seconds: 750 gives
// 0.75.
TEST_F(ValueControls, ATapAppliesTheTimeBetweenPressAndReleaseOnce) {
    auto time = std::make_unique<ZTimeValue>(ZValueRef<double>(0.1), 0.0, 10.0);
    ZValueControl* c = Make(time.get(), false);
    // A release without a press does nothing.
    c->TapValue(false, false);
    EXPECT_EQ(counter.changes, 0);
    c->TapValue(true, false);
    headless->AdvanceTime(750);
    c->TapValue(false, false);
    EXPECT_NEAR(time->Get(), 0.75, 1e-9);
    EXPECT_EQ(counter.changes, 1);
    headless->AdvanceTime(500);
    // The first release used up the press, so this one, 500 ms later, must not write 1.25.
    c->TapValue(false, false);
    EXPECT_NEAR(time->Get(), 0.75, 1e-9);
    EXPECT_EQ(counter.changes, 1);
    // A value that takes no durations stays.
    auto steps = FiveSteps(1);
    c->SetValueObject(steps.get(), false);
    c->TapValue(true, false);
    headless->AdvanceTime(300);
    c->TapValue(false, false);
    EXPECT_EQ(steps->Get(), 1);
    c->SetValueObject(nullptr, false);
}

// A reset happens when exactly one of two things holds: the setting is on, or Ctrl is the only
// modifier. With the setting on, Ctrl alone therefore opens the menu.
TEST_F(ValueControls, RightReleaseOpensTheMenuOrResetsByCtrlAndTheSetting) {
    struct Case {
        bool rightClickDefault;
        uint8_t modifiers;
        bool menu;
    } cases[] = {
        {false, 0, true},
        {false, kModifierCtrl, false},
        {false, kModifierCtrl | kModifierShift, true}, // not Ctrl alone: the menu
        {false, kModifierAlt, true},
        {true, 0, false},
        {true, kModifierCtrl, true},
        {true, kModifierCtrl | kModifierAlt, false},
    };
    for (const Case& k : cases) {
        ClearWindow();
        GlobalSettings().rightClickDefault = k.rightClickDefault;
        menus.listed.clear();
        ZValueControl* c = Make(FiveSteps(2).release());
        // Moves the value away from its default of 2, so the caption tells which path was taken.
        c->GetValue()->SetItem(4);
        c->Actualise();
        counter.changes = 0;
        ZInputEvent release;
        release.code = EventRightUp;
        release.buttons = k.modifiers;
        const bool result = c->ResetOrShowDefaultMenu(&release);
        EXPECT_EQ(menus.listed.size(), k.menu ? 1u : 0u) << (int)k.modifiers << " " << k.rightClickDefault;
        // The menu answers nothing: the value stays; a reset brings the default back.
        EXPECT_EQ(CaptionText(c), k.menu ? "4" : "2");
        // True comes back even when the menu gets answer 0, for which ShowDefaultMenu itself
        // returns false.
        EXPECT_EQ(result, true);
        EXPECT_EQ(counter.changes, k.menu ? 0 : 1);
    }
}

TEST_F(ValueControls, TheDefaultMenuOffersHelpOnlyWithAHelpText) {
    // Static so that the lambda can reach the list without a capture; cleared because it outlives
    // a single run of the test.
    static std::vector<ZControl*> helped;
    helped.clear();
    SetControlHelpHook([](ZControl* control) { helped.push_back(control); });
    ZValueControl* c = Make(FiveSteps(2).release());
    c->GetValue()->SetItem(0);
    EXPECT_FALSE(c->ShowDefaultMenu());
    ASSERT_EQ(menus.listed.size(), 1u);
    ASSERT_EQ(menus.listed[0].size(), 1u);
    EXPECT_EQ(menus.listed[0][0].caption.ToStdString(), "Default value");
    EXPECT_EQ(menus.listed[0][0].description.ToStdString(), "Resets the parameter to its default value.");
    EXPECT_EQ(menus.listed[0][0].result, 1);

    c->SetHelp(N("Gain of the voice."));
    // Answers match the entries' result codes: 2 leads to the help hook, 1 to the reset.
    menus.answer = 2;
    EXPECT_TRUE(c->ShowDefaultMenu());
    ASSERT_EQ(menus.listed[1].size(), 2u);
    EXPECT_EQ(menus.listed[1][1].caption.ToStdString(), "Help");
    EXPECT_EQ(menus.listed[1][1].result, 2);
    ASSERT_EQ(helped.size(), 1u);
    EXPECT_EQ(helped[0], c);

    menus.answer = 1;
    EXPECT_TRUE(c->ShowDefaultMenu());
    EXPECT_EQ(CaptionText(c), "2");
    SetControlHelpHook(nullptr);
}

// At the default of 2 no element is written. For the round trip the value is first moved to 0, so
// the 4 can only come from the saved element, and it counts as a load, not a change.
TEST_F(ValueControls, StateRoundTripsWriteOnlyWhatDiffersFromTheDefault) {
    ZValueControl* c = Make(FiveSteps(2).release());
    ZXMLItem atDefault(N("c"));
    EXPECT_TRUE(c->SaveState(atDefault));
    EXPECT_EQ(atDefault.FindSubItem(N("Value")), nullptr);

    c->GetValue()->SetItem(4);
    ZXMLItem moved(N("c"));
    c->SaveState(moved);
    ASSERT_NE(moved.FindSubItem(N("Value")), nullptr);
    c->GetValue()->SetItem(0);
    c->LoadState(moved);
    EXPECT_EQ(CaptionText(c), "4");
    EXPECT_EQ(counter.loads, 1);
    EXPECT_EQ(counter.changes, 0);
}

// One control goes through all cases, so a load must also replace what the previous one left: the
// empty element brings back 2 after 4 was shown.
TEST_F(ValueControls, LoadingReadsSelectedTheElementItselfOrTheSubElement) {
    ZValueControl* c = Make(FiveSteps(2).release());
    struct Case {
        const char* xml;
        const char* shown;
    } cases[] = {
        {"<c selected=\"3\"><Value value=\"1\"/></c>", "3"}, // "selected" wins
        {"<c value=\"1\"/>", "1"},                           // no "Value": the element itself
        {"<c><Value value=\"4\"/></c>", "4"},
        {"<c/>", "2"}, // nothing stored: the default
    };
    for (const Case& k : cases) {
        auto element = testsupport::ParseXml(k.xml);
        c->LoadState(*element);
        EXPECT_EQ(CaptionText(c), k.shown) << k.xml;
    }
}

// 0.6 differs from the default 0.9, so MaxValue is written. Moving to 0.95 before loading shows
// that the load restores 0.6; an element without MaxValue then gives 0.9 instead of keeping it.
TEST_F(ValueControls, TheUpperEndLoadsFromMaxValueOrReturnsToItsDefault) {
    auto low = Continuous(0.1), high = Continuous(0.9);
    ZValueControl* c = Make(low.get(), false, high.get());
    high->SetPosition(0.6);
    ZXMLItem saved(N("c"));
    c->SaveState(saved);
    ASSERT_NE(saved.FindSubItem(N("MaxValue")), nullptr);
    high->SetPosition(0.95);
    c->LoadState(saved);
    EXPECT_DOUBLE_EQ(high->GetPosition(), 0.6);
    ZXMLItem empty(N("c"));
    c->LoadState(empty);
    EXPECT_DOUBLE_EQ(high->GetPosition(), 0.9);
    c->SetMaxValueObject(nullptr, false);
    c->SetValueObject(nullptr, false);
}

// The reset to the default is reported as a load, so a listener for changes does not take it for
// an edit.
TEST_F(ValueControls, MissingStateResetsWithoutAChange) {
    ZValueControl* c = Make(FiveSteps(2).release());
    c->GetValue()->SetItem(0);
    c->OnStateMissing();
    EXPECT_EQ(CaptionText(c), "2");
    EXPECT_EQ(counter.loads, 1);
    EXPECT_EQ(counter.changes, 0);
}

// The value element replaces the integer the control was made with. Unknown and absent types
// differ: nosuchtype merely leaves the upper end empty, while an element without a type attribute
// throws.
TEST_F(ValueControls, LayoutSubElementsBindOwnedValues) {
    auto element = testsupport::ParseXml("<c text=\"x\"><value type=\"int\" min=\"0\" max=\"9\" "
                                         "value=\"7\"/><maxvalue type=\"nosuchtype\"/></c>");
    ZValueControl* c = Make(FiveSteps(0).release());
    c->ReadProperties(*element);
    ASSERT_NE(c->GetValue(), nullptr);
    EXPECT_EQ(CaptionText(c), "7");
    // An unknown type leaves that end unbound.
    EXPECT_EQ(c->GetMaxValue(), nullptr);
    auto missingType = testsupport::ParseXml("<c><value min=\"0\"/></c>");
    EXPECT_THROW(c->ReadProperties(*missingType), ZException);
}

TEST_F(ValueControls, TheDisplayNameIsTheLabelsTextOrTheOwnName) {
    auto* c = new ZValueControl(window.get(), N("Gain"), FiveSteps().release(), true);
    ZString name;
    c->GetDisplayName(name);
    // No label exists yet, so the result is empty although the control was built with the name
    // Gain.
    EXPECT_TRUE(name.IsEmpty());
    AddLabeledControl(window.get(), ZCaptionPtr(N("Gain")), c);
    c->GetDisplayName(name);
    EXPECT_EQ(name.ToStdString(), "Gain");
}

// Both objects count into the same deaths. The owned one dies when the borrowed one is bound;
// unbinding the borrowed one leaves it alive until borrowed.reset() brings the count to 2.
TEST_F(ValueControls, ReplacingAnOwnedValueDeletesItOnce) {
    struct Tracked : ZIntegerValue {
        Tracked(int32_t* deaths) : ZIntegerValue(ZValueRef<int32_t>(1), 0, 4), deaths(deaths) {}
        ~Tracked() override { ++*deaths; }
        int32_t* deaths;
    };
    int32_t deaths = 0;
    ZValueControl* c = Make(new Tracked(&deaths), true);
    auto borrowed = std::make_unique<Tracked>(&deaths);
    c->SetValueObject(borrowed.get(), false);
    EXPECT_EQ(deaths, 1);
    c->SetValueObject(nullptr, false);
    EXPECT_EQ(deaths, 1);
    borrowed.reset();
    EXPECT_EQ(deaths, 2);
}

} // namespace valuecontroltest
