// Knobs, rotators, value buttons and vertical sliders: their settings, the
// layout elements that build them, the knob's label and entry area, the
// vertical slider's text area, measuring through the style and help.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gui/controls/ZKnob.h"
#include "gui/controls/ZSwitcher.h"
#include "gui/controls/ZTracker.h"
#include "gui/markup/ZCaptions.h"
#include "gui/markup/ZNameTables.h"
#include "io/ZXMLItem.h"
#include "tests/gui/controls/ValueControlFixture.h"
#include "tests/support/TestText.h"

namespace knobtest {

using controltest::ValueControlTest;
using testsupport::N;

// Small XML layouts or direct constructor calls put controls into the fixture's window, and the
// tests then read the controls' public state back. Layout tests go through Build, which creates
// the children of the parsed root and shows the window. Directly built controls are handed to
// Place when the test needs them inside the layout. The dial test alone sends mouse events;
// elsewhere methods such as IsEntryArea, GetDisplayName and WriteHelp are called straight on the
// control.
class Knobs : public ValueControlTest {
protected:
    // Builds the layout's children in the window and shows it.
    void Build(const std::string& xml) {
        auto layout = testsupport::ParseXml(xml);
        ZControl::CreateChildren(window.get(), *layout, true);
        Show();
    }
    // Answers the last entry of the child list, which is the built control because its callers'
    // layouts hold one element under the root. An empty window gives null, and the callers'
    // dynamic_cast passes that on to their ASSERT.
    ZControl* First() { return window->GetChildren().empty() ? nullptr : window->GetChildren().back(); }
    // GetAttribute takes no name, so it is read straight after HasAttribute has found one; keep
    // the two calls in this order. Without the attribute the result is an empty string, which
    // fails the comparison instead of crashing.
    static std::string HelpName(ZControl* c) {
        ZXMLItem help(N("help"));
        c->WriteHelp(help);
        return help.HasAttribute(ZHashedName("controlname")) ? help.GetAttribute().ToString().ToStdString()
                                                             : std::string();
    }
};

TEST_F(Knobs, ElementsBuildTheirClassesWithTheirSettings) {
    struct Case {
        const char* element;
        int32_t controlType;
        const char* helpName;
        int32_t ratioX, ratioY; // -1: not checked
        int32_t font;
    } cases[] = {
        {"knob", 14, "Knob", 100, 0, 0},
        {"rotator", 13, "Knob", 100, 0, 4},
        {"valuebutton", 19, "Value button", -1, 0, 0},
        {"vtracker", 12, "Vertical slider", 0, -1, 0},
        {"tracker", 11, "Tracker", -1, 0, 0},
        {"switcher", 18, "Switcher", -1, 0, 0},
    };
    // The window is emptied before each row, so First cannot pick up the control of the row
    // before.
    for (const Case& k : cases) {
        ClearWindow();
        Build(std::string("<w><") + k.element + "><value type=\"int\" min=\"0\" max=\"4\" value=\"3\"/></" +
              k.element + "></w>");
        auto* c = dynamic_cast<ZValueControl*>(First());
        ASSERT_NE(c, nullptr) << k.element;
        EXPECT_EQ(c->ControlType, k.controlType) << k.element;
        EXPECT_EQ(HelpName(c), k.helpName) << k.element;
        // Zero is a real expectation here and is compared; only -1 skips the check.
        if (k.ratioX >= 0) {
            EXPECT_EQ(c->LayoutRatio.x, k.ratioX) << k.element;
        }
        if (k.ratioY >= 0) {
            EXPECT_EQ(c->LayoutRatio.y, k.ratioY) << k.element;
        }
        EXPECT_EQ(c->FontIndex, k.font) << k.element;
        ASSERT_NE(c->GetValue(), nullptr) << k.element;
        EXPECT_EQ(c->GetValue()->GetText().ToStdString(), "3") << k.element;
        // Built without a value: a divisor of 1 whatever the value's steps.
        if (auto* p = dynamic_cast<ZParameterControl*>(c)) {
            EXPECT_EQ(p->dragDivisor, 1) << k.element;
        }
    }
}

TEST_F(Knobs, AKnobElementReadsItsLabel) {
    Build("<w><knob label=\"Gain\"><value type=\"double\"/></knob><knob/></w>");
    auto* labelled = dynamic_cast<ZKnob*>(window->GetChildren()[0]);
    auto* plain = dynamic_cast<ZKnob*>(window->GetChildren()[1]);
    ASSERT_NE(labelled, nullptr);
    EXPECT_EQ(ZCaptions::GetText(labelled->GetLabelRef()).ToStdString(), "Gain");
    // The label from the layout gets the same alignment that SetLabel gives its copy in
    // SetLabelKeepsItsOwnCopy.
    EXPECT_EQ(labelled->GetLabelRef()->textAlignment, 25);
    ZString name;
    labelled->GetDisplayName(name);
    EXPECT_EQ(name.ToStdString(), "Gain");
    // The string still holds "Gain" from the first knob, so an empty result shows that
    // GetDisplayName overwrites it even when there is no label.
    plain->GetDisplayName(name);
    EXPECT_TRUE(name.IsEmpty());
    EXPECT_EQ(ZCaptions::GetText(plain->GetCaption()).ToStdString(), "");
}

TEST_F(Knobs, TheDialDragsAndTheTextsOpenEntry) {
    // release() gives up the value's smart pointer, and the true at the end goes with that. A
    // value that the test keeps itself is passed with false.
    auto* knob = Place(new ZKnob(window.get(), N("K"), Continuous().release(), true));
    knob->MinClientSize = ZControl::Pair{120, 40};
    Show();
    // The cases below rest on this height: the dial is as wide as the knob is high, so with 40
    // pixels x = 40 still drags and x = 41 opens the entry.
    ASSERT_EQ(knob->GetEffectiveSize().height, 40);
    struct Case {
        int32_t x;
        bool entry;
    } cases[] = {{0, false}, {30, false}, {40, false}, {41, true}, {119, true}};
    for (const Case& k : cases) {
        EXPECT_EQ(knob->IsEntryArea(ZPoint{k.x, 10}), k.entry) << k.x;
        const ZPoint p = At(knob, k.x, 10);
        Mouse(EventLeftDown, p, kButtonLeft);
        // Checked between press and release, since letting the button go ends a drag.
        EXPECT_EQ(knob->IsDragging(), !k.entry) << k.x;
        Mouse(EventLeftUp, p);
    }
}

TEST_F(Knobs, SetLabelKeepsItsOwnCopy) {
    auto* knob = Place(new ZKnob(window.get(), N("K"), FiveSteps().release(), true));
    ZCaptionPtr mine(N("Cutoff"), 24);
    knob->SetLabel(mine);
    EXPECT_EQ(mine->textAlignment, 24);
    EXPECT_EQ(knob->GetLabelRef()->textAlignment, 25);
    ZCaptionPtr own;
    knob->GetOwnName(own);
    EXPECT_EQ(ZCaptions::GetText(own).ToStdString(), "Cutoff");
    EXPECT_TRUE(knob->ShowsValueText());
    // The addresses are compared, not the texts: the name caption must be the label object itself
    // and not a second copy.
    EXPECT_EQ(&knob->GetNameCaption(), &knob->GetLabelRef());
}

TEST_F(Knobs, AValueButtonTintsItsCaptionOverAValueBar) {
    auto* button = Place(new ZValueButton(window.get(), N("V"), FiveSteps().release(), true));
    EXPECT_TRUE(button->showValueBar);
    EXPECT_EQ(button->captionAlphaMetric, GetStyleMetricIndex(ZString("UnitAlphaValueButton")));
    EXPECT_EQ(button->captionColorMetric, GetStyleMetricIndex(ZString("UnitColorizeValueButton")));
    EXPECT_EQ(button->alpha, 180);
    EXPECT_TRUE(button->flags.showsHotState);
    uint8_t bits = 0;
    EXPECT_EQ(button->GetResizable(&bits), 1);
}

TEST_F(Knobs, AVerticalSliderIsTallAndOpensEntryBelowTheTrack) {
    Build("<w><vtracker><value type=\"double\"/></vtracker></w>");
    auto* slider = dynamic_cast<ZVTracker*>(First());
    ASSERT_NE(slider, nullptr);
    EXPECT_GE(slider->GetEffectiveSize().height, 80);
    uint8_t bits = 0;
    EXPECT_EQ(slider->GetResizable(&bits), 1);
    // The text area is written into the style directly, so the two points do not depend on the
    // style's own numbers: y = 75 lies between 70 and 79, y = 60 is still on the track side.
    style->vtrackerTextRect = ZRect{0, 70, 20, 79};
    EXPECT_TRUE(slider->IsEntryArea(ZPoint{5, 75}));
    EXPECT_FALSE(slider->IsEntryArea(ZPoint{5, 60}));
}

TEST_F(Knobs, HelpNamesEachKind) {
    struct Case {
        ZValueControl* control;
        const char* description;
    };
    // The three controls have no value object, so WriteHelp has to work from the control alone.
    auto* knob = new ZKnob(window.get(), N("K"), nullptr, false);
    auto* button = new ZValueButton(window.get(), N("V"), nullptr, false);
    auto* slider = new ZVTracker(window.get(), N("S"), nullptr, false);
    const Case cases[] = {
        {knob, "Knob simulates physical knobs used to edit various values."},
        {button, "Value button is an alternative to the knobs"},
        {slider, "Vertical slider is used in special cases"},
    };
    for (const Case& k : cases) {
        ZXMLItem help(N("help"));
        k.control->WriteHelp(help);
        ASSERT_TRUE(help.HasAttribute(ZHashedName("control")));
        // rfind with position 0 can match only at the very start, so this is a "begins with" test
        // and the help text may go on after the description.
        EXPECT_EQ(help.GetAttribute().ToString().ToStdString().rfind(k.description, 0), 0u);
        EXPECT_EQ(help.GetSubItemCount(), 7);
    }
}

} // namespace knobtest
