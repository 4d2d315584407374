#pragma once
// ZValueControlView: what the style reads of a tracker or a knob (controls
// of a higher layer) to lay it out and paint it. A control without it shows
// no value button and has no values. Value and selector colours come from
// the style's colour fields interface.

#include <cstdint>

class ZControl;

class ZValueControlView {
public:
    virtual ~ZValueControlView() = default;

    // Whether the value button beside the track or knob is shown.
    virtual bool ShowsValueButton() const = 0;
    // How many value objects the control has (0 to 2), and the normalised
    // position 0..1 of each and of its default.
    virtual int32_t GetValueCount() const = 0;
    virtual double GetValuePosition(int32_t index) const = 0;
    virtual double GetDefaultPosition(int32_t index) const = 0;

    // The view of a control, or none.
    static ZValueControlView* Of(ZControl* control);
};
