// The software paint context draws a control without children straight into
// the window's bitmap when the window still holds its background there; the
// pixels must be those of painting every control through its own bitmap.
// A window of the default style's controls (buttons, labels, statics,
// colour boxes, a check box, a knob, a progress bar, a tracker, a control
// drawing lines and polygons, a panel with buttons of its own, a button
// lying over two others) is painted both ways, whole and one control at a
// time after a change, and the bytes compared.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "graphics/ZBitmap.h"
#include "graphics/ZFont.h"
#include "graphics/ZTextLayout.h"
#include "graphics/software/ZDrawerToZBitmap.h"
#include "gui/controls/ZButton.h"
#include "gui/controls/ZCaptionControl.h"
#include "gui/controls/ZCheckBox.h"
#include "gui/controls/ZKnob.h"
#include "gui/controls/ZPanel.h"
#include "gui/controls/ZProgressBar.h"
#include "gui/controls/ZStandardControls.h"
#include "gui/controls/ZTracker.h"
#include "gui/markup/ZCaptions.h"
#include "gui/tree/ZGridLayout.h"
#include "gui/tree/ZLayoutKinds.h"
#include "gui/tree/ZSoftwarePaintContext.h"
#include "tests/gui/controls/DefaultStyleFixture.h"
#include "tests/support/TestText.h"
#include "values/ZDoubleValue.h"

namespace softwarepaintcontexttest {

using testsupport::N;

// A control drawing what is not drawn at an offset (a line, a polygon of
// fractional corners, a stretch to half pixels), then text: its painting
// moves into its own bitmap on the way.
class Sketch : public ZGenericControl {
public:
    Sketch(ZControl* parent) : ZGenericControl(parent, N("Sketch")) {
        ControlType = 4;
        MinClientSize = ZPoint{90, 26};
        source.SetSize(ZSize{4, 4});
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 4; ++x)
                source.At(x, y) =
                    ZColor(0xFF000000u | (uint32_t)(x * 60) << 16 | (uint32_t)(y * 60) << 8 | 0x40u);
    }
    void Paint(ZDrawer* d) override {
        d->FillRectangle(ZRect{2, 2, 40, 20}, ZColor(0x80C04020), kBlendAlphaBlend);
        d->StretchBlt(ZRectD{44.5, 2.5, 60.5, 18.5}, source, ZRect{0, 0, 3, 3}, 200, kBlendAlphaBlend);
        d->Line(ZPoint{0, 0}, ZPoint{60, 23}, ZPen{ZColor(0xFFE0E0E0)});
        ZPointDArray corners;
        corners.Add(ZPointD{-0.5, 3.3});
        corners.Add(ZPointD{30.7, 1.1});
        corners.Add(ZPointD{20.2, 22.6});
        d->FillPolygon(corners, ZColor(0xC02060A0), kBlendAlphaBlend, ZPoint{3, 0});
        if (ZFont* font = d->GetFont(-1))
            d->AlignedTextOut(*font, ZRect{0, 0, d->GetWidth() - 1, d->GetHeight() - 1}, N("Sketch"),
                              kTextCenter | kTextCenterV | kTextSingleLine, ZColor(0xFFF0F0F0),
                              kBlendAlphaBlend);
    }

private:
    ZBitmap source;
};

