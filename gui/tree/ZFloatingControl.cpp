/*
 * Moves a control between its parent and a window of its own. Detach records the control's place
 * and look, then separates it; Attach reverses this from the record, and the destructor calls
 * Attach if needed. A non-null control_ means torn off. The pointers are plain, so the former
 * parent and layout must outlive that state.
 */
#include "gui/tree/ZFloatingControl.h"

#include "base/ZException.h"
#include "gui/tree/ZControl.h"
#include "gui/tree/ZLayout.h"

ZFloatingControl::~ZFloatingControl() {
    if (control_) Attach();
}

void ZFloatingControl::Detach(ZControl* control, ZControl* owner, const ZString& title) {
    // No effect on a null control, one without a parent, or while a control is already held.
    if (!control || control_ || !control->GetParent()) return;
    parent_ = control->GetParent();
    controlType_ = control->ControlType;
    captionType_ = control->CaptionType;
    layout_ = control->OwnerLayout;
    wasVisible_ = control->flags.visible;
    layoutIndex_ = layout_ ? layout_->IndexOf(control) : -1;
    wasClientControl_ = parent_->ClientControl == control;
    if (wasClientControl_) parent_->SetClientControl(nullptr);
    // Set before the steps that can throw, so Attach can still undo a half-finished detach.
    control_ = control;
    ZControl* parentWindow = parent_->GetWindow();
    try {
        control->AttachToParent(nullptr);
        control->flags.visible = true;
        ZControl* ownerWindow = owner && !owner->flags.root ? owner->GetWindow() : nullptr;
        control->CreateWindow(ownerWindow, title.IsEmpty() ? control->CaptionText.Get() : title, 1, ZPoint(),
                              ZPoint{1, 1}, 0);
        if (parentWindow) parentWindow->ResetMouseTracking();
        control->ResetMouseTracking();
        // From the second tear-off on, the window reopens where Attach last found it.
        if (hasRect_) control->SetRect(rect_);
        control->Repaint();
        control->flags.helpRoot = true;
        control->flags.saveSubControlState = false;
        control->ShowWindow();
    } catch (const ZException&) {
        // The record keeps the control; putting it back restores the rest.
    }
    if (parentWindow) parentWindow->Repaint();
}

void ZFloatingControl::Attach() {
    ZControl* control = control_;
    ZControl* parent = parent_;
    if (!control || !parent) return;
    try {
        // Edges are inclusive: x 100 and width 300 give right 399.
        rect_ = ZRect{control->Position.x, control->Position.y, control->Position.x + control->Size.x - 1,
                      control->Position.y + control->Size.y - 1};
        hasRect_ = true;
        control->Hide();
        control->UnregisterWindow();
        if (ZControl* window = parent->GetWindow()) window->ResetMouseTracking();
        control->ResetMouseTracking();
        control->AttachToParent(parent);
        control->ControlType = controlType_;
        control->CaptionType = captionType_;
        control->Repaint();
        // The layout place takes precedence; a control that had neither role just becomes a child
        // again.
        if (layout_)
            layout_->InsertAt(layoutIndex_, control);
        else if (wasClientControl_)
            parent->SetClientControl(control);
        control->flags.visible = wasVisible_;
        if (ZControl* window = parent->GetWindow()) {
            // Marks the stored minimum size as stale, since the control counts in this window
            // again.
            window->flags.minimumSizeValid = false;
            window->Repaint();
        }
    } catch (const ZException&) {
        // Whatever went wrong, the record lets go of the control.
    }
    control_ = nullptr;
    parent_ = nullptr;
}

void ZFloatingControl::Show() {
    if (!control_) return;
    control_->Repaint();
    control_->ShowWindow();
}
