/*
 * Keeps a position within an inclusive range of which one page is visible, and maps it to a thumb
 * on a track between two arrow zones and back. Mouse presses, releases and drags go to the style's
 * ScrollBarClick, while keys and the wheel are handled here; both kinds of movement end in
 * SetPosition, which clamps, repaints and notifies. UpdateThumb leaves the thumb's pixel bounds in
 * fields that HandleMouse and GetCursorKind test against, so it has to run with the same arrow
 * length after the range, position or size changes. A drag lives in two fields between events:
 * dragging, and dragOffset, the distance from the thumb's start to the grabbed pixel.
 */
#include "gui/controls/ZScrollBar.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "base/ZVariant.h"
#include "gui/tree/ZStyle.h"
#include "io/ZXMLItem.h"

namespace {

constexpr int32_t kBarCursorArrow = 0;
constexpr int32_t kBarCursorHand = 4;
constexpr int32_t kBarCursorMove = 9;

const ZHashedName kKeyMinimum("mmin");
const ZHashedName kKeyMaximum("mmax");
const ZHashedName kKeyPosition("pos");
const ZHashedName kKeyPageSize("pagesize");

int32_t ClampToInt32(int64_t v) {
    return (int32_t)std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                        std::numeric_limits<int32_t>::max());
}

// Converting a double outside int32 is undefined in C++, so the value is clamped before the cast;
// NaN, which clamp can't handle, becomes 0.
int32_t TruncateToInt32(double v) {
    if (!(v == v)) return 0;
    return (int32_t)std::clamp(std::trunc(v), (double)std::numeric_limits<int32_t>::min(),
                               (double)std::numeric_limits<int32_t>::max());
}

bool ReadInt(ZXMLItem& element, const char* name, int32_t& out) {
    if (!element.HasAttribute(ZHashedName::FromNarrow(name))) return false;
    out = element.GetAttribute().ToInt();
    return true;
}

int32_t ReadState(ZXMLItem& element, const ZHashedName& key, int32_t fallback) {
    return element.HasAttribute(key) ? element.GetAttribute().ToInt() : fallback;
}

} // namespace

ZScrollBar::ZScrollBar(ZControl* parent, const ZString& barName, int32_t orientation, int32_t newMinimum,
                       int32_t newMaximum, int32_t newPosition, int32_t newPageSize)
    : ZControl(parent, barName), pageSize(newPageSize), minimum(newMinimum), maximum(newMaximum) {
    // 1 means horizontal, every other value vertical.
    SetOrientation(orientation == 1);
    flags.tabStop = false;
    flags.showsHotState = true;
    flags.useParentHelp = true;
    LayoutPlacement = 0; // centred both ways
    // SetPosition compares with the stored position, so that needs a defined value first.
    position = newMinimum;
    SetPosition(newPosition, false);
}

void ZScrollBar::SetOrientation(bool horizontal) {
    ControlType = horizontal ? kTypeHorizontal : kTypeVertical;
    LayoutRatio = horizontal ? ZPoint{100, 0} : ZPoint{0, 100};
}

void ZScrollBar::ReadProperties(ZXMLItem& element) {
    ZControl::ReadProperties(element);
    const ZHashedName vertical("vertical");
    // Only an explicit false makes the bar horizontal; without the attribute it becomes vertical,
    // whatever the constructor was given.
    SetOrientation(element.HasAttribute(vertical) && !element.GetAttribute().ToBool());
    ReadInt(element, "mmin", minimum);
    ReadInt(element, "mmax", maximum);
    ReadInt(element, "pagesize", pageSize);
    ReadInt(element, "position", position);
}

// --- Range ---

int32_t ZScrollBar::GetStep() const {
    // One sixteenth of a page, in whole units: a page of 100 steps by 6, a page of 10 by 1.
    return std::max(pageSize / 16, 1);
}

int32_t ZScrollBar::GetLength() const {
    const ZSize size = GetEffectiveSize();
    return IsHorizontal() ? size.width : size.height;
}

bool ZScrollBar::SetPosition(int32_t newPosition, bool notify) {
    // In 64 bits: a range may span the whole of int32.
    int64_t p = newPosition;
    if (p < minimum)
        p = minimum;
    else if (p + pageSize - 1 > maximum)
        p = (int64_t)maximum - pageSize + 1;
    const int32_t stored = ClampToInt32(p);
    // Handlers hear only real changes, so setting the same position again from a handler ends
    // here.
    if (stored == position) return false;
    position = stored;
    Invalidate();
    if (notify) ExecuteOnChange();
    return true;
}