class StraightPainting : public controltest::DefaultStyleTest {
protected:
    void SetUp() override {
        DefaultStyleTest::SetUp();
        window->ClearLayouts();
        // No size grip: the window's body is then a fill and an outline only.
        window->flags.sizeGrip = false;
        ZLayout::Make<ZGridLayout>(window.get(), 4);
        window->Size = ZPoint{560, 300};
        auto add = [&](ZControl* c) {
            window->Layouts.back()->InsertControl(c);
            return c;
        };
        normal = static_cast<ZButton*>(add(new ZButton(window.get(), N("Normal"), ZCaptionPtr(N("Normal")))));
        add(new ZButton(window.get(), N("Disabled"), ZCaptionPtr(N("Disabled"))))->SetEnabled(false);
        auto* byDefault = new ZButton(window.get(), N("Default"), ZCaptionPtr(N("Default")));
        add(byDefault);
        ZStandardControls::Get().SetDefault(byDefault);
        label = static_cast<ZLabel*>(add(new ZLabel(window.get(), N("Label"), ZCaptionPtr(N("A label")))));
        add(new ZStatic(window.get(), N("Static"), ZCaptionPtr(N("Static text"))));
        auto* rounded = new ZColorBox(window.get(), N("Rounded"));
        rounded->color = ZColor(0xFF3070C0);
        rounded->cornerRadius = 5;
        rounded->SetCaption(ZCaptionPtr(N("Colour")));
        add(rounded);
        auto* inset = new ZColorBox(window.get(), N("Inset"));
        inset->color = ZColor(0xFFE0A040);
        inset->fillAlpha = 128;
        inset->inset = 3;
        add(inset);
        add(new ZCheckBox(window.get(), N("Check"), ZCaptionPtr(N("Checked"))));
        add(new ZKnob(window.get(), N("Knob"), new ZDoubleValue(ZValueRef<double>(0.3), 0.0, 1.0), true));
        auto* bar = new ZProgressBar(window.get(), N("Bar"), 0, 100);
        bar->SetValue(40, true);
        add(bar);
        add(new ZTracker(window.get(), N("Tracker"), new ZDoubleValue(ZValueRef<double>(0.6), 0.0, 1.0),
                         true));
        add(new Sketch(window.get()));
        panel = new ZPanel(window.get(), N("Panel"), true);
        ZLayout::Make<ZLinearLayout>(panel, ZLinearLayout::kHorizontal);
        for (const char* name : {"One", "Two"}) {
            auto* inner = new ZButton(panel, N(name), ZCaptionPtr(N(name)));
            panel->Layouts.back()->InsertControl(inner);
            inPanel.push_back(inner);
        }
        add(panel);
        // Over the first two buttons, placed by hand.
        over = new ZButton(window.get(), N("Over"), ZCaptionPtr(N("Over")));
        over->flags.overlay = true;
        over->Position = ZPoint{60, 4};
        over->Size = ZPoint{120, 24};
        window->ShowWindow();
        window->flags.minimumSizeValid = false;
        window->RelayoutWindow();
        window->FlushInvalidRect();
        headless->ProcessPendingMessages();
    }

    ZSoftwarePaintContext& Context() {
        auto* context = dynamic_cast<ZSoftwarePaintContext*>(window->PaintContext.get());
        EXPECT_NE(context, nullptr);
        return *context;
    }
    // What the window's bitmap holds now (no repaint).
    ZBitmap Surface() {
        auto* drawer =
            dynamic_cast<ZDrawerToZBitmap*>(ZWindows::GetWindowSystemOrNull()->GetWindowDrawer(window.get()));
        EXPECT_TRUE(drawer && drawer->GetTarget());
        return drawer && drawer->GetTarget() ? *drawer->GetTarget() : ZBitmap();
    }
    // The whole window painted in one pass, straight or through the bitmaps,
    // over a window bitmap scribbled over first: every pixel must be painted.
    ZBitmap Whole(bool straight) {
        auto* drawer =
            dynamic_cast<ZDrawerToZBitmap*>(ZWindows::GetWindowSystemOrNull()->GetWindowDrawer(window.get()));
        if (drawer && drawer->GetTarget()) drawer->GetTarget()->Fill(ZColor(0x8000FF00));
        Context().paintStraightIntoWindow = straight;
        window->MarkAllDirty();
        window->PerformPaintDispatch();
        Context().paintStraightIntoWindow = true;
        return Surface();
    }
    // The controls repainted alone, as after a change of each.
    ZBitmap Alone(const std::vector<ZControl*>& controls) {
        for (ZControl* c : controls)
            c->MarkAllDirty();
        window->PerformPaintDispatch();
        return Surface();
    }

    ZButton* normal = nullptr;
    ZLabel* label = nullptr;
    ZPanel* panel = nullptr;
    ZButton* over = nullptr;
    std::vector<ZButton*> inPanel;
};

// The index and colours of the first pixel that differs, for the message.
std::string FirstDifference(const ZBitmap& a, const ZBitmap& b) {
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight()) return "sizes differ";
    for (int32_t y = 0; y < a.GetHeight(); ++y)
        for (int32_t x = 0; x < a.GetWidth(); ++x)
            if (a.At(x, y).value != b.At(x, y).value)
                return "(" + std::to_string(x) + ", " + std::to_string(y) +
                       "): " + std::to_string(a.At(x, y).value) + " vs " + std::to_string(b.At(x, y).value);
    return "";
}

} // namespace softwarepaintcontexttest

