// The picking area: its bitmaps per mode, taking a colour, the presses and
// drags that set its components, and what it paints.

#include <gtest/gtest.h>

#include "editors/ZColorArea.h"
#include "tests/editors/EditorFixture.h"

namespace colorareatest {

using editortest::ChangeCounter;
using editortest::N;

using editortest::HSV;

// Drives a picking area with simulated mouse input and direct field writes, then checks its three
// colour bytes, its two bitmaps and the painted window. The fixture shows the area in a window, so
// presses and drags can be given relative to its corner. Input changes the bytes at once, while
// the change events wait until RunPosted delivers them to the counter. Writing a byte directly
// leaves the bitmaps as they were, so a test must call SetMode or the render methods before it
// looks at pixels.
class ColorArea : public editortest::EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        // The area goes in before ShowAt, because layout gives it the origin that the mouse
        // helpers add to their offsets.
        area = Add(new ZColorArea(window.get(), N("field")));
        area->OnChange().Connect(&changes, &ChangeCounter::On);
        ShowAt(ZPoint{400, 300});
    }
    int32_t Press(int32_t dx, int32_t dy) { return Mouse(EventLeftDown, At(area, dx, dy), kButtonLeft); }
    // Reports the left button as held, which sets it apart from the plain move in
    // MovesWithoutAPressChangeNothing.
    int32_t Drag(int32_t dx, int32_t dy) { return Mouse(EventMouseMove, At(area, dx, dy), kButtonLeft); }
    void Release(int32_t dx, int32_t dy) { Mouse(EventLeftUp, At(area, dx, dy)); }

    ZColorArea* area = nullptr;
    ChangeCounter changes;
};

TEST_F(ColorArea, StartsAtHueZeroHalfSaturationHalfValueInHueMode) {
    EXPECT_EQ(area->hue, 0);
    EXPECT_EQ(area->saturation, 128);
    EXPECT_EQ(area->value, 128);
    EXPECT_EQ(area->mode, ZColorArea::kHueStrip);
    int32_t w = 0, h = 0;
    style->scale = 2; // the bitmaps are drawn pixel for pixel at every scale
    area->MeasureContent(w, h);
    EXPECT_EQ(w, 312);
    EXPECT_EQ(h, 256);
    EXPECT_EQ(area->field.GetSize(), (ZSize{256, 256}));
    EXPECT_EQ(area->strip.GetSize(), (ZSize{24, 256}));
}

TEST_F(ColorArea, RendersEachModeWithTheLargestComponentAtTheTop) {
    area->hue = 40;
    area->saturation = 200;
    area->value = 100;
    for (int32_t mode = 0; mode < 3; ++mode) {
        SCOPED_TRACE(mode);
        // The bytes above were written directly, so SetMode has to redraw the field even on the
        // first pass, which asks for the mode already set.
        area->SetMode(mode);
        for (int32_t i : {0, 17, 128, 255}) {
            const uint8_t c = (uint8_t)i;
            // Component i lies on row 255 - i, so 255 is on row 0. Columns 0 and 23 are the edges
            // of the 24-pixel strip.
            const ZColor strip = mode == 0 ? HSV(c, 255, 255) : mode == 1 ? HSV(40, c, 100) : HSV(40, 200, c);
            for (int32_t x : {0, 23})
                EXPECT_EQ(area->strip.At(x, 255 - i), strip) << i;
        }
        // The last two points are uneven, so swapped axes would show; (30, 220) is read at column
        // 30, row 35.
        for (auto [x, y] : {std::pair{0, 0}, {255, 255}, {30, 220}, {200, 9}}) {
            const uint8_t bx = (uint8_t)x, by = (uint8_t)y;
            const ZColor field = mode == 0   ? HSV(40, bx, by)
                                 : mode == 1 ? HSV(bx, 200, by)
                                             : HSV(bx, by, 100);
            EXPECT_EQ(area->field.At(x, 255 - y), field) << x << "," << y;
        }
    }
    area->SetMode(3); // no such mode: kept out
    EXPECT_EQ(area->mode, 2);
}

TEST_F(ColorArea, BlackKeepsHueAndSaturationAndGreyKeepsHue) {
    // Blue is at 240 degrees, and 240 * 255 / 360 = 170. The later steps build on it: black has no
    // hue or saturation and grey has no hue, so the bytes already held must stay instead of
    // dropping to 0.
    area->SetColor(ZColor(0xFF0000FFu)); // saturated blue
    EXPECT_EQ(area->hue, 170);
    EXPECT_EQ(area->saturation, 255);
    EXPECT_EQ(area->value, 255);
    area->SetColor(ZColor(0xFF000000u));
    EXPECT_EQ(area->hue, 170);
    EXPECT_EQ(area->saturation, 255);
    EXPECT_EQ(area->value, 0);
    area->SetColor(ZColor(0xFF808080u));
    EXPECT_EQ(area->hue, 170);
    EXPECT_EQ(area->saturation, 0);
    EXPECT_EQ(area->value, 128);
    // The bitmaps follow the new bytes.
    EXPECT_EQ(area->field.At(255, 0), HSV(170, 255, 255));
}

