// The vector editor: the binding rule with normalising, the mouse, the
// "value" attribute, state, help and what it paints.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "editors/ZValueBinding.h"
#include "editors/ZVectorEditor.h"
#include "io/ZXMLItem.h"
#include "tests/editors/EditorFixture.h"

namespace vectoreditortest {

using editortest::ChangeCounter;
using editortest::N;
using testsupport::FindControl;

// The argument is copied once, so an expression with side effects is evaluated a single time. The
// loop makes the macro one statement, usable after an if without braces. The tolerance of 1e-12
// allows for the rounding of the square root and division in normalising.
#define EXPECT_VECTOR(v, ex, ey)                                                                             \
    do {                                                                                                     \
        const ZPointD got = (v);                                                                             \
        EXPECT_NEAR(got.x, (ex), 1e-12);                                                                     \
        EXPECT_NEAR(got.y, (ey), 1e-12);                                                                     \
    } while (0)

class VectorEditor : public editortest::EditorTest {
protected:
    ZVectorEditor* Make(const ZValueRef<ZPointD>& vector) {
        auto* editor = Add(new ZVectorEditor(window.get(), N("Vector"), vector));
        // Connected after construction, so normalising the starting vector cannot be counted.
        editor->OnChange().Connect(&changes, &ChangeCounter::On);
        return editor;
    }
    ChangeCounter changes;
};

TEST_F(VectorEditor, PointsRightUntilAValueArrives) {
    // The reference given here holds no value, so the editor uses a point of its own, which starts
    // as (1, 0).
    ZVectorEditor* editor = Make(ZValueRef<ZPointD>());
    EXPECT_VECTOR(editor->GetValue(), 1, 0);
    EXPECT_TRUE(editor->vector.HoldsOwn());
    EXPECT_EQ(editor->ControlType, 5);
    EXPECT_TRUE(editor->HasClassHelp());
    for (double scale : {1.0, 2.0}) {
        // The same editor is measured at both scales, so its size must follow the style at each
        // call: 64 by 64, then 128 by 128.
        style->scale = scale;
        int32_t w = 0, h = 0;
        editor->MeasureContent(w, h);
        EXPECT_EQ(w, (int32_t)(64 * scale));
        EXPECT_EQ(h, (int32_t)(64 * scale));
    }
}

TEST_F(VectorEditor, SetValueNormalisesWhatItRefersTo) {
    ZVectorEditor* editor = Make(ZValueRef<ZPointD>(ZPointD{0, 2}));
    EXPECT_VECTOR(editor->GetValue(), 0, 1);
    editor->SetValue(ZValueRef<ZPointD>(ZPointD{-3, 4}));
    // The length of (-3, 4) is 5, which gives (-0.6, 0.8).
    EXPECT_VECTOR(editor->GetValue(), -0.6, 0.8);
    editor->SetValue(ZValueRef<ZPointD>(ZPointD{0, 0}));
    // A zero vector has no direction and cannot be divided by its length, so it is kept and not
    // replaced by the default (1, 0).
    EXPECT_VECTOR(editor->GetValue(), 0, 0); // zero stays zero
    // An outside point is shared and normalised in place.
    ZPointD outside{5, 0};
    editor->SetValue(ZValueRef<ZPointD>::Share(&outside));
    EXPECT_EQ(editor->vector.target, &outside);
    EXPECT_VECTOR(outside, 1, 0);
    editor->SetValue(ZValueRef<ZPointD>(ZPointD{0, -7}));
    // The editor is still bound, so a new value is written through into the outside point and does
    // not replace the binding.
    EXPECT_VECTOR(outside, 0, -1);
    // An invalid own reference goes back to the own point, as it was.
    editor->SetValue(InvalidOwn(ZPointD{9, 9}));
    EXPECT_TRUE(editor->vector.HoldsOwn());
    // The own point was last set to (0, 0), before the outside one was shared. Neither the values
    // written while bound nor the 9s of the invalid reference have touched it.
    EXPECT_VECTOR(editor->GetValue(), 0, 0);
    RunPosted();
    EXPECT_EQ(changes.count, 0);
}

TEST_F(VectorEditor, ChangesBelowTheToleranceAreIgnored) {
    ZVectorEditor* editor = Make(ZValueRef<ZPointD>(ZPointD{0.6, 0.8}));
    ShowAt(ZPoint{100, 100});
    // Showing the window may already have painted the editor. The record is emptied so that only
    // painting caused by SetValue is seen.
    style->painted.clear();
    // Not normalised, but within 1e-10 of the current vector: left as it is.
    editor->SetValue(ZValueRef<ZPointD>(ZPointD{0.6 + 5e-11, 0.8 - 5e-11}));
    Paint();
    // Compared exactly on purpose: the ignored difference of 5e-11 is small enough to be easily
    // missed with a tolerance.
    EXPECT_EQ(editor->GetValue().x, 0.6);
    EXPECT_EQ(editor->GetValue().y, 0.8);
    EXPECT_TRUE(style->painted.empty());
    // A difference of 2e-10 in x is above the limit of 1e-10, so the value is taken and the editor
    // repaints.
    editor->SetValue(ZValueRef<ZPointD>(ZPointD{0.6 + 2e-10, 0.8}));
    Paint();
    EXPECT_NE(std::find(style->painted.begin(), style->painted.end(), editor), style->painted.end());
}

TEST_F(VectorEditor, ValueAttributeTakesCommaOrSemicolon) {
    struct Case {
        const char* text;
        double x, y;
    };
    // A comma always separates and is never a decimal sign: "0,5;0,5" is read as x 0 and y 5,
    // hence (0, 1). A single number is x with y 0, so "7" gives (1, 0). Text that is not a number
    // counts as 0, so "x,y" gives the zero vector and not the default.
    const Case cases[] = {
        {"3,4", 0.6, 0.8}, {"3;4", 0.6, 0.8}, {"0,0", 0, 0}, {"-1;0", -1, 0},
        {"0,5;0,5", 0, 1}, {"7", 1, 0},       {"x,y", 0, 0}, {"", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The id is the same in each pass, so the former editor has to be removed before the
        // search.
        ClearWindow();
        auto element =
            testsupport::ParseXml(std::string("<l><vector2deditor id=\"V\" value=\"") + c.text + "\"/></l>");
        ZControl::CreateChildren(window.get(), *element, true);
        auto* editor = dynamic_cast<ZVectorEditor*>(FindControl(window.get(), "V"));
        ASSERT_NE(editor, nullptr);
        EXPECT_VECTOR(editor->GetValue(), c.x, c.y);
    }
}

TEST_F(VectorEditor, StateIsNormalisedWhenLoaded) {
    ZVectorEditor* editor = Make(ZValueRef<ZPointD>(ZPointD{0, 1}));
    ZXMLItem saved;
    EXPECT_TRUE(editor->SaveState(saved));
    EXPECT_EQ(saved.GetAttributeText(ZHashedName("x")).ToDouble(), 0);
    EXPECT_EQ(saved.GetAttributeText(ZHashedName("y")).ToDouble(), 1);
    struct Case {
        const char* name;
        const char* x; // null: absent
        const char* y;
        double ex, ey;
    };
    // The cases build on each other and must stay in this order. The first leaves (1, 0). The
    // second gives only y, so x stays 1 and (1, -5) is divided by the square root of 26, about
    // (0.196, -0.981). The third has neither and keeps that result.
    const Case cases[] = {
        {"x 2, y 0", "2", "0", 1, 0},
        {"only y", nullptr, "-5", 1 / std::sqrt(26.0), -5 / std::sqrt(26.0)},
        {"none", nullptr, nullptr, 1 / std::sqrt(26.0), -5 / std::sqrt(26.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZXMLItem state;
        // A null leaves the attribute out, which differs from an attribute with an empty or zero
        // value.
        if (c.x) state.SetAttribute(ZHashedName("x"), ZVariant(N(c.x)));
        if (c.y) state.SetAttribute(ZHashedName("y"), ZVariant(N(c.y)));
        editor->LoadState(state);
        EXPECT_VECTOR(editor->GetValue(), c.ex, c.ey);
    }
}

TEST_F(VectorEditor, DragsPointFromTheCentre) {
    ZVectorEditor* editor = Make(ZValueRef<ZPointD>(ZPointD{1, 0}));
    editor->flags.sizeFollowsMinimum = false;
    ShowAt(ZPoint{64, 64});
    const ZRect r = editor->ClientRect;
    // The centre is found in the editor's own coordinates and converted with At, because the mouse
    // events are sent in the window's.
    const ZPoint centre = At(editor, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    // A move without a press only repaints.
    EXPECT_EQ(Mouse(EventMouseMove, ZPoint{centre.x + 10, centre.y}), 1);
    EXPECT_VECTOR(editor->GetValue(), 1, 0);
    Mouse(EventLeftDown, ZPoint{centre.x, centre.y + 20}, kButtonLeft);
    EXPECT_VECTOR(editor->GetValue(), 0, 1); // y points down
    // The vector runs from the centre to the mouse, not from the point where the button went down:
    // (-3, -4) over its length 5 gives (-0.6, -0.8).
    Mouse(EventMouseMove, ZPoint{centre.x - 3, centre.y - 4}, kButtonLeft);
    EXPECT_VECTOR(editor->GetValue(), -0.6, -0.8);
    Mouse(EventMouseMove, ZPoint{centre.x + 300, centre.y}, kButtonLeft); // outside: still a direction
    EXPECT_VECTOR(editor->GetValue(), 1, 0);
    // At the centre itself the offset is zero, and the vector becomes zero instead of keeping the
    // last direction.
    Mouse(EventMouseMove, centre, kButtonLeft);
    EXPECT_VECTOR(editor->GetValue(), 0, 0);
    Mouse(EventLeftUp, centre);
    RunPosted();
    // The press and the three moves with the button held make four. The first move without a
    // button and the release add none.
    EXPECT_EQ(changes.count, 4);
}

TEST_F(VectorEditor, WritesItsHelp) {
    ZVectorEditor* editor = Make(ZValueRef<ZPointD>());
    // The control's own help text goes into "info". The name, description and mouse hint checked
    // below come from the class and do not depend on it.
    editor->HelpText = N("Direction of the light.");
    ZXMLItem help;
    editor->WriteHelp(help);
    EXPECT_EQ(help.GetAttributeText(ZHashedName("info")).ToStdString(), "Direction of the light.");
    EXPECT_EQ(help.GetAttributeText(ZHashedName("controlname")).ToStdString(), "Vector editor");
    EXPECT_EQ(help.GetAttributeText(ZHashedName("control")).ToStdString(),
              "Vector editor is a simple control used to specify a 2D vector.");
    ZXMLItem* item = help.FindSubItem(N("controlitem"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetValue().ToString().ToStdString(),
              "<control>Click and drag using the left mouse button</control> to set the vector direction.");
}

TEST_F(VectorEditor, PaintsDiscCircleAndLine) {
    style->colors[1] = ZColor(0xFFFF0000u);
    ZVectorEditor* editor = Make(ZValueRef<ZPointD>(ZPointD{0, -1}));
    editor->flags.sizeFollowsMinimum = false;
    ShowAt(ZPoint{64, 64});
    const ZBitmap picture = Picture();
    const ZRect r = editor->ClientRect;
    const ZPoint o = editor->Origin;
    // The same centre as the editor's, moved by its origin into the picture's coordinates.
    const int32_t cx = o.x + (r.left + r.right) / 2, cy = o.y + (r.top + r.bottom) / 2;
    // The circle fits the shorter side, so the radius is half of that.
    const int32_t radius = std::min(r.Width(), r.Height()) / 2;
    // The line straight up to the circle, in the full colour.
    EXPECT_EQ(picture.At(cx, cy - radius / 2), ZColor(0xFFFF0000u));
    // The circle and the disc in the colour at alpha (256 x 120) / 256.
    const ZColor ring = picture.At(cx + radius, cy);
    // The red must lie strictly between none and full: the colour is blended at an alpha of 120
    // out of 256, unlike the line, which is drawn in full.
    EXPECT_GT(ring.R(), 0);
    EXPECT_LT(ring.R(), 255);
    // The disc is small and sits at the centre. Two pixels out it has the ring's colour, while
    // halfway to the ring the background shows again. The probes go sideways to stay off the line,
    // which runs upwards.
    EXPECT_EQ(picture.At(cx + 2, cy), ring);
    EXPECT_NE(picture.At(cx + radius / 2, cy), ring);
}

} // namespace vectoreditortest