using namespace softwarepaintcontexttest;

// Whole passes in a row, the window's own look changing between them: its
// body (a fill and an outline) is not drawn again while it repeats, and is
// when it changes.
TEST_F(StraightPainting, TheWholeWindowGivesTheBytesOfTheControlsOwnBitmaps) {
    ASSERT_LT(over->Origin.x, normal->Origin.x + normal->Size.x); // really over the first button
    struct Case {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"at rest", [] {}},
        {"focused", [&] { window->EditWindowFields().FocusedControl = window.get(); }},
        {"not focused", [&] { window->EditWindowFields().FocusedControl = nullptr; }},
        {"disabled (another body)", [&] { window->SetEnabled(false); }},
        {"enabled again", [&] { window->SetEnabled(true); }},
    };
    ZBitmap last;
    Whole(true); // the window's body kept
    for (const Case& c : cases) {
        c.change();
        // The kept body repeated until it differs, then all of it.
        const ZBitmap straight = Whole(true);
        // Every control without children but the one lying over others.
        EXPECT_GE(Context().paintedStraight, 12) << c.what;
        const ZBitmap again = Whole(true);
        // Controls painted alone take their background from the window's bitmap.
        const ZBitmap alone = Alone({label, normal, over});
        const ZBitmap through = Whole(false);
        EXPECT_EQ(Context().paintedStraight, 0) << c.what;
        if (!last.IsEmpty()) {
            EXPECT_NE(FirstDifference(last, through), "") << c.what << ": no change to test";
        }
        last = through;
        EXPECT_EQ(FirstDifference(through, straight), "") << c.what;
        EXPECT_EQ(FirstDifference(through, again), "") << c.what;
        EXPECT_EQ(FirstDifference(through, alone), "") << c.what;
        Whole(true); // kept again for the next case
    }
}

TEST_F(StraightPainting, OneControlAloneAfterAChangeMatchesTheWholeWindow) {
    Whole(true);
    struct Case {
        const char* what;
        std::function<std::vector<ZControl*>()> change;
    } cases[] = {
        // With the button lying over it, which the window would not repaint.
        {"a caption",
         [&] {
             normal->SetCaption(ZCaptionPtr(N("Changed")));
             return std::vector<ZControl*>{normal, over};
         }},
        {"a label inside the window",
         [&] {
             label->SetCaption(ZCaptionPtr(N("Another label")));
             return std::vector<ZControl*>{label};
         }},
        {"a button of the panel",
         [&] {
             inPanel[1]->SetEnabled(false);
             return std::vector<ZControl*>{inPanel[1]};
         }},
        {"the button lying over others",
         [&] {
             over->SetCaption(ZCaptionPtr(N("Moved over")));
             return std::vector<ZControl*>{over};
         }},
        {"the panel and its buttons", [&] { return std::vector<ZControl*>{panel}; }},
    };
    for (const Case& c : cases) {
        const ZBitmap alone = Alone(c.change());
        EXPECT_EQ(FirstDifference(Whole(false), alone), "") << c.what;
        // Painted alone once more, straight after a pass through the bitmaps.
        EXPECT_EQ(FirstDifference(Alone(c.change()), alone), "") << c.what;
        Whole(true);
    }
}

// A control drawn straight leaves its bitmap out of date; a child it gets
// later takes its background from it, so the bitmap is painted again first.
TEST_F(StraightPainting, AChildOfAControlDrawnStraightGetsItsBackground) {
    Whole(true);
    auto* child = new ZButton(label, N("Child"), ZCaptionPtr(N("C")));
    child->flags.overlay = true;
    child->Position = ZPoint{2, 2};
    child->Size = ZPoint{std::min(label->Size.x - 4, 60), label->Size.y - 4};
    window->RelayoutWindow();
    window->CollectDirtyRects(nullptr); // what the relayout marked: only the child paints below
    const ZBitmap alone = Alone({child});
    EXPECT_EQ(FirstDifference(Whole(false), alone), "");
}

