/*
 * Draws a draggable vertical line for a double reached through a bound pointer, and writes the
 * dragged position back through that pointer. A press that passes the hit test starts the drag,
 * moves turn pixels into a clamped value, and the release of the same contact ends it. Painting
 * the name tag records its box, and the next press is tested against that box. Without a bound
 * value, painting, events and hit tests do nothing.
 */
#include "editors/graph/ZPositionMarkerLayer.h"

#include <algorithm>
#include <cmath>

#include "editors/graph/ZGraphEditor.h"
#include "graphics/ZDrawer.h"
#include "graphics/ZFont.h"
#include "gui/system/ZInputEvent.h"

namespace {

constexpr int32_t kMarkerHitDistance = 8;
constexpr uint8_t kMarkerTagAlignment = 25; // centred both ways, one line
// Bit 23 of the weighted sum in PaintLabel. The weights add up to 65535, so the sum stays below
// 2^24 and this one bit tells whether it reaches 8388608: a grey of 128 gives 8388480 and white
// text, 129 gives 8454015 and black text.
constexpr uint32_t kMarkerBlackTextBit = 8388608;

// Both edges count as inside, so the box {0, 0, -1, -1} holds no point and can stand for "no tag".
bool MarkerBoxHolds(const ZRect& r, ZPoint p) {
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

} // namespace

ZNotifyingGraphLayer::~ZNotifyingGraphLayer() = default;

ZPositionMarkerLayer::ZPositionMarkerLayer() {
    alphaFactor = 0.9f;
}

ZPositionMarkerLayer::~ZPositionMarkerLayer() = default;

double ZPositionMarkerLayer::LineColumn() const {
    return Value ? ToPixelX(const_cast<ZPositionMarkerLayer*>(this)->ValueToPosition(*Value)) : 0.0;
}

ZString ZPositionMarkerLayer::FormatValue(ZGraphEditor* owner, double value) {
    ZString text;
    if (owner && owner->xFormatter) owner->xFormatter(text, owner, value);
    return text;
}

bool ZPositionMarkerLayer::HitTest(ZGraphEditor* owner, ZPoint point) {
    if (!Value || !owner) return false;
    if (MarkerBoxHolds(LabelBox, point)) return true;
    return std::fabs((double)point.x - (double)std::lround(LineColumn())) < owner->Scale(kMarkerHitDistance);
}

void ZPositionMarkerLayer::Paint(ZGraphEditor* owner, ZDrawer* drawer) {
    if (!Value || !owner || !drawer) return;
    ZDrawerClip clip(drawer, owner->plot, true);
    if (clip.IsNothingVisible()) return;
    const ZRect& plot = owner->plot;
    const ZColor color = GetColor(owner, drawer);
    const double x = LineColumn();
    const ZPen pen{color, Thick ? drawer->ScaleX(3) : 1, kBlendAlphaBlend};
    drawer->LineF(ZPointD{x, (double)plot.top}, ZPointD{x, (double)plot.bottom}, pen);
    if (IsDragging() && ShowValueLabel) {
        owner->valueLabelText = FormatValue(owner, *Value);
        owner->valueLabelPosition = ZPoint{ZGraphEditor::kLabelNextToMouse, 0};
    }
    const int32_t column = (int32_t)std::lround(x);
    PaintLabel(owner, drawer, ZRect{column, plot.top, column, plot.bottom});
}

void ZPositionMarkerLayer::PaintLabel(ZGraphEditor* owner, ZDrawer* drawer, const ZRect& line) {
    // Reset before the early returns, so that a tag no longer drawn cannot still catch presses in
    // HitTest.
    LabelBox = ZRect{0, 0, -1, -1};
    if (!(flags & kLayerShowsName) || name.IsEmpty()) return;
    ZFont* font = drawer->GetFont(-1);
    if (!font) return;
    const ZColor color = GetColor(owner, drawer);
    const ZSize size = font->GetTextSize(name);
    const int32_t w = size.width, h = size.height, x = line.left;
    int32_t left, right, top, bottom;
    if (LabelSide == kLabelCentred) {
        left = x - (w + 2) / 2;
        right = left + w + 1;
    } else if (LabelSide == kLabelLeft) {
        left = x - (w + 2);
        right = x;
    } else {
        left = x;
        right = x + w + 2;
    }
    if (LabelPosition == 0) {
        top = line.top;
        bottom = top + h + 7;
    } else if (LabelPosition == 1) {
        bottom = line.bottom;
        top = bottom - h - 7;
    } else {
        // For LabelPosition 0.5, a line from 0 to 199 and h = 12, the middle is 100 and half the
        // tag 10, so the tag runs from 90 to 109.
        top = line.top + (int32_t)std::lround(LabelPosition * (line.bottom - line.top + 1)) - (h + 8) / 2;
        bottom = top + h + 7;
    }
    drawer->FillRectangle(ZRect{left - 2, top - 1, right + 2, bottom + 1}, color, kBlendAlphaBlend);
    const uint32_t luminance = color.R() * 19595u + color.G() * 38469u + color.B() * 7471u;
    const ZColor text = (luminance & kMarkerBlackTextBit) ? ZColor::FromARGB(color.A(), 0, 0, 0)
                                                          : ZColor::FromARGB(color.A(), 255, 255, 255);
    LabelBox = ZRect{left, top, right, bottom};
    drawer->AlignedTextOut(*font, LabelBox, name, kMarkerTagAlignment, text, kBlendAlphaBlend);
}

int32_t ZPositionMarkerLayer::OnEvent(ZGraphEditor* owner, ZInputEvent& event) {
    if (!Value || !owner) return 0;
    const ZPoint d{event.point.x - owner->Origin.x, event.point.y - owner->Origin.y};
    switch (event.code) {
    case EventLeftDown:
        if (!HitTest(owner, d)) return 0;
        PressPoint = d;
        // Keeps the distance between pointer and line, so the line does not jump on the first
        // move: pressed at 203 with the line at 200, the offset is -3, and a move to 210 asks for
        // column 207.
        GrabOffset = (int32_t)std::lround(LineColumn()) - d.x;
        DragPointer = event.contact;
        return 1;
    case EventLeftUp:
        if (DragPointer != event.contact) return 0;
        DragPointer = -1;
        owner->Invalidate();
        return 1;
    case EventMouseMove:
        if (DragPointer == -1 || DragPointer != event.contact) return 0;
        break;
    default:
        return 0;
    }
    // std::clamp needs its bounds in order, and minX may be larger than maxX.
    const double low = std::min(minX, maxX), high = std::max(minX, maxX);
    if (event.buttons & kModifierCtrl) {
        // Fine steps clamp to the layer's range too: a range in seconds
        // must not be thrown into its first second.
        const double position = ValueToPosition(*Value) + (d.x - PressPoint.x) * kFineStep;
        *Value = PositionToValue(std::clamp(position, low, high));
        // The next fine step is measured from the point SetMousePosition returns. Ten pixels of
        // movement add 10 * 0.0002 = 0.002 to the position.
        if (d.x != PressPoint.x || d.y != PressPoint.y)
            PressPoint = owner->SetMousePosition(PressPoint, d, event.contact > 0);
    } else {
        const double position = ToValueX((double)(d.x + GrabOffset));
        *Value = PositionToValue(std::clamp(position, low, high));
        // Follows the pointer during coarse moves, so pressing Ctrl in mid-drag counts fine steps
        // from here and not from the original press.
        PressPoint = d;
    }
    owner->Invalidate();
    ZNotifyEventArgs args;
    args.sender = this;
    Changed.ExecuteImmediately(args);
    return 1;
}

int32_t ZPositionMarkerLayer::GetCursorAt(ZGraphEditor* owner, ZPoint point, ZControl* window) {
    (void)window;
    if (!owner || !Value) return -1;
    if (!IsDragging()) return HitTest(owner, point) ? kCursorDrag : -1;
    // Ctrl is read at each call, so the cursor kind can change in mid-drag.
    return (owner->GetInputState() & kModifierCtrl) ? kCursorFineDrag : kCursorDrag;
}