void ZScrollBar::SetRange(int32_t newMinimum, int32_t newMaximum, int32_t newPosition, int32_t newPageSize,
                          bool notify) {
    minimum = newMinimum;
    maximum = newMaximum;
    const int64_t count = (int64_t)maximum - minimum + 1;
    // The page is held between 1 and the number of values, so in a range that isn't reversed the
    // last position can't fall below the minimum.
    pageSize = ClampToInt32(std::max<int64_t>(std::min<int64_t>(newPageSize, count), 1));
    const int64_t last = (int64_t)maximum - pageSize + 1;
    // The minimum is applied last and wins when the bounds are reversed.
    position = ClampToInt32(std::max<int64_t>(std::min<int64_t>(newPosition, last), minimum));
    UpdateEnabled();
    // Unlike SetPosition, this notifies even when nothing changed.
    if (notify) ExecuteOnChange();
}

void ZScrollBar::UpdateEnabled() {
    // True when there are more values than fit on a page: 0 to 99 needs the bar with a page of 99,
    // but not with 100.
    const bool needed = (int64_t)maximum >= (int64_t)pageSize + minimum;
    if (autoHide)
        SetVisible(needed);
    else
        SetEnabled(needed);
    Invalidate();
}

void ZScrollBar::Reset(bool notify) {
    position = 0;
    pageSize = 100;
    minimum = 0;
    maximum = 100;
    UpdateEnabled();
    if (notify) ExecuteOnChange();
    // The default range has 101 values for a page of 100, so UpdateEnabled has just turned the bar
    // on; this turns it off again.
    if (autoHide)
        SetVisible(false);
    else
        SetEnabled(false);
}

// The end is exclusive. With position 0 and a page of 10, the span 12 to 15 moves the bar to 5,
// just far enough to show its end. A span that starts before the position, or fills the page or
// more, is shown from its start.
void ZScrollBar::EnsureVisible(int32_t first, int32_t end, bool notify) {
    const int64_t pageEnd = (int64_t)position + pageSize;
    if (first >= position && end <= pageEnd) return;
    if ((int64_t)end - first < pageSize && first >= position)
        SetPosition(ClampToInt32((int64_t)end - pageSize), notify);
    else
        SetPosition(first, notify);
}

// --- Thumb and mouse ---

void ZScrollBar::UpdateThumb(int32_t arrowLength, int32_t minimumLength) {
    double s = 0, e = 1;
    // A reversed range has no share to compute, so the thumb keeps the whole track.
    if ((int64_t)maximum - minimum >= 0) {
        const double count = (double)maximum - minimum + 1;
        const auto fraction = [](double v) { return v == v ? std::clamp(v, 0.0, 1.0) : 0.0; };
        s = fraction(((double)position - minimum) / count);
        e = fraction(((double)position + pageSize - minimum) / count);
    }
    // A bar no longer than its two arrow zones has an empty track, not a negative one.
    const double track = std::max((double)GetLength() - 2.0 * arrowLength - 1, 0.0);
    s *= track;
    e *= track;
    // Grows a short thumb evenly on both sides, then shifts it back inside the track. On a track
    // of 100 with a minimum of 21, a thumb from 90 to 100 becomes 85 to 105 and ends as 80 to 100.
    // On a track too short for the minimum it fills the track.
    if (e - s + 1 < minimumLength) {
        const double d = (minimumLength - (e - s + 1)) / 2;
        e += d;
        s -= d;
        if (s < 0) e -= s;
        s = std::max(s, 0.0);
        if (e > track) {
            s = std::max(s - (e - track), 0.0);
            e = track;
        }
    }
    thumbStart = arrowLength + (int32_t)std::lround(s);
    thumbEnd = arrowLength + (int32_t)std::lround(e);
}

bool ZScrollBar::HandleMouse(int32_t arrowLength, ZInputEvent& event) {
    const int32_t code = event.code;
    if (code != EventLeftDown && code != EventLeftUp && code != EventMouseMove) return true;
    const int32_t length = GetLength();
    const int32_t along = IsHorizontal() ? event.point.x - Origin.x : event.point.y - Origin.y;
    // A pointer that leaves the bar counts as being at its nearest end, so a drag goes on out
    // there.
    const int32_t c = std::clamp(along, 0, std::max(length - 1, 0));
    const bool press = code == EventLeftDown;
    // Only a bar longer than its arrow zones has a track to drag along.
    const int32_t track = length - 2 * arrowLength;
    // The zones count only outside a drag; a held thumb isn't let go when the pointer crosses an
    // arrow.
    if (!dragging) {
        if (c < arrowLength) {
            if (press) SetPosition(position - GetStep(), true);
            return true;
        }
        if (c > length - arrowLength) {
            if (press) SetPosition(position + GetStep(), true);
            return true;
        }
        if (c < thumbStart || c > thumbEnd) {
            dragOffset = -1;
            if (press) SetPosition(c < thumbStart ? position - pageSize : position + pageSize, true);
            return true;
        }
    }
    if (press) {
        if (track > 0) {
            dragOffset = c - thumbStart;
            dragging = 1;
        }
    } else if (code == EventLeftUp) {
        dragOffset = -1;
        dragging = 0;
    } else if (dragOffset >= 0 && track > 0) {
        const double count = (double)maximum - minimum + 1;
        // Pixels to values: with a length of 140, arrows of 20 and 100 values, a thumb grabbed 5
        // pixels in and pulled to 75 starts 50 pixels along the track of 100, which is 50 values
        // above the minimum.
        const double offset = (double)(c - dragOffset - arrowLength) * count / track;
        SetPosition(ClampToInt32((int64_t)minimum + TruncateToInt32(offset)), true);
    } else {
        dragOffset = -1;
    }
    return true;
}