// Released caches keep the bitmaps' memory, not their pixels: after bitmaps
// were drawn straight over (out of date) and the window's body kept, a
// release must paint as bitmaps made anew do, with no background taken from
// a released bitmap and no kept body step passed over.
TEST_F(StraightPainting, ReleasedBitmapsPaintAsBitmapsMadeAnew) {
    const auto each = [](ZControl* c, auto&& visit) {
        const auto walk = [&](auto& self, ZControl* at) -> void {
            visit(at);
            for (ZControl* child : at->GetChildren())
                self(self, child);
        };
        walk(walk, c);
    };
    struct Case {
        const char* what;
        std::vector<ZControl*> repainted;
    } cases[] = {
        {"the whole window", {window.get()}},
        {"a label drawn straight before", {label}},
        {"a button of the panel", {inPanel[0]}},
        {"the panel and its buttons", {panel}},
        {"a button and the one lying over it", {normal, over}},
    };
    for (const Case& c : cases) {
        ZBitmap shots[2];
        for (int32_t hide = 1; hide >= 0; --hide) {
            Whole(true);
            Whole(true); // the body kept, the controls without children drawn straight
            // As ReleasePaintCache does for each control (once until the
            // style is applied again); hidden, the bitmaps are given back.
            each(window.get(), [&](ZControl* at) {
                Context().ReleaseControl(at);
                if (hide) Context().OnControlHidden(at);
            });
            shots[hide] = Alone(c.repainted);
        }
        EXPECT_EQ(FirstDifference(shots[1], shots[0]), "") << c.what;
        // A whole pass after the release gives the window's own pixels.
        each(window.get(), [&](ZControl* at) { Context().ReleaseControl(at); });
        const ZBitmap straight = Whole(true);
        EXPECT_EQ(FirstDifference(Whole(false), straight), "") << c.what;
    }
}

// A caption control keeps its text's layout and placement from one paint to
// the next. After every change that could move or alter the text (a new
// caption, one edited in place, its alignment, borders or font, the
// control's size, the font's own fields) the pass paints what it paints
// with every kept layout dropped first.
TEST_F(StraightPainting, KeptCaptionLayoutsFollowEveryChange) {
    ZFont* font = label->GetFont();
    ASSERT_NE(font, nullptr);
    const int32_t spacing = font->letterSpacing;
    auto edit = [&](ZCaptionControl* c, const std::function<void(ZCaption&)>& change) {
        {
            AcquireLock lock(c->captionLock);
            change(c->caption.Edit());
        }
        c->Invalidate();
    };
    struct Case {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"a new caption", [&] { label->SetCaption(ZCaptionPtr(N("Another label"))); }},
        {"layout flags edited in place",
         [&] {
             edit(label, [](ZCaption& c) { c.textAlignment = kTextRight | kTextBottom | kTextSingleLine; });
         }},
        {"text edited in place",
         [&] { edit(normal, [](ZCaption& c) { ZCaptions::SetText(c, N("Edited")); }); }},
        {"placed right and down", [&] { edit(normal, [](ZCaption& c) { ZCaptions::SetAlignment(c, 10); }); }},
        {"placed left", [&] { edit(normal, [](ZCaption& c) { ZCaptions::SetAlignment(c, 1); }); }},
        {"borders", [&] { edit(normal, [](ZCaption& c) { ZCaptions::SetBorders(c, 6, 3); }); }},
        {"another font", [&] { edit(label, [](ZCaption& c) { ZCaptions::Fields(c).fontIndex = 1; }); }},
        {"the font's letter spacing", [&] { font->letterSpacing = spacing + 96; }},
        {"a larger window",
         [&] {
             window->Size = ZPoint{640, 320};
             window->RelayoutWindow();
         }},
        // The layout outlives a release of the paint caches; the face it was
        // made with may not.
        {"the paint caches released and the font given a larger face",
         [&] {
             const ZFontFace& was = *font->GetFace();
             auto larger = std::make_unique<ZFontFace>();
             larger->ShareFileOf(was);
             larger->SetSize(was.GetHeight() + 5, was.GetWidth());
             font->AttachPrivateFace(std::move(larger));
             for (ZControl* control : std::vector<ZControl*>{label, normal})
                 control->ReleasePaintCache();
             label->Invalidate();
         }},
    };
    ZBitmap last = Whole(true);
    for (const Case& c : cases) {
        c.change();
        const ZBitmap kept = Whole(true);
        const ZBitmap again = Whole(true);
        for (ZCaptionControl* control : std::vector<ZCaptionControl*>{label, normal}) {
            control->ReleasePaintCache();
            control->DropKeptCaption();
        }
        const ZBitmap laidOut = Whole(true);
        EXPECT_NE(FirstDifference(last, laidOut), "") << c.what << ": no change to test";
        EXPECT_EQ(FirstDifference(laidOut, kept), "") << c.what;
        EXPECT_EQ(FirstDifference(laidOut, again), "") << c.what;
        last = laidOut;
    }
    font->letterSpacing = spacing;
}

