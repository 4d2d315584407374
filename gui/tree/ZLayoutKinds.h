#pragma once
// Further layouts: a frame of corners and edge strips, members stacked on
// one another, and fixed margins around what follows.

#include <memory>

#include "gui/tree/ZLayout.h"

// Four corner controls (top-left, top-right, bottom-left, bottom-right) and
// four edge strips (left, top, right, bottom) around the rest.
class ZCornerLayout : public ZLayout {
public:
    explicit ZCornerLayout(ZControl* owner);
    ~ZCornerLayout() override;

    // Files the member under its "target".
    void ReadControlProperties(ZControl* member, ZXMLItem& element) override;
    void RemoveControl(ZControl* control) override;
    void InsertControl(ZControl* control) override { (void)control; }
    ZRect Arrange(ZControl* control, ZRect rect) override;
    void ComputeSize(ZControl* control, ZLayoutAccumulators& acc, const ZLayoutMeasure& measure) override;
    uint8_t GetResizable() override;

    // Targets as GetCornerTargetIndex numbers them: 0-3 corners, 4 left,
    // 5 top, 6 right, 7 bottom. A second control in a corner replaces the first.
    void FileControl(ZControl* member, int32_t target);
    ZControl* GetCorner(int32_t index) const { return corners_[index]; }
    ZLinearLayout* GetEdge(int32_t target) const { return edges_[target - 4].get(); }

private:
    struct Strips {
        int32_t left = 0, right = 0, top = 0, bottom = 0, column = 0, row = 0;
    };
    Strips MeasureStrips(ZControl* control);
    bool CornerShown(int32_t index) const;

    std::unique_ptr<ZLinearLayout> edges_[4]; // left, top, right, bottom; not in the control's list
    ZControl* corners_[4] = {};
};

// Members on top of each other: the first visible one takes all that is left.
class ZOverlayLayout : public ZLayout {
public:
    explicit ZOverlayLayout(ZControl* owner, bool countHidden = true)
        : ZLayout(owner), countHidden(countHidden) {}

    void ReadControlProperties(ZControl*, ZXMLItem&) override {}
    ZRect Arrange(ZControl* control, ZRect rect) override;
    void ComputeSize(ZControl* control, ZLayoutAccumulators& acc, const ZLayoutMeasure& measure) override;
    uint8_t GetResizable() override;

    bool countHidden; // hidden members count in the size too
};

// Margins (unscaled pixels) kept free around what follows; no members.
class ZOccupyBorderLayout : public ZLayout {
public:
    ZOccupyBorderLayout(ZControl* owner, int32_t left = 0, int32_t top = 0, int32_t right = 0,
                        int32_t bottom = 0)
        : ZLayout(owner), left(left), top(top), right(right), bottom(bottom) {}

    // The layout attributes, then "x1", "y1", "x2" and "y2".
    void ReadProperties(ZXMLItem& element) override;
    void InsertControl(ZControl* control) override { (void)control; }
    ZRect Arrange(ZControl* control, ZRect rect) override;
    void ComputeSize(ZControl* control, ZLayoutAccumulators& acc, const ZLayoutMeasure& measure) override;

    int32_t left, top, right, bottom;
};
