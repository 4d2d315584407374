#pragma once
// The looks of value controls: ZKnobStyle for knobs and rotators (an image
// strip or a turned image, a centre image, an arc, a pointer and a value
// button), ZTrackerStyle for horizontal and vertical trackers and progress
// bars (track, selected range, value button, pointer), with their readers
// and the geometry the style derives from them.

#include <cstdint>
#include <numbers>

#include "base/ZGeometry.h"
#include "gui/styles/ZStyleElement.h"

class ZDrawer;
class ZStyle;
class ZTexturedStyleBase;

class ZKnobStyle {
public:
    ZKnobStyle() = default;
    ZKnobStyle(const ZKnobStyle&) = delete;
    ZKnobStyle& operator=(const ZKnobStyle&) = delete;

    void Reset();
    // Reads the record; a rotator's name font defaults to "large1", a knob's to "bold".
    void Read(ZXMLItem& element, ZTexturedStyleBase& style, bool rotator);

    // The knob's geometry for a control of that displayed size.
    struct Geometry {
        int32_t side = 0;    // g: the knob's side
        int32_t top = 0;     // c
        int32_t centreY = 0; // y0
        int32_t left = 0, right = -1;
        ZRect valueButton{0, 0, -1, -1};
        int32_t imageWidth = 0, imageHeight = 0; // the first image's logical size
    };
    Geometry GetGeometry(ZStyle& style, ZSize displayed) const;
    // The value button's rectangle inside the control's borders.
    ZRect GetValueButtonRect(ZTexturedStyleBase& style, ZControl* control) const;
    ZSize GetSizeForClient(ZTexturedStyleBase& style, ZControl* control, ZSize client) const;
    // The whole knob for the control's value: value button, background,
    // image (or centre image), arc, pointer, then the name and value texts.
    void Paint(ZTexturedStyleBase& style, ZDrawer& drawer, ZControl* control, uint8_t state);
    // Raises width and height to what the value text and the name need.
    void MeasureTexts(ZControl* control, int32_t& width, int32_t& height) const;

    uint8_t enabled = 0;
    ZStyleElement image, centerImage, selector, arc, background, valueButton;
    double baseAngle = std::numbers::pi / 4;
    double selectorRatio = 0.5;
    int32_t valueButtonOffsetX = 0, valueButtonOffsetY = 0;
    uint8_t hasCenterImage = 0;
    uint8_t hasArc = 0;
    uint8_t hasBackground = 0;
    uint8_t hasValueButton = 0; // "enablevaluebutton"
    uint8_t hasPointer = 0;     // "enablepointer"
    uint8_t multiImage = 0;     // "enablemultiimage"
    uint8_t centerText = 1;
    uint8_t upperCaseName = 1;
    double value = 0;  // position at the last paint; the bound states read it
    double origin = 0; // position of the value's default at the last paint
    int32_t nameFont = 1;
    int32_t valueFont = 0;
    ZColorChange nameColors, valueColors;
    int32_t valueAlpha = 255;
    int32_t valueLightness = 0;

private:
    void FitImageSizes(ZStyleElement& element, ZTexturedStyleBase& style);
    void PaintPointer(ZDrawer& drawer, ZControl* control, const Geometry& g, ZSize fitted, uint8_t state);
    // Where the name (upper half) and the value text (lower half) go.
    ZRect TextArea(const Geometry& g, ZSize size) const;
    void PaintTexts(ZTexturedStyleBase& style, ZDrawer& drawer, ZControl* control, const ZRect& area);
    // The first image's logical size (a strip's frame is as high as it is
    // wide), and its height.
    ZSize ImageSize() const;
    int32_t ImageSide() const;
};

class ZTrackerStyle {
public:
    ZTrackerStyle() = default;
    ZTrackerStyle(const ZTrackerStyle&) = delete;
    ZTrackerStyle& operator=(const ZTrackerStyle&) = delete;

    void Reset();
    void Read(ZXMLItem& element, ZTexturedStyleBase& style);

    struct Layout {
        ZRect track;                     // what is left for the track
        ZRect valueButton{0, 0, -1, -1}; // empty when none is shown
        ZSize pointer;                   // the pointer's size, (0, 0) without
        int32_t start = 0, end = 0;      // the value range along the axis
    };
    // Splits the rectangle into track and value button, and finds the value
    // range and the pointer's size.
    Layout GetLayout(ZStyle& style, const ZRect& rect, bool valueButtonShown) const;
    // The position 0..1 (not clamped) of a coordinate along the value range
    // of a control of that displayed size; 0 for an empty range.
    double GetValueAt(ZStyle& style, ZSize displayed, bool valueButtonShown, int32_t coordinate) const;

    // A value given as this is none.
    static constexpr double kNoValue = 1.7e308;
    // Track, selected range between the first and the second value and, for
    // trackers with a pointer, the control's own painting and a pointer per
    // value. False when the control's own painting has run here.
    bool Paint(ZStyle& style, ZControl* control, ZDrawer& drawer, double first, double second,
               const ZRect& rect, uint8_t state, bool valueButtonShown);

    uint8_t vertical = 0;
    ZStyleElement image, selector, valueButton, pointer;
    int32_t selectorOverlay = 0;
    int32_t borderSize = 0;
    int32_t valueBorderSize = 0;
    int32_t resizePointerX = 1, resizePointerY = 1;
    uint8_t hasValueButton = 0;
    uint8_t hasPointer = 0;
};

// The width and height of an element's normal state, the height replaced
// by the width when the state is bound to a value (square strip frames).
ZSize GetDisplaySize(const ZStyleElement& element);
// The size scaled to fit the box, aspect kept.
ZSize FitSize(ZSize size, ZSize box);
// The first normal image's bitmap size, the height replaced by the width
// when bound (a strip); (0, 0) without an image.
ZSize GetFirstImageDisplaySize(const ZStyleElement& element);