namespace softwarepaintcontexttest {

// A window drawing only what it is given, over its own pixels.
class Canvas : public ZControl {
public:
    explicit Canvas(ZControl* root) : ZControl(root, N("Canvas")) {
        CreateWindow(nullptr, N("Canvas"), 1, ZPoint(), ZPoint{24, 16}, 0);
        flags.autoSaveState = false;
        CaptionType = 0;
    }
    bool PaintStyleParts(ZDrawer* drawer) override {
        (void)drawer;
        return true;
    }
    void Paint(ZDrawer* drawer) override {
        if (painting) painting(*drawer);
    }

    std::function<void(ZDrawer&)> painting;
};

} // namespace softwarepaintcontexttest

// A released window bitmap is black again under its painting where an
// opaque fill does not set the pixels first: nothing of the last painting
// (a translucent red) may show, in colour or alpha, however the painting
// goes on.
TEST_F(StraightPainting, AReleasedWindowShowsNothingOfItsLastPainting) {
    Canvas canvas(module->GetRootControl());
    canvas.flags.sizeFollowsMinimum = false;
    canvas.Size = ZPoint{24, 16};
    canvas.ShowWindow();
    canvas.flags.minimumSizeValid = false;
    canvas.RelayoutWindow();
    canvas.FlushInvalidRect();
    headless->ProcessPendingMessages();
    auto* context = dynamic_cast<ZSoftwarePaintContext*>(canvas.PaintContext.get());
    ASSERT_NE(context, nullptr);
    auto* drawer =
        dynamic_cast<ZDrawerToZBitmap*>(ZWindows::GetWindowSystemOrNull()->GetWindowDrawer(&canvas));
    ASSERT_TRUE(drawer && drawer->GetTarget());
    const ZRect whole{0, 0, 23, 15};
    const ZColor blue(0xFF2040C0), faint(0x802040C0), black(0xFF000000);
    struct Case {
        const char* what;
        std::function<void(ZDrawer&)> painting;
        ZPoint at;       // a pixel to check
        ZColor expected; // what it holds
    } cases[] = {
        {"nothing drawn", [](ZDrawer&) {}, ZPoint{5, 5}, black},
        {"a fill of all but the last column",
         [&](ZDrawer& d) {
             d.FillRectangle(ZRect{0, 0, 22, 15}, blue, kBlendCopy);
         },
         ZPoint{23, 3}, black},
        {"a translucent fill of all", [&](ZDrawer& d) { d.FillRectangle(whole, faint, kBlendAlphaBlend); },
         ZPoint{0, 0}, ZColor(0)},
        {"a fill of all cut by a clip",
         [&](ZDrawer& d) {
             d.SetClipRect(ZRect{2, 2, 23, 15});
             d.FillRectangle(whole, blue, kBlendCopy);
         },
         ZPoint{0, 8}, black},
        {"an outline first",
         [&](ZDrawer& d) {
             d.Rectangle(ZRect{4, 4, 10, 10}, blue, kBlendCopy);
             d.FillRectangle(ZRect{0, 0, 22, 15}, blue, kBlendCopy);
         },
         ZPoint{23, 0}, black},
        {"a line first",
         [&](ZDrawer& d) {
             d.Line(ZPoint{0, 0}, ZPoint{8, 8}, ZPen{faint});
             d.FillRectangle(ZRect{0, 0, 22, 15}, blue, kBlendCopy);
         },
         ZPoint{23, 0}, black},
        {"an opaque blend over all, then a translucent one",
         [&](ZDrawer& d) {
             d.FillRectangle(ZRect{-5, -5, 40, 40}, blue, kBlendAlphaBlend);
             d.FillRectangle(ZRect{0, 0, 5, 5}, faint, kBlendAlphaBlend);
         },
         ZPoint{10, 10}, blue},
        {"a window's body: an inset fill, a copied outline",
         [&](ZDrawer& d) {
             d.FillRectangle(ZRect{1, 1, 22, 14}, blue, kBlendAlphaBlend);
             d.Rectangle(whole, ZColor(0xFF80FF80), kBlendCopy);
         },
         ZPoint{0, 0}, ZColor(0xFF80FF80)},
        {"an inset fill, a blended outline (the alpha beneath kept)",
         [&](ZDrawer& d) {
             d.FillRectangle(ZRect{1, 1, 22, 14}, blue, kBlendCopy);
             d.Rectangle(whole, ZColor(0xFF80FF80), kBlendAlphaBlend);
         },
         ZPoint{23, 15}, ZColor(0xFF80FF80)},
        {"fills of the halves, a hole cut by a clip in the second",
         [&](ZDrawer& d) {
             d.FillRectangle(ZRect{0, 0, 11, 15}, blue, kBlendCopy);
             d.SetClipRect(ZRect{12, 0, 23, 15});
             d.FillRectangle(ZRect{12, 0, 23, 7}, blue, kBlendCopy);
             d.FillRectangle(ZRect{12, 9, 23, 15}, blue, kBlendCopy);
             d.SetClipRect(whole);
             d.FillRectangle(ZRect{3, 3, 20, 12}, faint, kBlendAlphaBlend);
         },
         ZPoint{16, 8}, ZColor(0)},
        {"many small fills, then text",
         [&](ZDrawer& d) {
             for (int32_t y = 0; y < 16; y += 3)
                 for (int32_t x = y % 2; x < 24; x += 3)
                     d.FillRectangle(ZRect{x, y, x + 1, y}, blue, kBlendCopy);
             if (ZFont* font = d.GetFont(-1))
                 d.AlignedTextOut(*font, whole, N("Ab"), kTextCenter | kTextCenterV | kTextSingleLine,
                                  ZColor(0xFFF0F0F0), kBlendAlphaBlend);
         },
         ZPoint{0, 1}, black},
        {"a copy over all, reversed corners",
         [&](ZDrawer& d) {
             d.FillRectangle(ZRect{23, 15, 0, 0}, blue, kBlendCopy);
         },
         ZPoint{0, 0}, blue},
    };
    const auto paint = [&](bool straight) {
        drawer->GetTarget()->Fill(ZColor(0x8000FF00));
        context->paintStraightIntoWindow = straight;
        canvas.MarkAllDirty();
        canvas.PerformPaintDispatch();
        context->paintStraightIntoWindow = true;
        return *drawer->GetTarget();
    };
    // Alone, then over a button of its own: the window's pixels around it
    // and beneath it come from the released bitmap.
    ZControl* child = nullptr;
    for (int32_t withChild = 0; withChild < 2; ++withChild) {
        if (withChild) {
            child = new ZButton(&canvas, N("In"), ZCaptionPtr(N("")));
            child->flags.overlay = true;
            child->Position = ZPoint{12, 9};
            child->Size = ZPoint{6, 5};
            canvas.RelayoutWindow();
        }
        for (const Case& c : cases) {
            ZBitmap shots[2];
            for (int32_t straight = 0; straight < 2; ++straight) {
                canvas.painting = [](ZDrawer& d) {
                    d.FillRectangle(ZRect{0, 0, 23, 15}, ZColor(0x40FF0000), kBlendCopy);
                };
                paint(true);
                context->ReleaseControl(&canvas);
                canvas.painting = c.painting;
                shots[straight] = paint(straight != 0);
            }
            ASSERT_EQ(shots[1].GetWidth(), 24);
            ASSERT_EQ(shots[1].GetHeight(), 16);
            EXPECT_EQ(FirstDifference(shots[0], shots[1]), "") << c.what << (withChild ? " (a child)" : "");
            if (c.expected.value != 0) {
                EXPECT_EQ(shots[1].At(c.at.x, c.at.y).value, c.expected.value) << c.what;
            } else {
                EXPECT_NE(shots[1].At(c.at.x, c.at.y).value & 0xFFFFFFu, 0xFF0000u) << c.what;
            }
            if (!child) continue;
            // The child painted again alone takes its background from the window's bitmap.
            child->MarkAllDirty();
            canvas.PerformPaintDispatch();
            EXPECT_EQ(FirstDifference(shots[0], *drawer->GetTarget()), "") << c.what << " (the child alone)";
        }
    }
}