int32_t ZScrollBar::GetCursorKind(int32_t arrowLength, ZPoint point) {
    // The cursor stays the same for the whole drag, even over the arrows.
    if (dragging) return kBarCursorMove;
    const int32_t length = GetLength();
    const int32_t b = IsHorizontal() ? point.x : point.y;
    if (b < arrowLength || b > length - arrowLength) return kBarCursorHand;
    if (b >= thumbStart && b <= thumbEnd) return kBarCursorMove;
    return kBarCursorArrow;
}

// --- Input ---

int32_t ZScrollBar::OnEvent(ZInputEvent& event) {
    switch (event.code) {
    case EventMouseMove:
        // Without the button held, a move is ordinary and goes to the base class.
        if (!flags.leftPressed) return ZControl::OnEvent(event);
        [[fallthrough]];
    case EventLeftDown:
    case EventLeftUp:
        if (ZStyle* style = GetScaledStyle()) style->ScrollBarClick(this, event);
        return 1;
    case EventMouseWheel: {
        const int32_t w = event.wheel;
        // A turn below one notch of 120 counts as a whole step, larger ones in proportion: 180
        // with a step of 6 moves by 9.
        const double steps = std::abs(w) > 119 ? w / 120.0 : (w > 0) - (w < 0);
        const int32_t amount = (int32_t)std::lround(steps * GetStep());
        // A positive turn moves a vertical bar towards its minimum, a horizontal one towards its
        // maximum.
        const int64_t target = (int64_t)position + (IsHorizontal() ? amount : -(int64_t)amount);
        SetPosition(ClampToInt32(target), true);
        return 1;
    }
    case EventKeyDown:
        return OnKey(event) ? 1 : ZControl::OnEvent(event);
    case EventKeyUp:
        // Swallows the releases that belong to the keys OnKey takes; this needs their codes to lie
        // between kKeyPrior and kKeyDown.
        return event.key >= kKeyPrior && event.key <= kKeyDown ? 1 : ZControl::OnEvent(event);
    default:
        return ZControl::OnEvent(event);
    }
}

bool ZScrollBar::OnKey(ZInputEvent& event) {
    const int64_t at = position;
    int64_t target;
    switch (event.key) {
    case kKeyPrior:
        target = at - pageSize;
        break;
    case kKeyNext:
        target = at + pageSize;
        break;
    case kKeyEnd:
        // SetPosition pulls this back to the last full page.
        target = maximum;
        break;
    case kKeyHome:
        target = minimum;
        break;
    case kKeyLeft:
    case kKeyUp:
        target = at - GetStep();
        break;
    case kKeyRight:
    case kKeyDown:
        target = at + GetStep();
        break;
    default:
        return false;
    }
    SetPosition(ClampToInt32(target), true);
    // The key counts as handled even when the bar was already at its end.
    return true;
}

int32_t ZScrollBar::GetCursorAt(ZPoint point, ZCursorBitmap** custom) {
    (void)custom;
    ZStyle* style = GetScaledStyle();
    return style ? style->ScrollBarHitTest(this, point) : kBarCursorArrow;
}

// --- State ---

bool ZScrollBar::SaveState(ZXMLItem& element) {
    ZControl::SaveState(element);
    element.SetAttribute(kKeyMinimum, ZVariant::FromInt32(minimum));
    element.SetAttribute(kKeyMaximum, ZVariant::FromInt32(maximum));
    // The state calls this "pos", while ReadProperties reads "position".
    element.SetAttribute(kKeyPosition, ZVariant::FromInt32(position));
    element.SetAttribute(kKeyPageSize, ZVariant::FromInt32(pageSize));
    return true;
}

void ZScrollBar::LoadState(ZXMLItem& element) {
    ZControl::LoadState(element);
    const int32_t low = ReadState(element, kKeyMinimum, minimum);
    const int32_t high = ReadState(element, kKeyMaximum, maximum);
    const int32_t at = ReadState(element, kKeyPosition, position);
    const int32_t page = ReadState(element, kKeyPageSize, pageSize);
    // All four values go in together, so page and position are clamped against the loaded bounds
    // and not the old ones; no handler is told.
    SetRange(low, high, at, page, false);
}
