// Pictures of the value controls in the program's own style, kept as golden
// images: a labelled knob, a rotator, a value button over its value bar, a
// vertical slider, an interval tracker, a switcher with its arrows and an
// item list with the selection gradient and the hot tint.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "gui/controls/ZItemListControl.h"
#include "gui/controls/ZKnob.h"
#include "gui/controls/ZSwitcher.h"
#include "gui/controls/ZTracker.h"
#include "tests/gui/controls/DefaultStyleFixture.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/TestText.h"
#include "values/ZDoubleValue.h"
#include "values/ZEnumValue.h"
#include "values/ZIntegerValue.h"

namespace valuegolden {

using testsupport::N;

// Paints one control after another into the same window and compares the pictures with stored
// ones. A table row gives a name, a size and a function that builds the control; the loop empties
// the window, adds a new layout, runs that function and passes the picture to ExpectGolden. The
// values are handed over to the controls, so nothing has to be unbound afterwards.
const char* const kShapes[] = {"Sine", "Saw", "Square", "Pulse", "Noise"};

ZParameterValue* Shapes(int32_t at) {
    // The 5 has to match the number of names in kShapes; at is an index into them, so 2 is Square.
    return new ZEnumValue(ZValueRef<int32_t>(at), 5, kShapes);
}
ZParameterValue* Level(double at) {
    return new ZDoubleValue(ZValueRef<double>(at), 0.0, 1.0);
}
ZParameterValue* Percent(int32_t at) {
    return new ZIntegerValue(ZValueRef<int32_t>(at), 0, 100);
}

// Puts the control into its window's layout.
template <class C> C* Add(C* control) {
    // Inserts into the newest layout, so the window must already have one; the loop adds it before
    // calling build.
    control->GetParent()->Layouts.back()->InsertControl(control);
    return control;
}

using ValueControlsGolden = controltest::DefaultStyleTest;

TEST_F(ValueControlsGolden, EachControlInTheDefaultStyle) {
    struct Case {
        const char* name;
        ZPoint size;
        std::function<void(ZControl*)> build;
    };
    const Case cases[] = {
        {"knob",
         {170, 52},
         [](ZControl* w) {
             auto* knob = Add(new ZKnob(w, N("Gain"), Level(0.7), true));
             knob->SetLabel(ZCaptionPtr(N("Gain")));
         }},
        {"rotator",
         {170, 52},
         [](ZControl* w) {
             auto* rotator = Add(new ZKnob(w, N("Tune"), Level(0.35), true));
             rotator->ControlType = 13;
             rotator->FontIndex = 4;
             rotator->SetLabel(ZCaptionPtr(N("Tune")));
         }},
        {"valuebutton",
         {120, 26},
         [](ZControl* w) {
             Add(new ZValueButton(w, N("Steps"), new ZIntegerValue(ZValueRef<int32_t>(3), 0, 4), true));
         }},
        {"vtracker", {56, 130}, [](ZControl* w) { Add(new ZVTracker(w, N("Depth"), Percent(60), true)); }},
        {"tracker-interval",
         {260, 30},
         [](ZControl* w) { Add(new ZTracker(w, N("Range"), Percent(25), true, Percent(75), true)); }},
        {"switcher",
         {150, 26},
         [](ZControl* w) { Add(new ZSwitcher(w, N("Shape"), Shapes(2), true, true)); }},
        {"itemlist",
         {300, 30},
         [](ZControl* w) {
             auto* list = Add(new ZItemListControl(w, N("Shapes"), Shapes(1), true, true));
             // Marks Pulse as hot by hand, since no mouse moves here. Saw stays selected, so one
             // picture holds both looks.
             list->hotItem = 3;
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Removes the previous case's controls and layouts, so that a picture shows its own
        // control alone.
        window->DeleteChildren(0);
        window->ClearLayouts();
        ZLayout::Make<ZLinearLayout>(window.get(), ZLinearLayout::kVertical);
        k.build(window.get());
        ZBitmap picture = Picture(k.size);
        // The case name becomes part of the image name, as in valuecontrol-knob, so renaming a
        // case means renaming its stored picture.
        testsupport::ExpectGolden(picture, "gui", std::string("valuecontrol-") + k.name);
    }
}

} // namespace valuegolden
