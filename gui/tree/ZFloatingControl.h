#pragma once
// ZFloatingControl: a control torn off its window into a window of its own
// and put back where it was (its layout place, its client-control role, its
// look and visibility). While torn off, the record holds the control; the
// record puts it back when it goes.

#include <cstdint>

#include "base/ZGeometry.h"
#include "base/ZString.h"

class ZControl;
class ZLayout;

class ZFloatingControl {
public:
    ZFloatingControl() = default;
    ~ZFloatingControl();
    ZFloatingControl(const ZFloatingControl&) = delete;
    ZFloatingControl& operator=(const ZFloatingControl&) = delete;

    // Tears the control off into a window owned by the owner's window,
    // titled with the title or else the control's caption, and shows it.
    void Detach(ZControl* control, ZControl* owner, const ZString& title);
    // Puts the control back into its former parent.
    void Attach();
    // Brings the torn-off window up again.
    void Show();

    ZControl* GetControl() const { return control_; }
    bool IsDetached() const { return control_ != nullptr; }

private:
    ZControl* control_ = nullptr;
    ZControl* parent_ = nullptr;
    ZLayout* layout_ = nullptr;
    int32_t layoutIndex_ = -1;
    bool wasClientControl_ = false;
    bool wasVisible_ = false;
    int32_t controlType_ = 0;
    int32_t captionType_ = 0;
    bool hasRect_ = false;
    ZRect rect_; // the window's last place on the screen
};
