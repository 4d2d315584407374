// The piano keyboard: hit rectangles against the octave table at two zooms,
// keys under points, clicks on keys, marks and the gaps between keys, the
// wheel with and without Ctrl, the border buttons, the fitted style, keeping
// a bound key in view, the octave labels and the help.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "gui/controls/ZButton.h"
#include "gui/controls/ZPianoControl.h"
#include "gui/controls/ZZoomer.h"
#include "io/ZXMLItem.h"
#include "tests/gui/controls/ControlFixture.h"
#include "tests/support/TestText.h"
#include "tests/support/ZRecordingDrawer.h"

namespace pianotest {

using controltest::ControlTest;
using testsupport::N;

// Counts the posted events of a piano.
struct Events : ZEventReceiver {
    int32_t changes = 0, clicks = 0;
    void Changed(ZNotifyEventArgs&) { ++changes; }
    void Clicked(ZNotifyEventArgs&) { ++clicks; }
};

// Records the texts too.
class TextDrawer : public ZRecordingDrawer {
public:
    using ZRecordingDrawer::ZRecordingDrawer;
    void AlignedTextOut(const ZFont& font, ZRect r, const ZString& text, uint8_t layout, ZColor color,
                        ZBlendMode mode) override {
        // The base class still records the call. texts and textRects grow together, so one index
        // in both belongs to one label.
        ZRecordingDrawer::AlignedTextOut(font, r, text, layout, color, mode);
        texts.push_back(text.ToStdString());
        textRects.push_back(r);
    }
    std::vector<std::string> texts;
    std::vector<ZRect> textRects;
};

class Pianos : public ControlTest {
protected:
    // A piano as the window's client control, so it takes the window's width.
    ZPianoControl* Make(int32_t style, ZPoint windowSize = ZPoint{600, 120}) {
        auto* piano = new ZPianoControl(window.get(), N("Piano"), style);
        window->SetClientControl(piano);
        piano->OnChange().Connect(&events, &Events::Changed);
        piano->keyClicked.Connect(&events, &Events::Clicked);
        window->Size = windowSize;
        // Show lays the window out, so ClientRect and the key rectangles can be read as soon as
        // Make returns.
        Show();
        return piano;
    }
    // A point of the piano's client area in window coordinates.
    static ZPoint At(ZPianoControl* p, int32_t x, int32_t y) {
        return ZPoint{p->Origin.x + p->ClientRect.left + x, p->Origin.y + p->ClientRect.top + y};
    }
    int32_t Wheel(ZPianoControl* p, int32_t amount, uint8_t modifiers) {
        const ZPoint at = At(p, 10, 10);
        // The modifiers go into the headless input state as well as into the event, and the state
        // is cleared afterwards so that later input starts without them.
        CursorAt(window.get(), at);
        headless->inputState = modifiers;
        const int32_t r = headless->Dispatch(ZNativeEvent{.kind = ZNativeEvent::kInput,
                                                          .window = window.get(),
                                                          .code = EventMouseWheel,
                                                          .point = at,
                                                          .buttons = modifiers,
                                                          .wheel = amount});
        headless->inputState = 0;
        Paint();
        return r;
    }
    Events events;
};

// Octave 0's keys at zoom 1: upper strip and white lower part (left, right).
struct KeySpan {
    int32_t upperLeft, upperRight, lowerLeft, lowerRight; // lower -1, -1 for a black key
};
// An octave is 112 units wide. Units 46, 110 and 111 belong to no key at all, while 15 is a gap
// only in the lower part, as a black key covers it above.
const KeySpan kOctave[12] = {
    {0, 9, 0, 14},    {10, 19, -1, -1}, {20, 27, 16, 30},  {28, 37, -1, -1},
    {38, 45, 32, 45}, {47, 55, 47, 61}, {56, 65, -1, -1},  {66, 73, 63, 77},
    {74, 83, -1, -1}, {84, 91, 79, 93}, {92, 101, -1, -1}, {102, 109, 95, 109},
};

TEST_F(Pianos, HitRectanglesFollowTheOctaveTable) {
    ZPianoControl* piano = Make(ZPianoControl::kZoomer);
    const ZRect c = piano->ClientRect;
    // The lowest 14 pixels are kept free of keys, and the upper strip takes two thirds of the
    // rest. With top 0 and bottom 104 the keys end at 90 and the strip at 60.
    const int32_t bottom = c.bottom - 14, q = c.top + (bottom - c.top) * 2 / 3;
    for (int32_t zoom : {1, 2}) {
        SCOPED_TRACE(zoom);
        piano->zoom.Set(zoom);
        piano->UpdateZoomer();
        Show();
        ASSERT_EQ(piano->upperRects.size(), 128u);
        for (int32_t k = 0; k < 24; ++k) {
            SCOPED_TRACE(k);
            const KeySpan& s = kOctave[k % 12];
            // At zoom 2 key 12 starts 2 * 112 = 224 pixels right of key 0. Checking 24 keys covers
            // this offset, which 12 would not.
            const int32_t start = c.left + (k / 12) * 112 * zoom;
            // A table edge e is at start + zoom * e; spans begin one past the
            // previous key's edge and end at an edge, or one short of it.
            const auto from = [&](int32_t first) {
                // At zoom 2 key 1, with units 10 to 19, runs from 2 * 9 + 1 = 19 to 2 * 19 = 38
                // past start. The white part of key 2, units 16 to 30, stops short of its edge: 31
                // to 2 * 31 - 1 = 61.
                return first == 0 ? start : start + zoom * (first - 1) + 1;
            };
            const auto to = [&](int32_t last, bool shortOfEdge) {
                return shortOfEdge ? start + zoom * (last + 1) - 1 : start + zoom * last;
            };
            // Keys 4 and 11 have no black key on their right, so their strips end at a gap and
            // stop one short of the edge, as the lower parts do.
            const bool endsEarly = k % 12 == 4 || k % 12 == 11;
            const ZRect& upper = piano->upperRects[(size_t)k];
            EXPECT_EQ(upper.left, from(s.upperLeft));
            EXPECT_EQ(upper.right, to(s.upperRight, endsEarly));
            EXPECT_EQ(upper.top, c.top);
            EXPECT_EQ(upper.bottom, q);
            const ZRect& lower = piano->lowerRects[(size_t)k];
            if (s.lowerLeft < 0) {
                EXPECT_TRUE(lower.IsEmpty());
                continue;
            }
            EXPECT_EQ(lower.left, from(s.lowerLeft));
            EXPECT_EQ(lower.right, to(s.lowerRight, true));
            EXPECT_EQ(lower.top, q + 1);
            EXPECT_EQ(lower.bottom, bottom);
        }
    }
}

TEST_F(Pianos, KeysUnderPoints) {
    ZPianoControl* piano = Make(ZPianoControl::kZoomer);
    // low is 2 pixels above the end of the keys, and low + 10 falls below them, where nothing is
    // hit. x 12 is key 1 in the upper strip but key 0 further down; 182 is 70 units into the
    // second octave, so key 12 + 7 = 19.
    const int32_t high = 2, low = piano->ClientRect.Height() - 16;
    struct Case {
        int32_t x, y, key;
    };
    const Case cases[] = {
        {5, high, 0}, {12, high, 1},   {12, low, 0},   {15, low, -1},   {46, high, -1}, {46, low, -1},
        {47, low, 5}, {110, high, -1}, {111, low, -1}, {112, high, 12}, {182, low, 19}, {5, low + 10, -1},
    };
    const ZRect c = piano->ClientRect;
    for (const Case& t : cases)
        EXPECT_EQ(piano->KeyAtPoint(ZPoint{c.left + t.x, c.top + t.y}), t.key) << t.x << "," << t.y;
}

TEST_F(Pianos, ClicksSelectAKeyOnceAndAlwaysPostTheClick) {
    ZPianoControl* piano = Make(ZPianoControl::kZoomer);
    Input().Click(At(piano, 5, 2));
    RunPosted();
    EXPECT_EQ(piano->selectedKey.Get(), 0);
    EXPECT_EQ(events.changes, 0) << "key 0 was selected already";
    EXPECT_EQ(events.clicks, 1);
    // x 30 lies in the strip of key 3, 28 to 37, so the selection moves away from 0 and a change
    // is posted.
    Input().Click(At(piano, 30, 2));
    RunPosted();
    EXPECT_EQ(piano->selectedKey.Get(), 3);
    EXPECT_EQ(events.changes, 1);
    // Between two octaves no key is hit, yet the click is told.
    Input().Click(At(piano, 110, 2));
    RunPosted();
    EXPECT_EQ(piano->selectedKey.Get(), 3);
    EXPECT_EQ(events.changes, 1);
    EXPECT_EQ(events.clicks, 3);
}

TEST_F(Pianos, ClicksToggleMarks) {
    ZPianoControl* piano = Make(ZPianoControl::kZoomer);
    // With marks in place a click toggles the mark of its key and leaves selectedKey alone. Later
    // clicks write to this same array: x 50 is key 5 and x 100 is key 10.
    uint8_t* marks = piano->CreateMarks();
    Input().Click(At(piano, 50, 2));
    Input().Click(At(piano, 100, 2));
    RunPosted();
    EXPECT_EQ(marks[5], 1);
    EXPECT_EQ(marks[10], 1);
    Input().Click(At(piano, 50, 2));
    RunPosted();
    EXPECT_EQ(marks[5], 0);
    EXPECT_EQ(piano->selectedKey.Get(), 0);
    // Only a lower bound, so changes posted before one RunPosted may be told together; the clicks
    // must all be counted.
    EXPECT_GE(events.changes, 1);
    EXPECT_EQ(events.clicks, 3);
}

TEST_F(Pianos, CtrlWheelZoomsAroundTheCentrePlainWheelScrolls) {
    ZPianoControl* piano = Make(ZPianoControl::kZoomerWithButtons);
    ZZoomer* zoomer = piano->GetZoomer();
    ASSERT_NE(zoomer, nullptr);
    const int32_t w = piano->ClientRect.Width();
    // Whole-number division gives 1194 units for the 128 keys. The page size is in the same units,
    // so zooming shrinks it to w / zoom.
    EXPECT_DOUBLE_EQ(zoomer->maximum, 112 * 128 / 12);
    EXPECT_DOUBLE_EQ(zoomer->pageSize.Get(), w);

    Wheel(piano, 120, 0);
    // A notch scrolls by 20, so the 360 that follows adds 60 and reaches 80.
    EXPECT_EQ(piano->GetScrollPosition(), 20);
    Wheel(piano, 360, 0);
    EXPECT_EQ(piano->GetScrollPosition(), 80);

    const double centre = zoomer->position.Get() + zoomer->pageSize.Get() / 2;
    for (int32_t expected = 2; expected <= 16; ++expected) {
        Wheel(piano, 120, kModifierCtrl);
        ASSERT_EQ(piano->zoom.Get(), expected);
        EXPECT_DOUBLE_EQ(zoomer->pageSize.Get(), w / expected);
        // The page is cut to a whole number, so the centre cannot be kept exactly and may be off
        // by up to 1.
        EXPECT_NEAR(zoomer->position.Get() + zoomer->pageSize.Get() / 2, centre, 1.0);
    }
    Wheel(piano, 120, kModifierCtrl);
    EXPECT_EQ(piano->zoom.Get(), 16);
    Wheel(piano, -120, kModifierCtrl);
    EXPECT_EQ(piano->zoom.Get(), 15);
    // With Alt the wheel is not the piano's.
    const int32_t before = piano->GetScrollPosition();
    Wheel(piano, 120, kModifierAlt);
    EXPECT_EQ(piano->GetScrollPosition(), before);
    EXPECT_EQ(piano->zoom.Get(), 15);
}

TEST_F(Pianos, BorderButtonsScrollBy55AndStopAtTheEnd) {
    ZPianoControl* piano = Make(ZPianoControl::kBorderButtons, ZPoint{400, 120});
    ASSERT_NE(piano->GetRightButton(), nullptr);
    const int32_t w = piano->ClientRect.Width(), d = piano->GetKeyboardLength();
    // If the whole keyboard fitted into the view there would be nothing to scroll, and the checks
    // below would mean nothing.
    ASSERT_LT(w, d);
    // The test style draws no icons, so the buttons have no room to click
    // in: the click comes from the button itself.
    piano->GetRightButton()->Click(ZPoint());
    RunPosted();
    EXPECT_EQ(piano->GetScrollPosition(), 55);
    piano->GetLeftButton()->Click(ZPoint());
    RunPosted();
    // The first click went back from 55 to 0; this one must not go below it.
    piano->GetLeftButton()->Click(ZPoint());
    RunPosted();
    EXPECT_EQ(piano->GetScrollPosition(), 0);
    // 40 steps of 55 make 2200, further than the keyboard can scroll, so the position has to stop
    // where its end meets the right edge.
    for (int32_t i = 0; i < 40; ++i)
        piano->ScrollTo(piano->scrollPosition.Get() + 55);
    EXPECT_EQ(piano->GetScrollPosition(), d - w);
    // The view starts where the scroll position says.
    Show();
    EXPECT_EQ(piano->upperRects[0].left, piano->ClientRect.left - (d - w));
}

TEST_F(Pianos, FittedKeyboardStretchesToItsWidthAndDoesNotScroll) {
    ZPianoControl* piano = Make(ZPianoControl::kFitted, ZPoint{1400, 100});
    EXPECT_TRUE(piano->IsFitted());
    const ZRect c = piano->ClientRect;
    // The last key (a G) ends at 78 of its octave's 112, stretched.
    const double stretch = (double)c.Width() / (128 * 112 / 12);
    EXPECT_EQ(piano->lowerRects[127].right, c.left + (int32_t)std::lround((10 * 112 + 78) * stretch) - 1);
    Wheel(piano, -240, 0);
    EXPECT_EQ(piano->GetScrollPosition(), 0);
    EXPECT_EQ(piano->upperRects[0].left, c.left);
}

TEST_F(Pianos, BindingAKeyOutsideTheViewCentresIt) {
    ZPianoControl* piano = Make(ZPianoControl::kZoomer, ZPoint{300, 120});
    int32_t note = 100;
    piano->BindSelectedKey(ZValueRef<int32_t>::Share(&note), true);
    const int32_t w = piano->ClientRect.Width();
    // Key 100 lies at 11200 / 12 = 933, cut to a whole number. In a view 300 wide the scroll
    // position would be 933 - 150 = 783, which puts the key in the middle.
    const int32_t d = 112 * 100 / 12;
    EXPECT_EQ(piano->GetScrollPosition(), d - (w + 1) / 2);
    // A key in view does not move it.
    const int32_t at = piano->GetScrollPosition();
    piano->BindSelectedKey(ZValueRef<int32_t>(101), true);
    // The second call passes a plain 101, and that number must also reach note, the variable
    // shared by the first call.
    EXPECT_EQ(note, 101);
    EXPECT_EQ(piano->GetScrollPosition(), at);
}

TEST_F(Pianos, LabelsNameEachOctaveAndTheLastEndsAtItsLastKey) {
    ZPianoControl* piano = Make(ZPianoControl::kZoomer);
    piano->zoom.Set(1);
    piano->ScrollTo(0);
    TextDrawer drawer(2000, 200, piano, style);
    // Paint as if the client were wide enough for the whole keyboard.
    piano->ClientRect.right = piano->ClientRect.left + 1500;
    piano->Paint(&drawer);
    // 128 keys are ten full octaves and 8 more keys, so 11 labels; the last covers only keys 120
    // to 127.
    ASSERT_EQ(drawer.texts.size(), 11u);
    EXPECT_EQ(drawer.texts.front(), "C-1");
    EXPECT_EQ(drawer.texts.back(), "C9");
    const int32_t start = piano->ClientRect.left + 10 * 112;
    EXPECT_EQ(drawer.textRects.back().left, start);
    EXPECT_EQ(drawer.textRects.back().right, start + 78 - 1);
    EXPECT_EQ(drawer.textRects.back().bottom, piano->ClientRect.bottom);

    static const char* const names[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k"};
    piano->octaveNames = names;
    // Names of one's own are taken from the start of the array whatever firstOctave says: the
    // first label is "a" and not "d".
    piano->firstOctave = 3;
    drawer.texts.clear();
    piano->Paint(&drawer);
    EXPECT_EQ(drawer.texts.front(), "a");
    piano->showLabels = false;
    // Paint adds to the list, so it is emptied before each new check.
    drawer.texts.clear();
    piano->Paint(&drawer);
    EXPECT_TRUE(drawer.texts.empty());
}

TEST_F(Pianos, StylesAboveThreeTakeTheZoomerWithItsButtons) {
    // These pianos are neither laid out nor shown: the zoomer and its buttons must be there from
    // construction on.
    for (int32_t style : {3, 4, 9}) {
        SCOPED_TRACE(style);
        auto* piano = new ZPianoControl(window.get(), N("P"), style);
        ZZoomer* zoomer = piano->GetZoomer();
        ASSERT_NE(zoomer, nullptr);
        EXPECT_TRUE(zoomer->externalZoom);
        EXPECT_NE(zoomer->GetButton(ZZoomer::kZoomIn), nullptr);
        EXPECT_NE(zoomer->GetButton(ZZoomer::kZoomOut), nullptr);
        EXPECT_EQ(zoomer->GetButton(ZZoomer::kZoomLock), nullptr);
        int32_t w = 0, h = 0;
        piano->MeasureContent(w, h);
        EXPECT_EQ(w, 1);
    }
    // The counterpart: kZoomer has a zoomer too, but without the zoom buttons.
    auto* plain = new ZPianoControl(window.get(), N("Q"), ZPianoControl::kZoomer);
    EXPECT_EQ(plain->GetZoomer()->GetButton(ZZoomer::kZoomIn), nullptr);
}

TEST_F(Pianos, HelpNamesThePiano) {
    ZPianoControl* piano = Make(ZPianoControl::kFitted);
    ZXMLItem help(N("help"));
    piano->WriteHelp(help);
    EXPECT_EQ(help.GetAttributeText(ZHashedName::FromNarrow("controlname")).ToStdString(), "Piano");
    EXPECT_TRUE(piano->HasClassHelp());
}

} // namespace pianotest
