#pragma once
// ZStyleRules: the rules every style of the system follows on top of its
// data, whatever draws its parts: colours with their state alphas and
// dark-text alternatives, metrics, scaling, and the geometry of borders and
// captions from the per-type caption heights and borders a concrete style
// gives. The textured styles build on it; so can a style that paints in code.

#include <algorithm>
#include <cstdint>

#include "gui/tree/ZStyle.h"

// Colour i (0 to 4) has its dark-text alternative at i + kDarkTextColorOffset.
constexpr int32_t kDarkTextColorOffset = 5;

class ZStyleRules : public ZStyle {
public:
    ZStyleRules();

    // The control's inverted background exclusive-or its inverted text.
    virtual bool IsTextDark(ZControl* control, uint8_t state);
    // Caption height of a captioned control type for caption types 1 to 3.
    virtual int32_t GetCaptionMetric(int32_t controlType, int32_t captionType, bool isWindow) = 0;
    // Horizontal and vertical border of a type (variant 0 frame, 1 content).
    virtual ZPoint GetTypeBorder(int32_t controlType, int32_t variant) = 0;

    // --- Queries ---

    ZColor GetColor(int32_t index, ZDrawerControl* control, uint8_t state) override;
    ZColor AdjustColor(ZColor color, ZControl* control, uint8_t state) override;
    int32_t GetMetric(int32_t index) override;
    double GetScale() override { return scale; }

    // --- Geometry ---

    void SetCaptionTop(ZControl* control, ZRect& rect) override;
    int32_t AddBorderWidth(ZControl* control, bool vertical, int32_t length) override;
    int32_t RemoveBorderWidth(ZControl* control, bool vertical, int32_t length) override;
    int32_t GetClientRect(ZControl* control, ZRect& frame, ZRect& client) override;
    bool IsTooSmallForCaption(ZControl* control, ZSize size) override;
    ZSize GetBorderOverhang(ZControl* control) override;
    ZPoint GetLayoutBorder(ZControl* control) override;
    ZSize GetMinimumSize(ZControl* control) override;
    ZSize GetSizeForClient(ZControl* control, ZSize client, int32_t variant) override;
    void CollapseWindowHeight(ZControl* window) override;

    // --- What a plain style does not do ---

    ZControl* GetCommandButton(ZCommand* command) override {
        (void)command;
        return nullptr;
    }
    int32_t HandleInputEvent(ZControl* control, ZInputEvent& event) override {
        (void)control, (void)event;
        return 0;
    }
    void AttachControlCache(ZControl* control) override { (void)control; }
    void DetachControlCache(ZControl* control) override { (void)control; }

    // The border the geometry uses: the window metrics for a control with
    // the window-border flag, else its type's.
    ZPoint GetControlBorder(ZControl* control, int32_t variant);
    // The caption height of the control (0 without a caption type).
    int32_t GetControlCaptionHeight(ZControl* control, bool isWindow);

    // --- Data ---

    ZColor colors[kStyleColorCount]; // 0-4 and their dark-text alternatives 5-9
    int32_t metrics[kStyleMetricCount] = {};
    float disabledAlpha = 1, focusedAlpha = 1, highlightedAlpha = 1, clickedAlpha = 1;
    double scale = 1.0;                           // of every length the style gives
    ZPoint layoutBorders[kControlTypeCount] = {}; // default layout border per control type

protected:
    // The alpha of the colour scaled by the state alphas.
    ZColor ApplyStateAlpha(ZColor color, uint8_t state) const;
    // GetSizeAroundArea with the control's border (GetControlBorder's
    // answer) read once, for a style whose border has one variant.
    ZSize SizeAroundAreaWithBorder(ZControl* control, ZSize area, ZPoint border);
    // GetBorderOverhang's rule for a known type: a negative border needs
    // room of twice its depth.
    static ZSize OverhangArea(ZSize area, ZPoint border) {
        return ZSize{std::max(area.width, 2 * std::max(0, -border.x)),
                     std::max(area.height, 2 * std::max(0, -border.y))};
    }
};