TEST_F(ColorArea, PressesSetTheFieldOrTheStripComponent) {
    struct Case {
        const char* name;
        int32_t x, y;
        uint8_t saturation, value, hue; // mode 0: saturation over x, value up, hue in the strip
    };
    // Up to x = 263 a press belongs to the field, with x clamped to 255; from 264 on it belongs to
    // the strip. The vertical component is 255 - y, so y = 55 gives 200.
    const Case cases[] = {
        {"field corner", 0, 255, 0, 0, 0},
        {"last field column", 255, 0, 255, 255, 0},
        {"gap left of the markers", 256, 55, 255, 200, 0},
        {"gap end", 263, 55, 255, 200, 0},
        {"first marker column", 264, 55, 128, 128, 200},
        {"strip", 280, 0, 128, 128, 255},
        {"right marker", 304, 255, 128, 128, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        area->hue = 0;
        area->saturation = area->value = 128;
        changes.count = 0;
        EXPECT_EQ(Press(c.x, c.y), 1);
        Release(c.x, c.y);
        RunPosted();
        EXPECT_EQ(area->saturation, c.saturation);
        EXPECT_EQ(area->value, c.value);
        EXPECT_EQ(area->hue, c.hue);
        EXPECT_EQ(changes.count, 1);
    }
}

TEST_F(ColorArea, DragsOutsideTheAreaClamp) {
    Press(100, 100);
    // x = -40 clamps to column 0 and y = -30 to row 0, which is value 255. In the next drag only y
    // is out of range, so saturation follows x = 150.
    Drag(-40, -30);
    EXPECT_EQ(area->saturation, 0);
    EXPECT_EQ(area->value, 255);
    Drag(150, 900);
    EXPECT_EQ(area->saturation, 150);
    EXPECT_EQ(area->value, 0);
    Release(150, 900);
    // From the strip on, the strip component clamps likewise.
    Press(280, 10);
    Drag(350, -5);
    EXPECT_EQ(area->hue, 255);
    Drag(350, 400);
    EXPECT_EQ(area->hue, 0);
    Release(350, 400);
    RunPosted();
    // Two presses and four drags report one change each; the releases add none.
    EXPECT_EQ(changes.count, 6);
}

TEST_F(ColorArea, MovesWithoutAPressChangeNothing) {
    EXPECT_EQ(Mouse(EventMouseMove, At(area, 10, 10)), 1);
    RunPosted();
    EXPECT_EQ(area->saturation, 128);
    EXPECT_EQ(area->value, 128);
    // The zero count also shows that building and showing the area reports no change.
    EXPECT_EQ(changes.count, 0);
}

TEST_F(ColorArea, PressesInOtherModesSetTheirComponents) {
    struct Case {
        int32_t mode;
        int32_t x, y;
        uint8_t hue, saturation, value; // after the press, from 0, 128, 128
    };
    // Rows turn into components as 255 - y here too: 5 gives 250, 13 gives 242 and 30 gives 225.
    const Case cases[] = {
        {ZColorArea::kSaturationStrip, 40, 55, 40, 128, 200}, // hue over x, value up
        {ZColorArea::kSaturationStrip, 300, 5, 0, 250, 128},  // the strip: saturation
        {ZColorArea::kValueStrip, 12, 13, 12, 242, 128},      // hue over x, saturation up
        {ZColorArea::kValueStrip, 270, 30, 0, 128, 225},      // the strip: value
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        area->hue = 0;
        area->saturation = area->value = 128;
        area->SetMode(c.mode);
        Press(c.x, c.y);
        Release(c.x, c.y);
        EXPECT_EQ(area->hue, c.hue);
        EXPECT_EQ(area->saturation, c.saturation);
        EXPECT_EQ(area->value, c.value);
    }
}

TEST_F(ColorArea, PaintsFieldMarkerStripAndStripMarkers) {
    // Saturation 100, value 255: a light pixel, so the marker is black.
    area->hue = 0;
    // In hue mode these bytes put the marker's centre at column 100, row 255 - 255 = 0, so the
    // ring can only be looked for below the centre.
    area->saturation = 100;
    area->value = 255;
    area->RenderField();
    area->RenderStrip();
    area->Invalidate();
    ZBitmap picture = Picture();
    const ZPoint o = area->Origin;
    EXPECT_EQ(picture.At(o.x + 10, o.y + 200), area->field.At(10, 200));
    EXPECT_EQ(picture.At(o.x + 100 + 4, o.y + 0 + 4), area->field.At(104, 4)); // off the ring: field
    EXPECT_EQ(picture.At(o.x + 100, o.y + 4), ZColor(0xFF000000u));            // the ring below the centre
    EXPECT_EQ(picture.At(o.x + 280, o.y + 40), area->strip.At(8, 40));
    // The strip component (hue 0) is marked on the bottom row.
    const ZColor line = style->colors[1];
    // The line colour is 0xFF111111 in the test style. Hue 0 is marked on row 255 on both sides of
    // the strip, and row 254 must stay free of it, as the marker is one row high there.
    EXPECT_EQ(picture.At(o.x + 264, o.y + 255), line);
    EXPECT_EQ(picture.At(o.x + 271, o.y + 255), line);
    EXPECT_EQ(picture.At(o.x + 296, o.y + 255), line);
    EXPECT_EQ(picture.At(o.x + 304, o.y + 255), line);
    EXPECT_NE(picture.At(o.x + 264, o.y + 254), line);

    // A dark pixel under the marker takes a white ring.
    area->value = 20;
    // Only the field needs redrawing, because in hue mode the strip is drawn at full saturation
    // and value. Value 20 moves the centre to row 235, so the ring is met at row 239.
    area->RenderField();
    area->Invalidate();
    picture = Picture();
    EXPECT_EQ(picture.At(o.x + 100, o.y + 235 + 4), ZColor(0xFFFFFFFFu));
}

} // namespace colorareatest
