#pragma once
// ZGraphGrid: the labelled scale of one axis of a graph editor. The owner
// builds ticks once for the axis's range, each at a fraction 0..1 of it with
// a label and a level (0 the most important, 3 the least); at every paint
// the editor asks the grid to arrange them for the zoom window and the
// pixels it has. The deeper the zoom, the more levels get labels; a label
// that would collide with one already placed becomes a plain grid line.
// Ticks are small records: a tick's caption is made when it is first
// measured or asked for, so a time grid of an hour (a tick every
// millisecond) builds and arranges quickly.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/ZLock.h"
#include "editors/ZAxisLabel.h"

class ZDrawer;

using ZGraphTick = ZAxisLabel;

// What arranging gives the editor.
struct ZGraphLabels {
    std::vector<ZAxisLabel> labels;               // in order of position
    std::vector<std::pair<double, double>> lines; // (pixel, value) of grid lines without a label
};

struct ZGraphArrangeParameters {
    int32_t gap = 4;             // pixels kept free between two labels
    bool labelsRequested = true; // else no label is measured (every size is 0)
};

// The divisors of a label step s: ticks are laid every d3; a tick whose
// value s divides has level 0, one d1 divides level 1, d2 level 2, others 3.
void GetTickDivisors(int32_t step, int32_t& d1, int32_t& d2, int32_t& d3);

class ZGraphGrid {
public:
    enum Axis : int32_t { kHorizontal = 1, kVertical = 2 };

    enum EmptyTag { kEmpty };

    // Four bars of four beats: "1" (level 0) at 0, "1.2", "1.3", "1.4"
    // (level 1) at the following sixteenths, and so on to "4.4", then an
    // empty tick at 1.
    ZGraphGrid();
    // No ticks: the owner adds its own.
    explicit ZGraphGrid(EmptyTag) {}
    // Percent ticks (BuildPercent).
    ZGraphGrid(int32_t first, int32_t last, int32_t step);
    virtual ~ZGraphGrid();
    ZGraphGrid(const ZGraphGrid&) = delete;
    ZGraphGrid& operator=(const ZGraphGrid&) = delete;

    // Lays out the ticks for the rectangle R of the axis (1 horizontal:
    // pixels grow to the right over R.left..R.right; 2 vertical: upwards
    // from R.bottom) and the zoom window; the font index goes to each
    // measured caption unless it is -1. True when the result is usable: the
    // window is at least 0.2 wide or more than three labels are visible.
    virtual bool Arrange(ZDrawer* drawer, const ZRect& rect, int32_t axis, ZGraphLabels& result,
                         const ZGraphArrangeParameters& parameters, double zoomStart, double zoomEnd,
                         int32_t fontIndex);

    void Clear();
    // Appends a tick of level 0 with the shared caption.
    void AddTick(double position, const ZCaptionPtr& caption);

    // Each builder clears the grid first. Nothing is built for last <= first
    // or a step of 0 or less: the editor then labels the axis evenly.
    // Ticks f = first, first + d3, ... up to last, labelled "f%".
    void BuildPercent(int32_t first, int32_t last, int32_t step);
    // The same with plain decimal labels.
    void BuildInteger(int32_t first, int32_t last, int32_t step);
    // Ticks while f < last, then an unlabelled tick of level 0 at 1.
    void BuildIntegerOpen(int32_t first, int32_t last, int32_t step);
    // Time ticks from a to b seconds by c (limit d ends the millisecond
    // ticks unless it is 1.7e308); labels "0 s", "500ms", "1 s", "1,5".
    void BuildRange(double a, double b, double c, double d);

    int32_t GetTickCount() const { return (int32_t)records_.size(); }
    // The tick with its caption (made on first use).
    const ZGraphTick& GetTick(int32_t i) const { return MadeTick(i); }
    ZCriticalSection& GetLock() { return lock_; }

protected:
    void AddTick(double value, const ZString& label, uint8_t level);
    void BuildSteps(int32_t first, int32_t last, int32_t step, bool percent, bool open);

    // What a tick's caption is made from.
    enum : uint8_t {
        kLabelGiven = 0,    // captions_[number]
        kLabelInteger = 1,  // number
        kLabelPercent = 2,  // number + "%"
        kLabelTime = 3,     // FormatTimeLabel(number, false)
        kLabelTimeShort = 4 // FormatTimeLabel(number, true)
    };
    struct TickRecord {
        double value;
        int32_t number;
        uint8_t level;
        uint8_t form;
    };
    void AddRecord(double value, int32_t number, uint8_t level, uint8_t form);
    ZCaptionPtr MakeCaption(const TickRecord& record) const;
    ZGraphTick& MadeTick(int32_t i) const;
    void ClearTicks();

    ZCriticalSection lock_;
    std::vector<TickRecord> records_;
    std::vector<ZCaptionPtr> captions_;
    mutable std::unordered_map<int32_t, std::unique_ptr<ZGraphTick>> made_; // ticks with captions, by index

private:
    struct Arranging;
};
