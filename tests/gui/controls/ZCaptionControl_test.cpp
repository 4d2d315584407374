// The caption control base and the statics: measuring and plastic sizes,
// labelled rows, colour boxes, the background step, turned text, the
// elements of layout descriptions, and a caption replaced from a worker
// thread while the GUI thread paints.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "graphics/ZBitmap.h"
#include "graphics/ZTextLayout.h"
#include "graphics/software/ZDrawerToZBitmap.h"
#include "gui/controls/ZCaptionControl.h"
#include "gui/markup/ZCaptions.h"
#include "gui/tree/ZGridLayout.h"
#include "gui/tree/ZStyle.h"
#include "io/ZXMLItem.h"
#include "tests/gui/controls/ControlFixture.h"
#include "tests/support/TestText.h"
#include "tests/support/ZRecordingDrawer.h"

namespace captiontest {

using controltest::ControlTest;
using testsupport::N;

ZString Text(const ZCaptionPtr& caption) {
    return ZCaptions::GetText(caption);
}

class CaptionControls : public ControlTest {
protected:
    // Paints the control's background step and content into a bitmap of its size.
    ZBitmap PaintAlone(ZCaptionControl* c) {
        // The grey fill marks pixels that no paint step touched, and the tests compare against it.
        ZBitmap picture;
        picture.SetSize(ZSize{c->Size.x, c->Size.y});
        picture.Fill(ZColor(0xFF808080u));
        ZDrawerToZBitmap drawer(c, c->GetScaledStyle());
        drawer.SetTarget(&picture);
        // Rectangles include their right and bottom edges, hence the minus 1: a control 30 wide is
        // clipped to 0 to 29.
        drawer.SetClipRect(ZRect{0, 0, c->Size.x - 1, c->Size.y - 1});
        // The content is painted only if the background step answers true, which is the control's
        // way of asking for it.
        if (c->PaintStyleParts(&drawer)) c->Paint(&drawer);
        return picture;
    }
};

// --- Measuring ---

TEST_F(CaptionControls, MeasuringFollowsTheFlagsThePlasticSwitchAndTheBorders) {
    struct Case {
        const char* name;
        bool measureWidth, measureHeight, plastic;
        int32_t border;
        ZSize expected; // -1 stays as the caller had it
    };
    const Case cases[] = {
        {"both", true, true, false, 0, {Width("Two words"), 12}},
        {"width only", true, false, false, 0, {Width("Two words"), -1}},
        {"height only", false, true, false, 0, {-1, 12}},
        {"neither", false, false, false, 0, {-1, -1}},
        {"borders", true, true, false, 3, {Width("Two words") + 6, 18}},
        // A plastic caption gives its narrowest width (the longest word) and one line.
        {"plastic", true, true, true, 0, {Width("words"), 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both metrics are set in each pass, so the border of 3 from one case does not leak into
        // the next. A border counts on both sides: 3 adds 6 to the width, and the height becomes
        // 12 + 6 = 18.
        style->metrics[kMetricXBorderInZContent] = c.border;
        style->metrics[kMetricYBorderInZContent] = c.border;
        // Layout 8 lacks the single-line flag 16, so the text may break. Without that the plastic
        // case could not shrink to its longest word.
        ZStatic s(window.get(), N("S"), ZCaptionPtr(N("Two words"), 8));
        s.measureWidth = c.measureWidth;
        s.measureHeight = c.measureHeight;
        s.flags.plastic = c.plastic;
        // Starting at -1 shows which sizes were written: a dimension whose measure flag is off
        // must come back as -1.
        int32_t width = -1, height = -1;
        s.MeasureContent(width, height);
        EXPECT_EQ(width, c.expected.width);
        EXPECT_EQ(height, c.expected.height);
    }
}

TEST_F(CaptionControls, MeasuringGivesTheMeasuringDrawersSizesForEveryRoomAndLayout) {
    // Plain captions are measured without a drawer; every caption, room
    // and layout must come out as the measuring drawer measures it, before
    // the window is shown and with its paint context after.
    for (bool shown : {false, true}) {
        // The window is shown at the start of the second pass, so the same 192 combinations run
        // once without and once with a shown window. The order of the two values matters, since
        // the window is not hidden again.
        if (shown) Show();
        for (const char* text : {"Two words", "aaa bbb ccc ddd eee", "", "x", "Group # Step", "Ends "})
            for (int32_t layout : {0, 8, 24, 25})
                for (int32_t room : {0, 12, 13, 40})
                    for (int32_t border : {0, 3}) {
                        SCOPED_TRACE(std::string(text) + ", layout " + std::to_string(layout) + ", room " +
                                     std::to_string(room) + ", border " + std::to_string(border) +
                                     (shown ? ", shown" : ""));
                        style->metrics[kMetricXBorderInZContent] = border;
                        style->metrics[kMetricYBorderInZContent] = border;
                        ZStatic s(window.get(), N("S"), ZCaptionPtr(ZString::FromUTF8(text), layout));
                        // The room is tried as none, exactly one line of 12, one pixel more than a
                        // line, and 40, which holds three lines of 12 with 4 left over.
                        s.MinClientSize.y = room;
                        int32_t width = -1, height = -1;
                        s.MeasureContent(width, height);
                        std::unique_ptr<ZDrawer> drawer = s.CreateMeasuringDrawer();
                        int32_t w = 0, h = 0;
                        ZStyle* scaled = s.GetScaledStyle();
                        // MinClientSize is in unscaled units while the measuring drawer works in
                        // scaled ones, so the room is scaled before it is compared. Without a
                        // scaled style the number is used as it is.
                        ZCaptions::MeasureForRoom(s.GetCaption(), *drawer,
                                                  scaled ? scaled->ScaleY(room) : room, w, h);
                        EXPECT_EQ(width, w);
                        EXPECT_EQ(height, h);
                    }
    }
}

TEST_F(CaptionControls, PlasticSizesWrapTheTextOrWidenForAHeight) {
    // The first argument of ComputePlasticSize tells which size is wanted: 1 gives the height for
    // a width, 0 the width for a height.
    ZMultiLineStatic s(window.get(), N("M"), N("aaa bbb ccc"), 0);
    // Wrapped to 8 characters: two lines.
    EXPECT_EQ(s.ComputePlasticSize(1, Width("aaa bbb ")), 24);
    EXPECT_EQ(s.ComputePlasticSize(1, Width("aaa bbb ccc")), 12);
    // For one line's height the whole text's width.
    EXPECT_EQ(s.ComputePlasticSize(0, 12), Width("aaa bbb ccc"));
    // A height of 36 has room for three lines of 12, so the text may break and needs less than its
    // full width.
    EXPECT_LT(s.ComputePlasticSize(0, 36), Width("aaa bbb ccc"));
}

TEST_F(CaptionControls, ALabelAddsItsSpaceToTheWidthOnly) {
    ZLabel label(window.get(), N("L"), ZCaptionPtr(N("Name"), 24));
    int32_t width = 0, height = 0;
    label.MeasureContent(width, height);
    // The extra space goes to the width alone; the height stays one line of 12.
    EXPECT_EQ(width, Width("Name") + controltest::kLabelSpace);
    EXPECT_EQ(height, 12);
    EXPECT_EQ(label.LayoutPlacement, 1);
    EXPECT_EQ(label.LayoutRatio, (ZPoint{0, 0}));
    // Centring changes three things together: the horizontal ratio goes from 0 to 100, the
    // placement from 1 to 0 and the text alignment from 24 to 25.
    label.SetCentered();
    EXPECT_EQ(label.LayoutRatio.x, 100);
    EXPECT_EQ(label.LayoutPlacement, 0);
    EXPECT_EQ(label.GetCaption()->textAlignment, 25);
}

TEST_F(CaptionControls, StaticsAndColourBoxesHaveTheirSettings) {
    // The last argument decides the horizontal ratio: false sets it to 0, true leaves it at 100,
    // as the second static shows.
    ZStatic s(window.get(), N("S"), ZCaptionPtr(N("x")), false);
    EXPECT_EQ(s.ControlType, 7);
    EXPECT_EQ(s.alpha, 180);
    EXPECT_FALSE(s.flags.tabStop);
    EXPECT_FALSE(s.flags.upperCaseText);
    EXPECT_FALSE(s.flags.showsHotState);
    EXPECT_EQ(s.LayoutRatio.x, 0);
    ZStatic keeps(window.get(), N("K"), ZCaptionPtr(N("x")), true);
    EXPECT_EQ(keeps.LayoutRatio.x, 100);

    // 0x18 is 16 + 8. The multi-line static removes the 16, which would keep the text on one line,
    // and keeps the 8.
    ZMultiLineStatic m(window.get(), N("M"), N("wraps"), 0x18);
    EXPECT_EQ(m.GetCaption()->textAlignment, 8); // the single-line flag is dropped
    EXPECT_EQ(m.LayoutRatio, (ZPoint{100, 100}));

    ZColorBox box(window.get(), N("B"));
    EXPECT_EQ(box.ControlType, 1);
    EXPECT_EQ(box.GetCaption()->textAlignment, 24);
    int32_t width = 0, height = 0;
    box.MeasureContent(width, height);
    // A box without a caption still measures 1 by 1. With a caption it measures the text, as the
    // next measurement shows.
    EXPECT_EQ(width, 1);
    EXPECT_EQ(height, 1);
    box.SetCaption(ZCaptionPtr(N("abc")));
    box.MeasureContent(width, height);
    EXPECT_EQ(width, Width("abc"));
    // Without linkCursor the box gives the same cursor as its window; with it the answer is 4.
    EXPECT_EQ(box.GetCursorAt(ZPoint{}, nullptr), window->GetCursorAt(ZPoint{}, nullptr));
    box.linkCursor = true;
    EXPECT_EQ(box.GetCursorAt(ZPoint{}, nullptr), 4);
}

// --- Painting ---

TEST_F(CaptionControls, ColourBoxesFillWithTheirColourOrTheStyleColour) {
    style->colors[1] = ZColor(0xFF336699u);
    style->colors[3] = ZColor(0xFF00FF00u);
    // One pixel well inside and one in the corner are enough to tell the cases apart: an inset or
    // a rounded corner leaves (0, 0) grey while (10, 10) is filled.
    struct Case {
        const char* name;
        ZColor color;
        int32_t colorIndex, radius, inset;
        uint8_t fillAlpha;
        ZColor inside; // at (10, 10)
        ZColor corner; // at (0, 0)
    };
    // The same grey that PaintAlone fills the bitmap with, so expecting it means the pixel was
    // left alone.
    const ZColor grey(0xFF808080u);
    const Case cases[] = {
        {"own colour", ZColor(0xFFFF0000u), 1, 0, 0, 255, ZColor(0xFFFF0000u), ZColor(0xFFFF0000u)},
        {"transparent takes the index", ZColor(0x00FF0000u), 3, 0, 0, 255, ZColor(0xFF00FF00u),
         ZColor(0xFF00FF00u)},
        {"inset", ZColor(0xFFFF0000u), 1, 0, 2, 255, ZColor(0xFFFF0000u), grey},
        {"rounded", ZColor(0xFFFF0000u), 1, 6, 0, 255, ZColor(0xFFFF0000u), grey},
        {"no fill alpha", ZColor(0xFFFF0000u), 1, 0, 0, 0, grey, grey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZColorBox box(window.get(), N("B"));
        box.Size = ZPoint{30, 20};
        box.ClientRect = ZRect{0, 0, 29, 19};
        // A colour with alpha 0 counts as not set, and the box then takes the style colour at
        // colorIndex. So 0x00FF0000 with index 3 paints the green set above. A fillAlpha of 0 is
        // different: it paints nothing at all.
        box.color = c.color;
        box.colorIndex = c.colorIndex;
        box.cornerRadius = c.radius;
        box.inset = c.inset;
        box.fillAlpha = c.fillAlpha;
        ZBitmap picture = PaintAlone(&box);
        const ZColor inside = picture.At(10, 10), corner = picture.At(0, 0);
        EXPECT_EQ(inside.value, c.inside.value);
        EXPECT_EQ(corner.value, c.corner.value);
    }
}

TEST_F(CaptionControls, TheBackgroundStepOfPlainTypesFillsOnlyWhenHighlighted) {
    // The channels are 32, 64 and 96. Scaling the brightest to 255 multiplies each by 255 / 96,
    // which gives 85, 170 and 255, or 0xFF55AAFF.
    style->colors[1] = ZColor(0xFF204060u); // brightest 96: scaled up to full brightness
    ZStatic s(window.get(), N("S"), ZCaptionPtr(ZString()));
    s.Size = ZPoint{8, 8};
    s.ClientRect = ZRect{0, 0, 7, 7};
    // The style lists here the controls it was asked to paint. It is emptied first so that the
    // check after the loop speaks for types 0 and 1 alone.
    style->painted.clear();
    for (int32_t type : {0, 1}) {
        s.ControlType = type;
        s.flags.highlightBackground = false;
        EXPECT_EQ(PaintAlone(&s).At(3, 3).value, 0xFF808080u);
        s.flags.highlightBackground = true;
        EXPECT_EQ(PaintAlone(&s).At(3, 3).value, 0xFF55AAFFu);
    }
    // Types 0 and 1 fill their own background and do not call on the style, even when highlighted.
    EXPECT_TRUE(style->painted.empty());
    // Other types are the style's.
    s.ControlType = 7;
    // PaintStyleParts passes the style's answer on. Refusing here proves that the false comes from
    // the style and not from the control.
    style->paintAnswer = false;
    ZDrawerToZBitmap drawer(&s, style);
    EXPECT_FALSE(s.PaintStyleParts(&drawer));
    EXPECT_EQ(style->painted, std::vector<ZControl*>{&s});
    style->paintAnswer = true;
}

TEST_F(CaptionControls, PaintingIsClippedToTheClientRectangle) {
    auto* s = new ZStatic(window.get(), N("S"), ZCaptionPtr(N("WWWWWWWWWW"), 24));
    window->Layouts.back()->InsertControl(s);
    Show();
    ZRecordingDrawer drawer(s->Size.x, s->Size.y, s, style);
    // The clip is 5 high, less than one line of 12, so the text would run out of it. Paint has to
    // narrow the clip to the client rectangle and then put this one back.
    drawer.clip = ZRect{0, 0, 20, 5};
    s->Paint(&drawer);
    ASSERT_FALSE(drawer.calls.empty());
    EXPECT_EQ(drawer.clip, (ZRect{0, 0, 20, 5})); // restored afterwards
    // Outside the client rectangle nothing is drawn at all.
    ZRecordingDrawer outside(s->Size.x, s->Size.y, s, style);
    // The right edge belongs to the rectangle, so the first column outside is right + 1. The two
    // areas do not meet, and Paint must make no drawing call.
    outside.clip = ZRect{s->ClientRect.right + 1, 0, s->ClientRect.right + 10, 5};
    s->Paint(&outside);
    EXPECT_TRUE(outside.calls.empty());
}

TEST_F(CaptionControls, VerticalTextIsRenderedOnceAndAgainAfterAReleaseOrAChange) {
    ZStatic s(window.get(), N("S"), ZCaptionPtr(N("plain")));
    // There is no mask until a vertical text is set for the first time.
    EXPECT_EQ(s.GetVerticalMask(), nullptr);
    s.SetVerticalText(N("Up"), true);
    int32_t width = 0, height = 0;
    s.MeasureContent(width, height);
    // Two characters turned: one line high across, two advances down.
    EXPECT_EQ(width, 12);
    // The height is the unturned text's width: two characters of 7 each give 14.
    EXPECT_EQ(height, 14);
    EXPECT_EQ(ZCaptions::ImageKind(s.GetCaption().Get()), kCaptionMask);
    // The caption points at the control's own mask instead of holding a copy, so a mask rendered
    // again shows up without a new caption.
    EXPECT_EQ(ZCaptions::Fields(s.GetCaption().Get()).mask, s.GetVerticalMask());
    s.ReleasePaintCache();
    // Releasing empties the mask but keeps the object, so the pointer in the caption stays valid.
    // The next measurement renders into it again.
    EXPECT_EQ(s.GetVerticalMask()->GetWidth(), 0);
    s.SetVerticalText(N("Longer"), false);
    s.MeasureContent(width, height);
    EXPECT_EQ(height, Width("Longer"));
    // An empty text leaves the caption on the now empty mask: nothing shows.
    s.SetVerticalText(ZString(), true);
    s.MeasureContent(width, height);
    EXPECT_EQ(s.GetVerticalMask()->GetWidth(), 0);
    EXPECT_EQ(ZCaptions::Fields(s.GetCaption().Get()).mask, s.GetVerticalMask());
    EXPECT_EQ(width, 0);
}

// --- Captions ---

TEST_F(CaptionControls, SettingTheSameCaptionKeepsItAndRepaints) {
    auto* s = new ZStatic(window.get(), N("S"), ZCaptionPtr(N("Status")));
    window->Layouts.back()->InsertControl(s);
    Show();
    // Holding a second reference lets the test tell an unchanged caption from an equal copy:
    // SharesWith compares the shared object, not the text.
    ZCaptionPtr held = s->GetCaption();
    // The argument is a reference to the control's own caption. SetCaption must cope with being
    // given the very object it is about to replace.
    s->SetCaption(*s->GetCaptionRef());
    EXPECT_EQ(Text(s->GetCaption()).ToStdString(), "Status");
    EXPECT_TRUE(s->GetCaption().SharesWith(held));
    EXPECT_TRUE(window->PendingFlag);
    // AssignCaption changes without a repaint.
    Paint();
    s->AssignCaption(ZCaptionPtr(N("Quiet")));
    // The paint just before has cleared the pending flag that SetCaption left; otherwise this
    // check could not tell whether AssignCaption asked for a repaint.
    EXPECT_FALSE(window->PendingFlag);
    EXPECT_EQ(Text(s->GetCaption()).ToStdString(), "Quiet");
}

TEST_F(CaptionControls, ReadingAnElementUnsharesTheCaption) {
    ZCaptionPtr shared(N("before"));
    ZStatic s(window.get(), N("S"), shared);
    // The control and the local handle start out with one shared caption. Reading the element must
    // give the control its own copy before changing it, or "before" would turn into "after" for
    // each other holder too.
    EXPECT_TRUE(s.GetCaption().SharesWith(shared));
    ZXMLItem element(N("static"));
    element.SetAttribute(ZHashedName::FromNarrow("text"), ZVariant(N("after")));
    element.SetAttribute(ZHashedName::FromNarrow("alignment"), ZVariant(N("right,center")));
    // The alignment text holds both directions; "right,center" must come out as alignment 2.
    s.ReadProperties(element);
    EXPECT_EQ(Text(shared).ToStdString(), "before");
    EXPECT_EQ(Text(s.GetCaption()).ToStdString(), "after");
    EXPECT_EQ(ZCaptions::Fields(s.GetCaption().Get()).alignment, 2);
}

TEST_F(CaptionControls, MaskCaptionsShowTheMaskInTheStyleColour) {
    ZAlphaMask mask;
    mask.SetSize({4, 4});
    // The second argument is the style colour index and the third the image alignment, as the
    // checks show.
    const ZCaptionPtr only = CreateMaskCaption(&mask, 3, 5);
    EXPECT_TRUE(Text(only).IsEmpty());
    EXPECT_EQ(ZCaptions::ImageKind(only.Get()), kCaptionMask);
    EXPECT_EQ(ZCaptions::Fields(only.Get()).iconColorIndex, 3);
    EXPECT_EQ(only->imageAlignment, 5);
    const ZCaptionPtr both = CreateTextMaskCaption("Text", &mask, 2, kImageAbove);
    EXPECT_EQ(Text(both).ToStdString(), "Text");
    // The caption keeps the address of the mask, so the mask has to live at least as long as the
    // captions that show it.
    EXPECT_EQ(ZCaptions::Fields(both.Get()).mask, &mask);
    EXPECT_EQ(ZCaptions::Fields(both.Get()).imagePosition, kImageAbove);
}

// --- Labelled rows ---

TEST_F(CaptionControls, LabelledRowsPairLabelAndControlInAGrid) {
    ZGenericControl panel(window.get(), N("P"));
    auto* first = new ZStatic(&panel, N("Name"), ZCaptionPtr(N("v")));
    auto* second = new ZStatic(&panel, N("Size"), ZCaptionPtr(N("w")));
    ZLabel* a = AddLabeledControl(&panel, ZCaptionPtr(N("Name:")), first);
    ZLabel* b = AddLabeledControl(&panel, ZCaptionPtr(N("Size:")), second);
    // The first call finds no layout and makes the grid; the second has to find that grid and add
    // a row to it.
    ASSERT_EQ(panel.Layouts.size(), 1u); // one grid made for both rows
    auto* grid = dynamic_cast<ZGridLayout*>(panel.Layouts[0].get());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetColumns(), 2);
    // Cells are addressed by column and then row: labels stand in column 0, their controls in
    // column 1.
    EXPECT_EQ(grid->GetCell(0, 0), a);
    EXPECT_EQ(grid->GetCell(1, 0), first);
    EXPECT_EQ(grid->GetCell(0, 1), b);
    EXPECT_EQ(grid->GetCell(1, 1), second);
    // The label's name is built from the control's name plus "Label", not from the caption, which
    // has a colon.
    EXPECT_EQ(a->name.ToStdString(), "NameLabel");
    EXPECT_EQ(a->LayoutRatio, (ZPoint{0, 0}));
    EXPECT_EQ(first->LayoutRatio.x, 100);
    // The control keeps its label as its companion, and this link is how disabling the control
    // also reaches the label.
    EXPECT_EQ(first->Companion, a);
    // The label follows the control's enabled state.
    first->SetEnabled(false);
    EXPECT_FALSE(a->flags.enabled);
}

TEST_F(CaptionControls, LabelledRowsJoinALayoutThatIsThere) {
    auto* field = new ZStatic(window.get(), N("Field"), ZCaptionPtr(N("v")));
    AddLabeledControl(window.get(), ZCaptionPtr(N("Field:")), field);
    // The window already has a layout from the fixture. Label and field both go into it, and no
    // grid is made.
    ASSERT_EQ(window->Layouts.size(), 1u);
    EXPECT_EQ(window->Layouts[0]->Count(), 2);
}

// --- Elements ---

TEST_F(CaptionControls, ElementsBuildTheStatics) {
    auto layout = controltest::ParseXml("<w><vertical>"
                                        "<static id=\"s\" text=\"One\"/>"
                                        "<label id=\"l\" text=\"Two\"/>"
                                        "<multilinestatic id=\"m\" text=\"Three four\"/>"
                                        "</vertical></w>");
    ZControl::CreateChildren(window.get(), *layout, false);
    // The expected settings are those the constructors give, so an element without further
    // attributes must end up like a control made in code.
    struct Case {
        const char* id;
        int32_t type, ratioX, ratioY, textLayout;
        uint8_t alpha;
    };
    const Case cases[] = {
        {"s", 7, 0, 100, 24, 180},
        {"l", 7, 0, 0, 24, 180},
        {"m", 7, 100, 100, 8, 180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Labels and multi-line statics are statics too, so one cast serves all three. The exact
        // types of the other two are checked after the loop.
        auto* control = dynamic_cast<ZStatic*>(testsupport::FindControl(window.get(), c.id));
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->ControlType, c.type);
        EXPECT_EQ(control->LayoutRatio, (ZPoint{c.ratioX, c.ratioY}));
        EXPECT_EQ(control->GetCaption()->textAlignment, c.textLayout);
        EXPECT_EQ(control->alpha, c.alpha);
        EXPECT_FALSE(control->flags.tabStop);
    }
    EXPECT_NE(dynamic_cast<ZLabel*>(testsupport::FindControl(window.get(), "l")), nullptr);
    EXPECT_NE(dynamic_cast<ZMultiLineStatic*>(testsupport::FindControl(window.get(), "m")), nullptr);
}

// --- Threads ---

// Records on which thread its repaint was asked.
class ThreadLabel : public ZLabel {
public:
    using ZLabel::ZLabel;
    // The vector has no lock. The test counts on this override being reached on the GUI thread,
    // and checks the recorded ids for it.
    void Invalidate() override {
        threads.push_back(std::this_thread::get_id());
        ZLabel::Invalidate();
    }
    std::vector<std::thread::id> threads;
};

TEST_F(CaptionControls, AWorkerReplacesTheCaptionWhileTheGuiThreadPaints) {
    // Registering this thread is what lets a control see that a call comes from another one. The
    // registration is global and is therefore cleared at the end of the test.
    ZControl::SetGuiThread(std::this_thread::get_id());
    auto* status = new ThreadLabel(window.get(), N("Status"), ZCaptionPtr(N("Idle"), 24));
    window->Layouts.back()->InsertControl(status);
    Show();
    // Showing the window may have recorded repaints of its own; they are dropped so that what
    // follows comes from the worker.
    status->threads.clear();

    std::atomic<bool> done{false};
    std::thread worker([&] {
        // Even rounds set "Installing", odd ones "Downloading". "Finished" comes after the loop,
        // so the last caption is known whatever the timing.
        for (int32_t i = 0; i < 400; ++i)
            status->SetCaption(ZCaptionPtr(ZString::FromNarrow(i % 2 ? "Downloading" : "Installing"), 24));
        status->SetCaption(ZCaptionPtr(N("Finished"), 24));
        done = true;
    });
    int32_t paints = 0;
    // At least five paints run even if the worker ends before the first one, and painting goes on
    // for as long as the worker is busy.
    while (!done || paints < 5) {
        // The local handle keeps this caption alive while its text is read, even if the worker
        // puts in another one meanwhile. The text must be one of the four whole captions, not a
        // mixture.
        ZCaptionPtr shown = status->GetCaption();
        const std::string text = Text(shown).ToStdString();
        EXPECT_TRUE(text == "Idle" || text == "Downloading" || text == "Installing" || text == "Finished")
            << text;
        // The qualified call skips the recording override, so the loop's own repaints do not show
        // up in the list.
        status->ZLabel::Invalidate();
        window->PaintNow();
        ++paints;
    }
    worker.join();
    // The worker only recorded what is dirty; the repaint it asks for runs here.
    EXPECT_TRUE(status->threads.empty());
    // The list is empty before this call and filled after it, which shows that the worker's
    // request was posted and not run on the worker.
    RunPosted();
    ASSERT_FALSE(status->threads.empty());
    for (std::thread::id id : status->threads)
        EXPECT_EQ(id, std::this_thread::get_id());
    EXPECT_EQ(Text(status->GetCaption()).ToStdString(), "Finished");
    ZControl::ClearGuiThread();
}

TEST_F(CaptionControls, AWorkerEnablesAndDisablesWhileTheGuiThreadPaints) {
    ZControl::SetGuiThread(std::this_thread::get_id());
    auto* status = new ZStatic(window.get(), N("Status"), ZCaptionPtr(N("Idle"), 24));
    window->Layouts.back()->InsertControl(status);
    Show();
    std::atomic<bool> done{false};
    std::thread worker([&] {
        // The last round, 399, is odd and enables the control, so the final call really changes
        // the state and the test ends with a known result: disabled.
        for (int32_t i = 0; i < 400; ++i)
            status->SetEnabled(i % 2 != 0);
        status->SetEnabled(false);
        done = true;
    });
    int32_t paints = 0;
    while (!done || paints < 5) {
        status->ZControl::Invalidate();
        window->PaintNow();
        ++paints;
    }
    worker.join();
    ZControl::ClearGuiThread();
    RunPosted();
    // The flags are the return value; the byte passed in is a second result that this test does
    // not look at.
    uint8_t state = 0;
    EXPECT_EQ(status->GetStateFlags(&state) & kControlEnabled, 0);
}

TEST_F(CaptionControls, AWorkerCaptionMarksTheControlDirtyForTheNextPaint) {
    ZControl::SetGuiThread(std::this_thread::get_id());
    auto* status = new ZStatic(window.get(), N("Status"), ZCaptionPtr(N("Idle"), 24));
    window->Layouts.back()->InsertControl(status);
    Show();
    EXPECT_FALSE(window->PendingFlag);
    // The thread is joined at once, so nothing runs side by side here. The test looks only at what
    // a call from another thread leaves behind.
    std::thread([&] { status->SetCaption(ZCaptionPtr(N("Busy"), 24)); }).join();
    // These checks come before RunPosted, so the flags must have been set by the worker's call
    // itself and not by the posted repaint.
    EXPECT_TRUE(window->PendingFlag);
    EXPECT_TRUE(status->DirtyFlag);
    ZControl::ClearGuiThread();
    RunPosted();
}

} // namespace captiontest
