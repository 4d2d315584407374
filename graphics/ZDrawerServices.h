#pragma once
// What a drawer asks of the control it paints for and of that control's
// style. The control and style layers implement these; the defaults answer
// as a plain, unscaled style with nothing in it would.

#include <cstdint>

#include "base/ZColor.h"

class ZAlphaMask;
class ZBitmap;
class ZFont;

// Control-state flags.
enum ZControlStateFlags : uint8_t {
    kControlEnabled = 1,
    kControlFocused = 2,
    kControlHot = 4,
    kControlPressed = 8,
};

class ZDrawerControl {
public:
    virtual ~ZDrawerControl() = default;
    // ZControlStateFlags.
    virtual uint8_t GetStateFlags() const { return 0; }
    // The index of the style font the control uses.
    virtual int32_t GetFontIndex() const { return 0; }
    // Whether the control's text gets a halo at all; the style says how strong.
    virtual bool DrawsTextShadow() const { return false; }
    // Whether this is a control of the GUI tree, which lets the styles take
    // it as one without a cast through the type information.
    virtual bool IsTreeControl() const { return false; }
};

// Colour indexes of GetColor; 5 to 9 are their dark-text alternatives.
enum ZStyleColor : int32_t {
    kColorText = 0,
    kColorShape = 1,
    kColorRed = 2,
    kColorGreen = 3,
    kColorBlue = 4
};
constexpr int32_t kStyleColorCount = 10;
constexpr int32_t kStyleMetricCount = 50;

// Metric indexes of GetMetric that the framework reads.
enum ZStyleMetric : int32_t {
    kMetricXSpaceInZContent = 0,
    kMetricYSpaceInZContent = 1,
    kMetricXBorderInZContent = 2,
    kMetricYBorderInZContent = 3,
    kMetricDefLayoutSpace = 4,
    kMetricDefGridLayoutSpace = 5,
    kMetricWindowBorderSizeX = 24,
    kMetricWindowBorderSizeY = 25,
};

class ZDrawerStyle {
public:
    virtual ~ZDrawerStyle() = default;
    // The standard icon by index, as a coverage mask.
    virtual ZAlphaMask* GetStdIcon(int32_t index, ZDrawerControl* control, uint8_t state) {
        (void)index, (void)control, (void)state;
        return nullptr;
    }
    virtual ZBitmap* GetStdBitmap(int32_t index, ZDrawerControl* control, uint8_t state) {
        (void)index, (void)control, (void)state;
        return nullptr;
    }
    virtual ZFont* GetFont(int32_t index, ZDrawerControl* control) {
        (void)index, (void)control;
        return nullptr;
    }
    // The colour by index, its alpha scaled for the state.
    virtual ZColor GetColor(int32_t index, ZDrawerControl* control, uint8_t state) {
        (void)index, (void)control, (void)state;
        return ZColor(0xFF000000);
    }
    // The colour made to stand out against the control's background.
    virtual ZColor GetContrastColor(ZColor color, ZDrawerControl* control, uint8_t state) {
        (void)control, (void)state;
        return color;
    }
    virtual int32_t GetMetric(int32_t index) {
        (void)index;
        return 0;
    }
    // A length at the style's GUI scale (ScaleLength's rule).
    virtual int32_t ScaleX(int32_t length) { return length; }
    virtual int32_t ScaleY(int32_t length) { return length; }
    // Strength of the halo drawn behind the control's text (0 none).
    virtual uint8_t GetTextShadowAlpha(ZDrawerControl* control) {
        (void)control;
        return 255;
    }

    // rint(length * scale), or the length itself within 0.01 of scale 1.
    static int32_t ScaleLength(int32_t length, double scale);
};
