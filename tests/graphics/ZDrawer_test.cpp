/*
 * Checks what the drawer base class does itself: passing style queries on with the control and its
 * state, turning alternative blit forms into the overridable ones, and narrowing and restoring the
 * clip through a scope object. A recording drawer stands in for a real surface and keeps its last
 * arguments, while an echoing style returns values built from the question, so a wrong index or
 * state shows up in the answer. The lookups between blend mode or layout numbers and their names
 * are covered at the end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/ZBitmap.h"
#include "graphics/ZDrawer.h"

namespace {

// A drawer that keeps its clip and records the blits the base forwards to.
class RecordingDrawer : public ZDrawer {
public:
    using ZDrawer::StretchBlt;
    using ZDrawer::ZDrawer;

    std::vector<std::string> calls;
    ZRect clip{0, 0, 99, 99};
    ZRect lastRect;
    ZPoint lastOrigin;
    ZColor lastColor;

    int32_t GetWidth() override { return 100; }
    int32_t GetHeight() override { return 100; }
    ZRect GetClipRect() override { return clip; }
    // Setting the clip is recorded as well as stored, so a test can prove that no set took place.
    // Tests that assign clip directly leave no record.
    void SetClipRect(const ZRect& r) override {
        clip = r;
        calls.push_back("SetClipRect");
    }
    // An empty body leaves nothing in calls, so a call that went astray to one of these would show
    // up as a missing entry.
    void PatBlt(ZRect, const ZBitmap&, ZRect, uint8_t, ZBlendMode) override {}
    void BitBlt(ZRect r, const ZBitmap&, ZPoint o, uint8_t, ZBlendMode) override {
        calls.push_back("BitBlt");
        lastRect = r;
        lastOrigin = o;
    }
    void AlphaMask(ZRect r, const ZAlphaMask&, ZPoint o, ZColor c, ZBlendMode) override {
        calls.push_back("AlphaMask");
        lastRect = r;
        lastOrigin = o;
        lastColor = c;
    }
    // The using declaration at the top of the class keeps the ZRectD overload callable here; this
    // override alone would hide it. That overload ends in this one.
    void StretchBlt(ZRect r, const ZBitmap&, ZRect, uint8_t, ZBlendMode) override {
        calls.push_back("StretchBlt");
        lastRect = r;
    }
    void StretchBltH(ZRect, const ZBitmap&, ZRect, uint8_t, ZBlendMode) override {}
    void StretchBltV(ZRect, const ZBitmap&, ZRect, uint8_t, ZBlendMode) override {}
    void RotatedBlt(ZRect, const ZBitmap&, ZRect, float, uint8_t, ZBlendMode) override {}
    void StretchBltArc(ZRect, const ZBitmap&, ZRect, double, double, uint8_t, ZBlendMode) override {}
    void AlignedTextOut(const ZFont&, ZRect, const ZString&, uint8_t, ZColor, ZBlendMode) override {}
    void LineTo(const ZPoint&, const ZPen&) override {}
    void Line(const ZPoint&, const ZPoint&, const ZPen&) override {}
    void LineToF(ZPointD, const ZPen&) override {}
    void LineF(ZPointD, ZPointD, const ZPen&) override {}
    void EndLineTo() override {}
    void Rectangle(ZRect, ZColor, ZBlendMode) override {}
    void FillRectangle(ZRect, ZColor, ZBlendMode) override {}
    void FillRectangleGradient(ZRect, ZColor, ZColor, int32_t, ZBlendMode) override {}
    void RoundRectangle(ZRect, int32_t, ZColor, ZBlendMode) override {}
    void FillRoundRectangle(ZRect, int32_t, ZColor, ZBlendMode) override {}
    void Circle(ZPoint, int32_t, ZColor, ZBlendMode) override {}
    void FillCircle(ZPoint, int32_t, ZColor, ZBlendMode) override {}
    void FillTriangle(ZPoint, ZPoint, ZPoint, ZColor, ZBlendMode) override {}
    void PolyLine(const ZPointArray&, const ZPen&, const ZPoint&) override {}
    void PolyLineF(const ZPointDArray&, const ZPen&, const ZPoint&) override {}
    void FillPolygon(const ZPointArray&, ZColor, ZBlendMode, const ZPoint&) override {}
    void FillPolygon(const ZPointDArray&, ZColor, ZBlendMode, const ZPoint&) override {}
    void PaintHorizontalPolyLine(const ZPointDArray&, const ZPen&, const ZPoint&) override {}
    void PaintHorizontalGraph(ZPointDArray&, int32_t, ZColorSource&, ZBlendMode, const ZPoint&) override {}
    void PaintHorizontalIntervalGraph(ZPointDArray&, const ZPointDArray&, ZColor, ZBlendMode,
                                      const ZPoint&) override {}
    void SetPixel(const ZPoint&, ZColor) override {}
};

class TestControl : public ZDrawerControl {
public:
    uint8_t GetStateFlags() const override { return kControlEnabled | kControlHot; }
    int32_t GetFontIndex() const override { return 3; }
};

// A style that answers with what it was asked, so forwarding shows.
class EchoStyle : public ZDrawerStyle {
public:
    ZDrawerControl* lastControl = nullptr;
    // Starts at a value no test asks for, so a query that never reached the style is noticed.
    int32_t lastIndex = -99;
    uint8_t lastState = 0;

    ZFont* GetFont(int32_t index, ZDrawerControl* control) override {
        lastIndex = index;
        lastControl = control;
        // The address of a byte serves as a distinct token for the font and is compared, not read
        // through. The index must lie in 0..7, so the drawer has to replace -1 before it asks.
        return reinterpret_cast<ZFont*>(&fonts[index]);
    }
    ZColor GetColor(int32_t index, ZDrawerControl* control, uint8_t state) override {
        lastControl = control;
        lastState = state;
        return ZColor(0xFF000000u | (uint32_t)index);
    }
    ZColor GetContrastColor(ZColor color, ZDrawerControl*, uint8_t state) override {
        lastState = state;
        // Inverts red, green and blue and leaves alpha alone: 0x80FF0000 becomes 0x8000FFFF.
        return ZColor(color.value ^ 0xFFFFFF);
    }
    ZBitmap* GetStdBitmap(int32_t index, ZDrawerControl*, uint8_t state) override {
        lastIndex = index;
        lastState = state;
        return &bitmap;
    }
    int32_t GetMetric(int32_t index) override { return index * 10; }
    int32_t ScaleX(int32_t length) override { return ScaleLength(length, 1.5); }
    // A factor this close to 1 must leave lengths alone, while the 1.5 of ScaleX must round them.
    int32_t ScaleY(int32_t length) override { return ScaleLength(length, 1.005); }

    char fonts[8] = {};
    ZBitmap bitmap;
};

// The state comes from the control until SetControlState replaces it; later queries then hand the
// style the new state. The assertions depend on this order, since the style remembers just the
// latest query.
TEST(ZDrawer, StyleQueriesForwardWithControlAndState) {
    TestControl control;
    EchoStyle style;
    RecordingDrawer d(&control, &style);
    EXPECT_EQ(d.GetControlState(), kControlEnabled | kControlHot);

    EXPECT_EQ(d.GetColor(7).value, 0xFF000007u);
    EXPECT_EQ(style.lastControl, &control);
    EXPECT_EQ(style.lastState, kControlEnabled | kControlHot);
    d.SetControlState(kControlPressed);
    EXPECT_EQ(d.GetControlState(), kControlPressed);
    EXPECT_EQ(d.AdjustColor(0x80FF0000).value, 0x8000FFFFu);
    EXPECT_EQ(style.lastState, kControlPressed);
    EXPECT_EQ(d.GetBitmap(2), &style.bitmap);
    EXPECT_EQ(style.lastIndex, 2);
    EXPECT_EQ(d.GetMetric(3), 30);
    EXPECT_EQ(d.ScaleX(11), 16); // rint(16.5) rounds to even
    EXPECT_EQ(d.ScaleY(11), 11); // within 0.01 of 1: unchanged
}

// With a control, -1 becomes the control's own index, 3; without one it becomes 0. Other indices,
// such as 5, pass through unchanged.
TEST(ZDrawer, FontMinusOneIsTheControlsFont) {
    EchoStyle style;
    TestControl control;
    RecordingDrawer withControl(&control, &style);
    EXPECT_EQ(withControl.GetFont(-1), reinterpret_cast<ZFont*>(&style.fonts[3]));
    EXPECT_EQ(style.lastIndex, 3);
    RecordingDrawer withoutControl(nullptr, &style);
    EXPECT_EQ(withoutControl.GetFont(-1), reinterpret_cast<ZFont*>(&style.fonts[0]));
    EXPECT_EQ(style.lastControl, nullptr);
    EXPECT_EQ(withoutControl.GetFont(5), reinterpret_cast<ZFont*>(&style.fonts[5]));
}

// With neither style nor control, pointers come back null, state and metrics 0, and lengths and
// colours as they were given.
TEST(ZDrawer, WithoutStyleTheQueriesAnswerPlainly) {
    RecordingDrawer d(nullptr, nullptr);
    EXPECT_EQ(d.GetControlState(), 0);
    EXPECT_EQ(d.GetIcon(1), nullptr);
    EXPECT_EQ(d.GetFont(-1), nullptr);
    EXPECT_EQ(d.GetMetric(2), 0);
    EXPECT_EQ(d.ScaleX(17), 17);
    EXPECT_EQ(d.AdjustColor(0x12345678).value, 0x12345678u);
}

TEST(ZDrawer, FloatingStretchRoundsTiesToEven) {
    struct Case {
        ZRectD in;
        ZRect out;
    } cases[] = {
        {{0.5, 0.5, 9.5, 9.5}, {0, 0, 10, 10}},
        {{1.5, 2.5, 3.49, 3.51}, {2, 2, 3, 4}},
        {{-0.5, -1.5, -2.5, 0.0}, {0, -2, -2, 0}},
    };
    ZBitmap source(ZSize{2, 2});
    for (const auto& c : cases) {
        RecordingDrawer d(nullptr, nullptr);
        d.StretchBlt(c.in, source, ZRect{0, 0, 1, 1}, 255, kBlendCopy);
        ASSERT_EQ(d.calls, std::vector<std::string>{"StretchBlt"});
        EXPECT_EQ(d.lastRect, c.out);
    }
}

TEST(ZDrawer, ReferenceFormsForwardToTheValueForms) {
    RecordingDrawer d(nullptr, nullptr);
    ZBitmap source(ZSize{2, 2});
    // Ends in the overridden BitBlt exactly once, with rectangle and origin unchanged.
    d.BitBltRef(ZRect{1, 2, 3, 4}, source, ZPoint{5, 6}, 255, kBlendAlphaBlend);
    EXPECT_EQ(d.lastRect, (ZRect{1, 2, 3, 4}));
    EXPECT_EQ(d.lastOrigin, (ZPoint{5, 6}));
    // The recording drawer never reads the mask.
    const ZAlphaMask* mask = reinterpret_cast<const ZAlphaMask*>(&source);
    d.AlphaMaskRef(ZRect{7, 8, 9, 10}, *mask, ZPoint{1, 1}, ZColor(0x80112233), kBlendAlphaBlend);
    EXPECT_EQ(d.calls, (std::vector<std::string>{"BitBlt", "AlphaMask"}));
    EXPECT_EQ(d.lastRect, (ZRect{7, 8, 9, 10}));
    EXPECT_EQ(d.lastColor.value, 0x80112233u);
}

// Narrowing intersects: 10,10,50,50 with 0,20,30,90 leaves 10,20,30,50. Leaving the block must
// bring back the clip from before the scope, however many sets came between.
TEST(ZDrawerClip, NarrowsAndRestores) {
    RecordingDrawer d(nullptr, nullptr);
    d.clip = {10, 10, 50, 50};
    {
        ZDrawerClip scope(&d, ZRect{0, 20, 30, 90}, true);
        EXPECT_FALSE(scope.IsNothingVisible());
        EXPECT_EQ(d.clip, (ZRect{10, 20, 30, 50}));
        // A second Set intersects with the clip saved at construction.
        scope.Set(ZRect{40, 0, 60, 60}, true);
        EXPECT_EQ(d.clip, (ZRect{40, 10, 50, 50}));
        // With false the rectangle replaces the clip outright, even though it lies outside the
        // saved one.
        scope.Set(ZRect{0, 0, 5, 5}, false);
        EXPECT_EQ(d.clip, (ZRect{0, 0, 5, 5}));
    }
    EXPECT_EQ(d.clip, (ZRect{10, 10, 50, 50}));
}

// When the intersection is empty the clip is not set at all, so the caller has to ask
// IsNothingVisible before painting; the drawer would still accept output inside the old clip.
// Restore then has nothing to undo.
TEST(ZDrawerClip, OutsideRectangleSetsNothingVisibleAndKeepsTheClip) {
    RecordingDrawer d(nullptr, nullptr);
    d.clip = {10, 10, 50, 50};
    {
        ZDrawerClip scope(&d, ZRect{60, 60, 70, 70}, true);
        EXPECT_TRUE(scope.IsNothingVisible());
        EXPECT_EQ(d.clip, (ZRect{10, 10, 50, 50}));
        scope.Restore();
    }
    EXPECT_TRUE(d.calls.empty()); // neither the scope nor its end touched the clip
    {
        ZDrawerClip scope(&d, ZRect{20, 20, 30, 30}, true);
        scope.Restore();
        EXPECT_EQ(d.clip, (ZRect{10, 10, 50, 50}));
        // Cleared after the explicit Restore, so any entry found below must come from the scope's
        // destructor.
        d.calls.clear();
    }
    EXPECT_TRUE(d.calls.empty()); // restored once only
}

TEST(ZBlendMode, NamesAreTheTextForm) {
    EXPECT_EQ(GetBlendModeName(kBlendNone), "None");
    EXPECT_EQ(GetBlendModeName(kBlendColorMulSaturation), "ColorMulSaturation");
    EXPECT_EQ(GetBlendModeName(kBlendCopy), "Copy");
    EXPECT_EQ(GetBlendModeName(kBlendDarkenByContrast), "DarkenByContrast");
    EXPECT_TRUE(GetBlendModeName(27).IsEmpty());
    // The round trip needs names that stay distinct when case is ignored, because the lookup below
    // accepts lower case; two modes sharing a name would both yield the same number.
    for (int32_t m = 0; m < kBlendModeCount; ++m)
        EXPECT_EQ(FindBlendMode(GetBlendModeName(m)), m);
    EXPECT_EQ(FindBlendMode("alphablend"), kBlendAlphaBlend);
    // An unknown name gives -1, which is not a valid mode, so callers can tell it from kBlendNone.
    EXPECT_EQ(FindBlendMode("Nothing"), -1);
    EXPECT_EQ(GetBitmapLayoutName(kLayoutVPattern), "VPattern");
    EXPECT_EQ(FindBitmapLayout("disabled"), kLayoutDisabled);
}

} // namespace
