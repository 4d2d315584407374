#pragma once
// ZZoomer: which part of a continuous range a view shows. A scroll bar
// carries the visible part (pageSize) and its start (position) over the
// range minimum..maximum, mapped onto 2^30 bar units so that any
// floating-point range scrolls smoothly; up to four buttons at its end zoom
// in, zoom out, zoom to the whole range and lock the zoom. Position, page
// and lock are shared values an owner may bind to its own variables or
// share between zoomers (LinkTo). Every change made by the user runs
// OnChange at once and repaints the view the zoomer serves.

#include <cstdint>
#include <initializer_list>

#include "base/ZEvent.h"
#include "gui/tree/ZControl.h"
#include "values/ZValue.h"

class ZButton;
class ZScrollBar;

// Binds or sets a shared value: a reference sharing a variable binds to
// it, one holding a valid number of its own writes the number, an empty one
// returns to the own number. True when the target or the value changed.
template <class T> bool RebindValue(ZValueRef<T>& ref, const ZValueRef<T>& with) {
    if (!with.HoldsOwn()) {
        if (ref.target == with.target) return false;
        ref.target = with.target;
        return true;
    }
    if (with.valid) {
        if (ref.Get() == with.value) return false;
        ref.Set(with.value);
        return true;
    }
    if (ref.HoldsOwn()) return false;
    ref.value = ref.Get();
    ref.target = &ref.value;
    return true;
}

// Writes a control class's help: its name, what it is for, and one item
// per way to use it.
void WriteClassHelp(ZXMLItem& element, const char* name, const char* description,
                    std::initializer_list<const char*> items);

class ZZoomer : public ZControl {
public:
    enum Buttons : int32_t { kZoomIn = 1, kZoomOut = 2, kZoomDefault = 4, kZoomLock = 8 };
    enum Orientation : int32_t { kHorizontal = 1, kVertical = 2 };
    // The bar's units: 2^30 values, 0 to 2^30 - 1.
    static constexpr int32_t kBarUnits = 1073741823;

    // No bar and no buttons: they come with ReadProperties.
    ZZoomer(ZControl* parent, const ZString& name);
    // The whole range in view; the bar and the buttons of the set.
    ZZoomer(ZControl* parent, const ZString& name, int32_t orientation, double minimum, double maximum,
            int32_t buttons, double minPageSize);
    ~ZZoomer() override;

    void ReadProperties(ZXMLItem& element) override;
    void WriteHelp(ZXMLItem& element) override;
    bool HasClassHelp() override { return true; }
    // After the control base's: "mmin", "mmax", "pos", "pagesize".
    bool SaveState(ZXMLItem& element) override;
    void LoadState(ZXMLItem& element) override;

    // Normalises page and position, sets the bar and the buttons; with
    // notify runs OnChange and repaints the view.
    void Update(bool notify);
    void SetView(double newMinimum, double newMaximum, double newPosition, double newPageSize, bool notify);
    // One zoom step around the centre of the visible part; nothing while
    // locked unless forced.
    void ZoomIn(bool notify, bool force);
    void ZoomOut(bool notify, bool force);
    // One zoom step that keeps x where it is in the view.
    void ZoomInAt(double x, bool notify, bool force);
    void ZoomOutAt(double x, bool notify, bool force);
    // n > 0 moves n of the bar's arrow steps towards the start, n < 0
    // towards the end.
    void ScrollSteps(int32_t n, bool notify);
    // Each binds or sets its shared value and updates when it changed.
    void BindLock(const ZValueRef<bool>& lock, bool notify);
    void SetSize(const ZValueRef<double>& size, bool notify);
    void SetPosition(const ZValueRef<double>& start, bool notify);
    // Shares the other zoomer's position, page and lock from now on; each
    // follows and repaints when the other changes.
    void LinkTo(ZZoomer* other);

    bool IsLocked() const { return locked.Get(); }
    bool IsHorizontal() const { return orientation == kHorizontal; }
    ZScrollBar* GetScrollBar() const { return scrollBar; }
    ZButton* GetButton(int32_t which) const;

    double minimum = 0;
    double maximum = 1;
    double minPageSize = 0.1;
    ZValueRef<double> position{0.0};
    ZValueRef<double> pageSize{1.0};
    ZControl* view = nullptr; // repainted after every notified change; not owned
    ZValueRef<bool> locked{false};
    double zoomFactor = 0.8;
    bool externalZoom = false; // the owner zooms, through the two events below
    ZEvent<ZNotifyEventArgs> zoomInRequested;
    ZEvent<ZNotifyEventArgs> zoomOutRequested;

private:
    void CreateParts(int32_t buttons);
    ZButton* AddButton(const char* buttonName, int32_t icon);
    void SetBar();
    void RunRequest(ZEvent<ZNotifyEventArgs>& request);
    void OnBarMoved(ZNotifyEventArgs& args);
    void OnLinkedChange(ZNotifyEventArgs& args);
    void OnZoomInClicked(ZControlEventArgs& args);
    void OnZoomOutClicked(ZControlEventArgs& args);
    void OnZoomDefaultClicked(ZControlEventArgs& args);
    void OnLockClicked(ZControlEventArgs& args);

    int32_t orientation = kVertical;
    ZScrollBar* scrollBar = nullptr; // children, owned through the tree
    ZButton* zoomInButton = nullptr;
    ZButton* zoomOutButton = nullptr;
    ZButton* zoomDefaultButton = nullptr;
    ZButton* lockButton = nullptr;
};
