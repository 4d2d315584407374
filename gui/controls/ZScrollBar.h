#pragma once
// ZScrollBar: a horizontal or vertical scroll bar over an inclusive integer
// range, with a page (the values in view) and a position (the first value
// in view). The style paints it and hands its mouse events and cursor
// questions back here with the lengths of its arrow zones and smallest
// thumb, so only the range arithmetic lives in the bar. Every move the user
// makes runs OnChange at once. Owners that write the members directly
// normalise them and call UpdateEnabled themselves.

#include <cstdint>

#include "gui/styles/ZControlViews.h"
#include "gui/tree/ZControl.h"

class ZScrollBar : public ZControl, public ZScrollBarView {
public:
    // orientation 1 is horizontal, anything else vertical. The range and page
    // are stored as given; only the position is clamped.
    ZScrollBar(ZControl* parent, const ZString& name, int32_t orientation, int32_t minimum, int32_t maximum,
               int32_t position, int32_t pageSize);

    void ReadProperties(ZXMLItem& element) override;
    // A bar keeps its range and position when its window is reset.
    void ResetToDefaultState() override {}
    int32_t OnEvent(ZInputEvent& event) override;
    int32_t GetCursorAt(ZPoint point, ZCursorBitmap** custom) override;
    bool SaveState(ZXMLItem& element) override;
    void LoadState(ZXMLItem& element) override;

    // --- What the style calls, with its element's lengths in pixels ---

    // A left press, release or move (window coordinates); always taken.
    bool HandleMouse(int32_t arrowLength, ZInputEvent& event) override;
    // 9 on the thumb or while dragging, 4 over an arrow zone, else 0.
    int32_t GetCursorKind(int32_t arrowLength, ZPoint point) override;
    void UpdateThumb(int32_t arrowLength, int32_t minimumLength) override;
    int32_t GetThumbStart() const override { return thumbStart; }
    int32_t GetThumbEnd() const override { return thumbEnd; }

    // --- Range ---

    // Clamps and stores; true when it changed (then repaints and, with
    // notify, runs OnChange).
    bool SetPosition(int32_t newPosition, bool notify);
    void SetRange(int32_t newMinimum, int32_t newMaximum, int32_t newPosition, int32_t newPageSize,
                  bool notify);
    // Enabled (or shown, with autoHide) exactly while the range needs scrolling.
    void UpdateEnabled();
    // Range 0 to 100 with page 100, position 0; leaves the bar disabled.
    void Reset(bool notify);
    // Brings the values from first to end into view.
    void EnsureVisible(int32_t first, int32_t end, bool notify);

    bool IsHorizontal() const { return ControlType == kTypeHorizontal; }
    // What arrows, arrow keys and the wheel move by: a sixteenth of the page, at least 1.
    int32_t GetStep() const;
    // The length along the bar.
    int32_t GetLength() const;

    static constexpr int32_t kTypeHorizontal = 15;
    static constexpr int32_t kTypeVertical = 16;

    int32_t position = 0;
    int32_t pageSize = 0;
    int32_t minimum = 0;
    int32_t maximum = 0;
    int32_t thumbStart = 0;
    int32_t thumbEnd = 0;
    int32_t dragOffset = -1; // from thumbStart to the grabbed point; -1 when no drag is armed
    int32_t dragging = 0;
    bool autoHide = false;

private:
    void SetOrientation(bool horizontal);
    bool OnKey(ZInputEvent& event);
};
