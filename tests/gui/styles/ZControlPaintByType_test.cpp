// The textured style painting controls by their type: the element that
// stands for a control and its inversion, check boxes and radio buttons,
// scroll bars on light and dark parents, size grips, the types it leaves
// alone, and the views it finds in controls.

#include <gtest/gtest.h>

#include <string>

#include "tests/gui/styles/StylePaintFixture.h"
#include "tests/support/GoldenImage.h"

namespace controlpaint {

using namespace stylepaint;

constexpr ZColor kBlack(0xFF000000), kGreen(0xFF00FF00), kBlue(0xFF0000FF);

class ControlPaint : public StylePaint {};

// --- Check boxes ---

std::string CheckBoxes() {
    // The six state colours differ from one another and from the background, so counting pixels of
    // one colour tells which element and which state was painted. The box sizes of 12 and 8 differ
    // to show which width the centring uses.
    return "<checkbox>" + Plain("image", "202020", "borderx='3'") +
           Plain("on", "00FF00", "width='12' height='12'") +
           Plain("off", "FF0000", "width='12' height='12'") +
           Plain("grayed", "808080", "width='12' height='12'") + "</checkbox><radiobutton>" +
           Plain("image", "202020", "borderx='3'") + Plain("on", "0000FF", "width='8' height='8'") +
           Plain("off", "FF00FF", "width='8' height='8'") +
           Plain("grayed", "FFFF00", "width='8' height='8'") + "</radiobutton>";
}

// A radio button's smaller box is centred in the width of the check box's, so that both kinds line
// up in a column. The divisions drop the fraction: 7 / 2 = 3 and 11 / 2 = 5. Rectangles include
// their last pixel, so 3 to 14 is 12 wide.
TEST_F(ControlPaint, BoxesCentredInTheCheckBoxOnWidth) {
    Load(CheckBoxes());
    const struct {
        bool radio;
        int32_t state;
        ZColor colour;
        ZRect box;
    } cases[] = {
        // (12 - 12 + 2 x 3 + 1) / 2 = 3; (20 - 12) / 2 = 4
        {false, 1, kGreen, ZRect{3, 4, 14, 15}},
        {false, 3, kGreen, ZRect{3, 4, 14, 15}}, // any other state is on
        {false, 0, ZColor(0xFFFF0000), ZRect{3, 4, 14, 15}},
        {false, 2, ZColor(0xFF808080), ZRect{3, 4, 14, 15}},
        // (12 - 8 + 2 x 3 + 1) / 2 = 5; (20 - 8) / 2 = 6: the same middle
        {true, 1, kBlue, ZRect{5, 6, 12, 13}},
        {true, 0, ZColor(0xFFFF00FF), ZRect{5, 6, 12, 13}},
    };
    for (const auto& c : cases) {
        auto* box = Make<TestCheckBox>(10, ZSize{60, 20});
        // The control type stays 10 for both kinds; the choice between the check box and radio
        // button elements comes from the control's view.
        box->radio = c.radio;
        box->state = c.state;
        Paint(box);
        // The first count proves that the box is filled completely, the second that none of its
        // colour lies elsewhere in the control.
        EXPECT_EQ(Count(c.box, c.colour), c.box.Width() * c.box.Height()) << c.radio << c.state;
        EXPECT_EQ(Count(ZRect{0, 0, 59, 19}, c.colour), c.box.Width() * c.box.Height()) << c.radio << c.state;
        EXPECT_EQ(target.At(40, 2), ZColor(0xFF202020));
        EXPECT_TRUE(painted);
    }
}

TEST_F(ControlPaint, OwnCaptionOfTheStateReplacesTheBox) {
    Load(CheckBoxes());
    auto* box = Make<TestCheckBox>(10, ZSize{60, 20});
    box->state = 1;
    // Captions are indexed by check state, so entry 1 belongs to the state set above and takes the
    // place of the green box.
    box->hasOwn[1] = true;
    box->own[1] = ZCaptionPtr(ZString("On"));
    Paint(box);
    EXPECT_EQ(Count(ZRect{0, 0, 59, 19}, kGreen), 0);
    EXPECT_GT(60 * 20 - Count(ZRect{0, 0, 59, 19}, ZColor(0xFF202020)), 10); // the caption's text
    // A box without the view shows its background alone.
    auto* plain = Make(10, ZSize{60, 20});
    Paint(plain);
    EXPECT_EQ(Count(ZRect{0, 0, 59, 19}, ZColor(0xFF202020)), 60 * 20);
}

// --- Scroll bars ---

std::string ScrollBars(bool dark) {
    // The dark pair is optional in the markup, and the arrow sizes differ so that a mix-up of the
    // two directions would show.
    const std::string darkPair = dark ? Plain("imagedark", "202020") + Plain("locatordark", "606060") : "";
    return "<hscrollbar arrowsize='10'>" + Plain("image", "808080") + Plain("locator", "C0C0C0") + darkPair +
           "</hscrollbar><vscrollbar arrowsize='12'>" + Plain("image", "808080") +
           Plain("locator", "C0C0C0") + darkPair + "</vscrollbar>";
}

// A parent counts as dark when all three channels are below 128: 0x7F7F7F is dark, but one channel
// of 0x80 is enough to make it light. An average would not do, as the red parent has two low
// channels and still takes the plain pair.
TEST_F(ControlPaint, ScrollBarsTakeTheDarkPairOnADarkParent) {
    const struct {
        uint32_t parentShape;
        bool darkPair;
        uint32_t track, locator;
    } cases[] = {
        {0xFFC82828, true, 0xFF808080, 0xFFC0C0C0}, // red 200 is not dark
        {0xFF5A5A5A, true, 0xFF202020, 0xFF606060}, // 90 in every channel is
        {0xFF7F7F7F, true, 0xFF202020, 0xFF606060},  {0xFF7F807F, true, 0xFF808080, 0xFFC0C0C0},
        {0xFF5A5A5A, false, 0xFF808080, 0xFFC0C0C0}, // no dark pair: copies of the plain one
    };
    for (const auto& c : cases) {
        Load(ScrollBars(c.darkPair));
        // This entry stands for the parent's colour. The first two rows load the same markup, so
        // it alone decides which pair is painted.
        style->colors[1] = ZColor(c.parentShape);
        for (const int32_t type : {15, 16}) {
            const bool h = type == 15;
            auto* bar = Make<TestScrollBar>(type, h ? ZSize{120, 14} : ZSize{14, 120});
            // The end is inclusive, so the locator is 30 pixels long and covers 30 x 14 pixels of
            // the bar's full thickness. Position 40 lies on it and 80 on the bare track.
            bar->start = 30, bar->end = 59;
            Paint(bar);
            const ZPoint onLocator = h ? ZPoint{40, 7} : ZPoint{7, 40};
            const ZPoint onTrack = h ? ZPoint{80, 7} : ZPoint{7, 80};
            EXPECT_EQ(target.At(onLocator.x, onLocator.y), ZColor(c.locator)) << std::hex << c.parentShape;
            EXPECT_EQ(target.At(onTrack.x, onTrack.y), ZColor(c.track)) << std::hex << c.parentShape;
            EXPECT_EQ(Count(ZRect{0, 0, h ? 119 : 13, h ? 13 : 119}, ZColor(c.locator)), 30 * 14);
            // One paint passes the arrow size to the bar exactly once, taken from the element of
            // its own direction.
            ASSERT_EQ(bar->arrows.size(), 1u);
            EXPECT_EQ(bar->arrows[0], h ? 10 : 12);
            EXPECT_EQ(bar->minimums[0], 16);
        }
    }
}

// Round corners and gradients give many blended shades, which pixel counts cannot pin down, so the
// whole picture is compared.
TEST_F(ControlPaint, ScrollBarAsItsGoldenPicture) {
    Load("<hscrollbar arrowsize='14'><image color='283038' rectanglecolor='506070' cornertype='round' "
         "cornersize='4' gradient='12'/><locator color='7890A8' rectanglecolor='A0B4C8' cornertype='round' "
         "cornersize='4' rectangleborderx='2' rectanglebordery='2' gradient='30'/></hscrollbar>");
    style->colors[1] = ZColor(0xFFD0D0D0);
    auto* bar = Make<TestScrollBar>(15, ZSize{160, 16});
    bar->start = 40, bar->end = 89;
    testsupport::ExpectGolden(Paint(bar, ZColor(0xFF202830)), "gui", "style-scrollbar");
}

// --- Size grips ---

TEST_F(ControlPaint, SizeGripOfResizableWindows) {
    Load("<window>" + Plain("image", "A0A0A0", "borderx='4' bordery='6'") + "</window>");
    // The grip needs a window, the grip flag and at least one resizable direction. Each of the
    // last three rows breaks one of these conditions.
    const struct {
        bool window, byWidth, byHeight, grip, shown;
    } cases[] = {
        {true, true, true, true, true},    {true, false, true, true, true},  {true, true, false, true, true},
        {true, false, false, true, false}, {true, true, true, false, false}, {false, true, true, true, false},
    };
    for (const auto& c : cases) {
        auto* w = Make(2, ZSize{40, 40});
        if (c.window) w->Window = w;
        w->flags.resizableByWidth = c.byWidth;
        w->flags.resizableByHeight = c.byHeight;
        w->flags.sizeGrip = c.grip;
        Paint(w);
        // G = max(min(4, 6) x 15 / 10, 1 + 5) = 6, line 1: corners (33, 37), (37, 37), (37, 33).
        EXPECT_EQ(Count(ZRect{0, 0, 39, 39}, kBlack) > 0, c.shown);
        // The grip is the triangle in the lower right corner where x + y is at least 70. (36, 35)
        // sums to 71 and lies inside, while (38, 38) is past its right and bottom edges and (32,
        // 37) is left of its first corner. The last count shows that no black lies outside the 5 x
        // 5 square around it.
        if (c.shown) {
            EXPECT_EQ(target.At(37, 37), kBlack);
            EXPECT_EQ(target.At(36, 35), kBlack);
            EXPECT_EQ(target.At(38, 38), ZColor(0xFFA0A0A0));
            EXPECT_EQ(target.At(32, 37), ZColor(0xFFA0A0A0));
            EXPECT_EQ(Count(ZRect{0, 0, 39, 39}, kBlack), Count(ZRect{33, 33, 37, 37}, kBlack));
        }
        w->Window = nullptr;
    }
}

// --- Type elements and inversion ---

TEST_F(ControlPaint, KnobsAndRotatorsTakeTheVariantOfTheirBackground) {
    // The variants are enabled explicitly, and the test compares addresses, so it checks which
    // record is chosen whatever its contents.
    Load("<knobincontrol enabled='1'/><knobindisplay enabled='1'/><knobineditor enabled='1'/>"
         "<rotatorincontrol enabled='1'/><rotatorindisplay enabled='1'/><rotatorineditor enabled='1'/>");
    ZStyleRecords& r = style->records;
    struct Case {
        int32_t background;
        ZKnobStyle* knob;
        ZKnobStyle* rotator;
    };
    // Backgrounds 4, 5 and 6 select the control, display and editor variants; types 3 and 2 have
    // none and lead to the plain knob and rotator. The search goes up through the parents, past
    // the group of type 0.
    for (const Case& c : {Case{4, &r.knobVariants[kKnobInControl], &r.knobVariants[kRotatorInControl]},
                          Case{5, &r.knobVariants[kKnobInDisplay], &r.knobVariants[kRotatorInDisplay]},
                          Case{6, &r.knobVariants[kKnobInEditor], &r.knobVariants[kRotatorInEditor]},
                          Case{3, &r.knob, &r.rotator}, Case{2, &r.knob, &r.rotator}}) {
        auto* background = Make(c.background, ZSize{200, 100});
        // A control without background between them changes nothing.
        auto* group = new TestControl(background, 0, ZSize{100, 100});
        auto* knob = new TestControl(group, 14, ZSize{40, 40});
        auto* rotator = new TestControl(group, 13, ZSize{80, 40});
        EXPECT_EQ(style->GetTypeElement(knob), &c.knob->valueButton) << "background " << c.background;
        EXPECT_EQ(style->GetTypeElement(rotator), &c.rotator->valueButton) << "background " << c.background;
    }
}

// UpdateInversion copies the inversion of the control's type element into the paintedState flag.
// Without an element the flag comes from the parent, and without a parent it is cleared.
TEST_F(ControlPaint, InversionFollowsTheTypeElementOrTheParent) {
    Load(
        "<knob enablevaluebutton='1'><valuebutton inversion='Not inverted'/></knob>"
        "<knobindisplay enabled='1' enablevaluebutton='1'><valuebutton inversion='Inverted'/></knobindisplay>"
        "<button><image inversion='Inverted'/></button>");
    auto* display = Make(5, ZSize{200, 100});
    auto* knobInDisplay = new TestControl(display, 14, ZSize{40, 40});
    auto* knob = Make(14, ZSize{40, 40});
    EXPECT_EQ(style->GetTypeElement(knobInDisplay), &style->records.knobVariants[kKnobInDisplay].valueButton);
    EXPECT_EQ(style->GetTypeElement(knob), &style->records.knob.valueButton);
    style->UpdateInversion(knobInDisplay);
    EXPECT_TRUE(knobInDisplay->flags.paintedState);
    // The flag starts out set so that the check below proves it is actively cleared, not merely
    // left at its default.
    knob->flags.paintedState = true;
    style->UpdateInversion(knob);
    EXPECT_FALSE(knob->flags.paintedState);

    auto* button = Make(8, ZSize{40, 20});
    style->UpdateInversion(button);
    EXPECT_TRUE(button->flags.paintedState);
    // Mouse-transparent controls are left alone.
    auto* transparent = Make(8, ZSize{40, 20});
    transparent->flags.mouseTransparent = true;
    style->UpdateInversion(transparent);
    EXPECT_FALSE(transparent->flags.paintedState);

    // No element: the parent's flag, or clear without a parent.
    for (const int32_t type : {0, 1, 7}) {
        auto* c = Make(type, ZSize{10, 10});
        EXPECT_EQ(style->GetTypeElement(c), nullptr) << type;
        // Both values are tried on the same control, so a flag left over from the first round
        // would fail the second.
        for (const bool parentFlag : {true, false}) {
            parent->flags.paintedState = parentFlag;
            style->UpdateInversion(c);
            EXPECT_EQ(c->flags.paintedState, parentFlag) << type;
        }
    }
    // The root has no parent to copy from; its flag is set first to make the clearing visible.
    root.ControlType = 7;
    root.flags.paintedState = true;
    style->UpdateInversion(&root);
    EXPECT_FALSE(root.flags.paintedState);
}

TEST_F(ControlPaint, EmptyAndStaticTypesPaintNothing) {
    Load("<button>" + Plain("image", "00FF00") + "</button><panel>" + Plain("image", "0000FF") + "</panel>");
    for (const int32_t type : {0, 1, 7}) {
        auto* c = Make(type, ZSize{20, 10});
        Paint(c);
        // The target is black before painting, so 20 x 10 = 200 black pixels mean that nothing was
        // drawn. The paint is still reported as done.
        EXPECT_EQ(Count(ZRect{0, 0, 19, 9}, kBlack), 200) << type;
        EXPECT_TRUE(painted);
    }
    // The button and the panel are the counter-check: with the same markup, types that have an
    // element do fill their area.
    auto* button = Make(8, ZSize{20, 10});
    Paint(button);
    EXPECT_EQ(Count(ZRect{0, 0, 19, 9}, kGreen), 200);
    auto* panel = Make(3, ZSize{20, 10});
    Paint(panel);
    EXPECT_EQ(Count(ZRect{0, 0, 19, 9}, kBlue), 200);
}

// --- Views ---

// A check box whose view lies further into the object than TestCheckBox's.
struct Padding {
    virtual ~Padding() = default;
    int64_t words[5] = {};
};
// The second base puts its own table pointer and five words ahead of the check box view, so the
// view starts at a different offset than in TestCheckBox. An offset remembered from one class and
// applied to the other would give a wrong pointer.
class PaddedCheckBox : public TestControl, public Padding, public ZCheckBoxView {
public:
    using TestControl::TestControl;
    int32_t GetCheckState() const override { return 1; }
    bool IsRadioButton() const override { return false; }
    const ZCaptionPtr* GetStateCaption(int32_t) const override { return nullptr; }
};

// Painters ask every control for its views, controls of many classes by
// turns: each answer is the view of that control, or none.
TEST_F(ControlPaint, ViewsOfControlsOfEachClassInTurn) {
    // Entries 0, 1 and 3 share control type 10 but differ in class, and 3 has no check box view,
    // so the type number cannot stand in for the class when a view is looked up.
    ZControl* controls[] = {Make<TestCheckBox>(10, ZSize{20, 10}), Make<PaddedCheckBox>(10, ZSize{20, 10}),
                            Make<TestProgress>(21, ZSize{20, 10}), Make(10, ZSize{20, 10}),
                            Make<TestKnob>(14, ZSize{20, 10}),     Make<TestValueControl>(11, ZSize{20, 10}),
                            Make<TestScrollBar>(15, ZSize{20, 10})};
    // The order mixes immediate repeats, such as 0, 0 and 1, 1, with switches back and forth, so
    // an answer kept from the control before would be caught in either case.
    const int order[] = {0, 0, 1, 0, 1, 1, 3, 0, 2, 1, 4, 5, 4, 6, 2, 3, 1, 6, 0};
    for (const int i : order) {
        ZControl* c = controls[i];
        // dynamic_cast gives the reference answer: the correctly adjusted pointer, or null when
        // the class lacks the view.
        EXPECT_EQ(ZCheckBoxView::Of(c), dynamic_cast<ZCheckBoxView*>(c)) << i;
        EXPECT_EQ(ZProgressView::Of(c), dynamic_cast<ZProgressView*>(c)) << i;
        EXPECT_EQ(ZScrollBarView::Of(c), dynamic_cast<ZScrollBarView*>(c)) << i;
        EXPECT_EQ(ZKnobTextView::Of(c), dynamic_cast<ZKnobTextView*>(c)) << i;
        EXPECT_EQ(ZValueControlView::Of(c), dynamic_cast<ZValueControlView*>(c)) << i;
    }
    // A null control is allowed and gives a null view.
    EXPECT_EQ(ZCheckBoxView::Of(nullptr), nullptr);
    // Calling through the view checks that the pointer is usable and not merely equal: it must
    // reach the override that returns 1.
    EXPECT_EQ(ZCheckBoxView::Of(controls[1])->GetCheckState(), 1);
}

} // namespace controlpaint
