// The envelope graph's input: presses, drags and strokes of every pointer,
// double clicks, the wheel, the keys, the right-click menu's targets, the
// cursor, the help item and the documentation pass.

#include <algorithm>
#include <cmath>

#include "editors/graph/ZEnvelopeGraph.h"
#include "editors/graph/ZEnvelopeGraphMenu.h"
#include "editors/graph/ZGraphEditor.h"
#include "envelope/ZControlPoint.h"
#include "gui/system/ZInputEvent.h"
#include "gui/tree/ZWindows.h"
#include "io/ZXMLItem.h"

namespace {

// Document returns at once, leaving the menu fields untouched, while the window manager's
// documentation mode has this value.
constexpr int32_t kEnvelopeDocIntroduction = 2;
// MovePoints compares the masked flags with this whole mask, so a point fixed on one axis alone
// can still be dragged along the other.
constexpr uint32_t kInputFixedBoth = ZEnvelopePoint::kFixedX | ZEnvelopePoint::kFixedY;
// Fine drags move by this share of the visible range per pixel.
constexpr double kEnvFineStep = 0.0001;
// Curvature change per pixel. The values run from -1 to 1, so crossing the full range takes 400
// pixels at the normal step and 4000 at the fine one.
constexpr double kEnvCurvatureStep = 0.005, kEnvFineCurvatureStep = 0.0005;
// Smoothing change per wheel notch. Smoothing runs from 0 to 1, so 20 notches cover it from end to
// end.
constexpr double kEnvWheelStep = 0.05;

// Cursor kinds of the window system.
enum : int32_t {
    kEnvCursorArrow = 0,
    kEnvCursorHand = 4,
    kEnvCursorDraw = 6,
    kEnvCursorMove = 9,
    kEnvCursorSizeNS = 11,
    kEnvCursorSizeWE = 12,
    kEnvCursorNone = 13,
};

// All four edges count as inside, so a press exactly on the right or bottom border still reaches
// the graph.
bool InsideClient(const ZRect& r, ZPoint p) {
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

bool IsLockedPoint(const ZEnvelopePoint& p) {
    return (p.flags & ZEnvelopePoint::kLocked) != 0;
}

bool IsSelectedPoint(const ZEnvelopePoint& p) {
    return (p.flags & ZEnvelopePoint::kSelected) != 0;
}

// The bits as DragCurvature reads them: 1 lets the horizontal value cx change, 2 the vertical
// value c, and 4 asks for relative steps instead of a dot that follows the pointer. A type outside
// the table gives 0, which leaves the curvature unchanged by a drag.
int32_t InputTypeFlags(int32_t type) {
    return type >= 0 && type < kControlPointTypeCount ? ControlPointTypeTable[type].flags : 0;
}

// The share d of the visible span, cut so that from + d stays in min..max.
double FineDelta(double span, int32_t pixels, double from, double min, double max) {
    // With a span of 1, a drag of 100 pixels gives 0.01. Starting at 0.995 with a maximum of 1,
    // that is cut to 0.005.
    double d = span * pixels * kEnvFineStep;
    if (from + d > max) d = max - from;
    if (from + d < min) d = min - from;
    return d;
}

} // namespace

// An index of -1 means that this pointer holds no object. Moves then go to the stroke and hover
// branch of OnMouseMove, and the next release has nothing to report until something sets changed
// again.
void ZEnvelopeGraph::ResetState(PointerState& state, ZPoint at) {
    state.index = -1;
    state.mode = MovePoint;
    state.changed = false;
    state.fine = false;
    state.lastX = at.x;
    state.lastY = at.y;
}

// The request is recorded in the menu fields before the owner and envelope are checked, so these
// fields and the counter are updated even when no menu can open. The targets must not be
// menuTargets itself: that list is emptied first, and the loop would then copy nothing.
void ZEnvelopeGraph::ShowMenu(ZGraphEditor* owner, ZPoint position, const TargetList& targets, int32_t flag) {
    menuTargets.Clear();
    for (int32_t i : targets)
        menuTargets.Add(i);
    menuFlag = flag;
    menuPosition = position;
    ++menuRequests;
    if (!owner || !envelope) return;
    // The menu refills the list while it is open; it is the layer's own copy.
    ZEnvelopeGraphMenu menu(owner, this, &position, &menuTargets, flag);
    menu.ExecuteMenu();
}

// Turns the event's point into coordinates relative to the owner's origin, picks the pointer's own
// state and hands both to the handler. The answer is 1 when the layer used the event and 0 when it
// did not.
int32_t ZEnvelopeGraph::OnEvent(ZGraphEditor* owner, ZInputEvent& event) {
    if (!envelope || !owner) return 0;
    // The mask keeps the index inside the states array and reaches every slot only while
    // kPointerCount is a power of two. Contact 0 is the mouse and higher ones count as touch.
    const int32_t pointer = event.contact & (kPointerCount - 1);
    PointerState& state = states[pointer];
    const ZPoint at{event.point.x - owner->Origin.x, event.point.y - owner->Origin.y};
    const bool touch = pointer > 0;
    switch (event.code) {
    case EventLeftDown:
        return OnLeftDown(owner, event, state, at);
    case EventMouseMove:
        return OnMouseMove(owner, event, state, at, pointer);
    case EventLeftUp:
        return OnLeftUp(owner, event, state);
    case EventRightDown:
        // The reset also covers a plain right press, so an earlier edit's changed mark does not
        // carry over. The index becomes -1, which lets later moves with Ctrl held continue the
        // erase stroke.
        ResetState(state, ZPoint{0, 0});
        if (!(event.buttons & kModifierCtrl)) return 0;
        state.lastX = at.x, state.lastY = at.y;
        // Start and end are the same x, so a press without any movement already erases at that one
        // place.
        EraseStroke(owner, pointer, at.x, at.x);
        return 1;
    case EventRightUp:
        return OnRightUp(owner, event, state, at);
    case EventMiddleDown:
        state.lastX = at.x, state.lastY = at.y;
        DrawStroke(owner, pointer, at.x, at.y, at.x);
        return 1;
    case EventMiddleUp:
        if (!state.changed) return 0;
        NotifyPointChanged(state.index);
        return 1;
    case EventLeftDoubleClick:
        return OnDoubleClick(owner, event, pointer, at);
    case EventMouseWheel:
        return OnWheel(owner, event, at);
    case EventKeyUp:
        return OnKeyUp(owner, event);
    case EventFocusLost:
        // Every pointer's gesture ends here, since its release may go to another window. The
        // answer stays 0 because losing the focus is not consumed.
        for (PointerState& s : states)
            ResetState(s, ZPoint{0, 0});
        owner->Invalidate();
        return 0;
    default:
        (void)touch;
        return 0;
    }
}

// Decides what the press grabs and stores it as mode and index, which OnMouseMove and OnLeftUp
// then follow. The order of the tests settles overlaps: a point wins over a curvature dot, then
// come the smoothing handle and the segment, and empty space starts a selection rectangle.
int32_t ZEnvelopeGraph::OnLeftDown(ZGraphEditor* owner, ZInputEvent& event, PointerState& state, ZPoint at) {
    ResetState(state, at);
    if (!InsideClient(owner->ClientRect, at)) return 0;
    const int32_t pointer = event.contact & (kPointerCount - 1);
    const bool touch = pointer > 0;
    // Freehand drawing is settled before any hit test, so the index stays -1 and later moves
    // extend the stroke instead of dragging an object.
    if ((event.buttons & kModifierCtrl) || envelope->mode == ZEnvelope::kModeDrawing) {
        DrawStroke(owner, pointer, at.x, at.y, at.x);
        return 1;
    }
    bool repaint = false;
    {
        // The press changes selection flags, so it holds the lock exclusively.
        AcquireOptionalLock hold(GetEnvelopeLock());
        ZEnvelope& e = *envelope;
        bool left;
        int32_t i;
        if ((i = HitPoint(owner, touch, at, true)) >= 0) {
            const int32_t selected = e.CountSelected();
            // Only a point that belongs to a selection of two or more drags the group. Pressing an
            // unselected point, or the single selected one, drops the selection and moves that
            // point alone.
            if (IsSelectedPoint(e[i]) && selected >= 2) {
                state.mode = MoveSelection;
            } else {
                state.mode = MovePoint;
                e.DeselectAll();
            }
        } else if ((i = HitCurvatureDot(owner, touch, at, true)) >= 0) {
            state.mode = Curvature;
        } else if ((i = HitSmoothingHandle(owner, touch, at, left, true)) >= 0) {
            state.mode = left ? SmoothLeft : SmoothRight;
        } else if ((i = HitSegment(owner, touch, at, true)) >= 0) {
            state.mode = Segment;
        } else {
            // Here the index names no point. It only has to be non-negative, because that is how
            // the move and release handlers recognise a running gesture.
            i = 0;
            state.mode = Select;
            // The rectangle is kept in envelope values, not pixels, and without grid snapping. It
            // starts with no size, and the Select branch of OnMouseMove moves only the second
            // corner.
            selX1 = selX2 = PixelToValueX(owner, at.x, false);
            selY1 = selY2 = PixelToValueY(owner, at.y, false);
            // With Shift the earlier selection stays, so the new rectangle adds to it. OnLeftUp
            // tests Shift again on release.
            if (!(event.buttons & kModifierShift)) e.DeselectAll();
            repaint = true;
        }
        state.index = i;
    }
    if (repaint) owner->Invalidate();
    return 1;
}

// With no object held, a move extends a stroke or refreshes the hover label. With one held, the
// stored mode picks the drag helper, and the position kept at the end becomes the base for the
// next move's distance.
int32_t ZEnvelopeGraph::OnMouseMove(ZGraphEditor* owner, ZInputEvent& event, PointerState& state, ZPoint at,
                                    int32_t pointer) {
    const uint8_t mods = event.buttons;
    if (state.index < 0) {
        int32_t answer = 1;
        const bool drawing = envelope->mode == ZEnvelope::kModeDrawing;
        if (owner->flags.middlePressed || (owner->flags.leftPressed && ((mods & kModifierCtrl) || drawing))) {
            owner->Invalidate();
            // The previous x is passed along so that the stroke can span the columns a fast move
            // skipped, for example 10 to 18 when no event arrived in between.
            DrawStroke(owner, pointer, at.x, at.y, state.lastX);
        } else if (owner->flags.rightPressed && (mods & kModifierCtrl)) {
            owner->Invalidate();
            EraseStroke(owner, pointer, at.x, state.lastX);
        } else {
            answer = 0;
            // A whole repaint costs about a millisecond with many points.
            if (pointer != 0)
                owner->Invalidate();
            else
                InvalidateHover(owner, at);
        }
        state.lastX = at.x, state.lastY = at.y;
        return answer;
    }
    owner->Invalidate();
    // Cleared on every move and set again by the drag helper while the modifier is held, so
    // pressing or releasing the key in mid-drag switches between the coarse and fine ways at once.
    state.fine = false;
    // Screen y grows downwards but values grow upwards, so the vertical difference is reversed:
    // moving from y 50 to y 40 gives dy = 10.
    const int32_t dx = at.x - state.lastX, dy = state.lastY - at.y;
    switch (state.mode) {
    case Select:
        selX2 = PixelToValueX(owner, at.x, false);
        selY2 = PixelToValueY(owner, at.y, false);
        break;
    case MovePoint:
    case MoveSelection:
        MovePoints(owner, event, state, at, dx, dy);
        break;
    case Curvature:
        DragCurvature(owner, event, state, at, dx, dy);
        break;
    case Segment:
        DragSegment(owner, event, state, at, dy);
        break;
    case SmoothLeft:
    case SmoothRight:
        DragSmoothing(owner, state, at);
        break;
    default:
        break;
    }
    if (state.fine) {
        const ZPoint last{state.lastX, state.lastY};
        ZPoint now = at;
        // A fine drag works on distances alone, so the pointer is sent back to where it was and is
        // not stopped by the screen edge. The position the call returns becomes the next base;
        // storing the event's position regardless would make the next distance wrong whenever the
        // pointer was put back.
        if (at.x != last.x || at.y != last.y) now = owner->SetMousePosition(last, at, pointer > 0);
        state.lastX = now.x, state.lastY = now.y;
    } else {
        state.lastX = at.x, state.lastY = at.y;
    }
    return 1;
}

// Moves the grabbed point, or the whole selection by the shift worked out for the grabbed point.
// If that point is locked or fixed on both axes nothing moves, even when other selected points
// could. FinishEdit is called only after the inner scope has released the lock.
void ZEnvelopeGraph::MovePoints(ZGraphEditor* owner, ZInputEvent& event, PointerState& state, ZPoint at,
                                int32_t dx, int32_t dy) {
    {
        AcquireOptionalLock hold(GetEnvelopeLock());
        ZEnvelope& e = *envelope;
        if (state.index < 0 || state.index >= e.Count()) return;
        ZEnvelopePoint* p = e.points[state.index];
        if (IsLockedPoint(*p) || (p->flags & kInputFixedBoth) == kInputFixedBoth) return;
        const bool selection = state.mode == MoveSelection;
        // Decides for each point and axis whether it follows. A fixed or locked member of the
        // selection stays behind while the others move, and without a selection only the grabbed
        // point passes.
        auto moves = [&](const ZEnvelopePoint& q, uint32_t fixedBit) {
            if (q.flags & (fixedBit | ZEnvelopePoint::kLocked)) return false;
            return selection ? IsSelectedPoint(q) : &q == p;
        };
        const bool fixedX = (p->flags & ZEnvelopePoint::kFixedX) != 0;
        const bool fixedY = (p->flags & ZEnvelopePoint::kFixedY) != 0;
        if (!(event.buttons & (kModifierShift | kModifierCtrl))) {
            const bool alt = (event.buttons & kModifierAlt) != 0;
            // Alt turns snapping on for both axes. It cannot turn it off when the envelope's own
            // grid setting is on.
            const bool snapX = alt || e.SnapToGridX, snapY = alt || e.SnapToGridY;
            if (!fixedX) {
                const double v = PixelToValueX(owner, at.x, snapX);
                if (!selection) {
                    p->x = v;
                } else {
                    // The shift is worked out before the loop because the loop also moves the
                    // grabbed point. From 0.4 to a pointer value of 0.5 the shift is 0.1, so a
                    // selected point at 0.7 goes to 0.8. The clamp applies to the grabbed point's
                    // target, and the distances between the moving points are kept.
                    const double shift = std::clamp(v, e.MinX, e.MaxX) - p->x;
                    for (ZEnvelopePoint* q : e.points)
                        if (moves(*q, ZEnvelopePoint::kFixedX)) q->x += shift;
                }
            }
            if (!fixedY) {
                const double v = PixelToValueY(owner, at.y, snapY);
                if (!selection) {
                    p->y = v;
                } else {
                    const double shift = std::clamp(v, e.MinY, e.MaxY) - p->y;
                    for (ZEnvelopePoint* q : e.points)
                        if (moves(*q, ZEnvelopePoint::kFixedY)) q->y += shift;
                }
            }
        } else {
            state.fine = true;
            // Filled as left, bottom, right and top of the visible part, so v[2] - v[0] is its
            // width and v[3] - v[1] its height.
            double v[4];
            GetVisibleRange(owner, v);
            if (!fixedX) {
                // The step shrinks as the view zooms in: with half of a 0..1 range visible, 20
                // pixels give 0.5 * 20 * 0.0001 = 0.001. FineDelta keeps the grabbed point in
                // range, and the others receive the same step.
                const double d = FineDelta(v[2] - v[0], dx, p->x, e.MinX, e.MaxX);
                for (ZEnvelopePoint* q : e.points)
                    if (moves(*q, ZEnvelopePoint::kFixedX)) q->x += d;
            }
            if (!fixedY) {
                const double d = FineDelta(v[3] - v[1], dy, p->y, e.MinY, e.MaxY);
                for (ZEnvelopePoint* q : e.points)
                    if (moves(*q, ZEnvelopePoint::kFixedY)) q->y += d;
            }
        }
        e.Normalize();
        // The points may have changed places, so the index is looked up again from the pointer.
        // With the old number the next move could drag a different point.
        state.index = e.points.IndexOf(p);
    }
    FinishEdit(state);
}

// A segment's curvature is stored in its left point, so the last point, which has no right
// neighbour, is refused. The two values are either read from the pointer's place between the two
// points or changed step by step.
void ZEnvelopeGraph::DragCurvature(ZGraphEditor* owner, ZInputEvent& event, PointerState& state, ZPoint at,
                                   int32_t dx, int32_t dy) {
    {
        AcquireOptionalLock hold(GetEnvelopeLock());
        ZEnvelope& e = *envelope;
        if (state.index < 0 || state.index + 1 >= e.Count()) return;
        ZEnvelopePoint& p = e[state.index];
        const ZEnvelopePoint& q = e[state.index + 1];
        const int32_t t = InputTypeFlags(p.type);
        const bool fine = (event.buttons & (kModifierShift | kModifierCtrl)) != 0;
        if (!fine && !(t & 4)) {
            // The dot follows the pointer. Coincident points give no span to
            // divide by; the curvature then stays as it is.
            const double vx = PixelToValueX(owner, at.x, false), vy = PixelToValueY(owner, at.y, false);
            // Maps the span between the points to -1..1, with 0 in the middle. For points at 0.2
            // and 0.6 and the pointer at 0.5 this gives 2 * 0.3 / 0.4 - 1 = 0.5.
            if ((t & 1) && q.x - p.x != 0) p.cx = 2 * (vx - p.x) / (q.x - p.x) - 1;
            if ((t & 2) && q.y - p.y != 0) p.c = 2 * (vy - p.y) / (q.y - p.y) - 1;
        } else {
            const double k = fine ? kEnvFineCurvatureStep : kEnvCurvatureStep;
            if (fine) state.fine = true;
            if (t & 1) p.cx -= dx * k;
            // The sign depends on the segment's direction. Dragging up by 10 pixels at the normal
            // step adds 0.05 on a falling or level segment and takes 0.05 away on a rising one.
            if (t & 2) p.c += (q.y <= p.y ? dy : -dy) * k;
        }
        // The pointer may leave the box between the two points, which would give values beyond the
        // range. The clamp comes before the copy below, so the other points receive the limited
        // values too.
        p.cx = std::clamp(p.cx, -1.0, 1.0);
        p.c = std::clamp(p.c, -1.0, 1.0);
        // When the dragged point belongs to a larger selection, the others take over its resulting
        // values, not the change, so their curvatures become equal. Locked points keep theirs.
        if (IsSelectedPoint(p) && e.CountSelected() > 1)
            for (ZEnvelopePoint* other : e.points)
                if (other != &p && IsSelectedPoint(*other) && !IsLockedPoint(*other))
                    other->cx = p.cx, other->c = p.c;
    }
    FinishEdit(state);
}

// Moves a segment vertically by adding one distance to both of its end points. Their x values stay
// as they are, so the stored index is not looked up again as it is in MovePoints.
void ZEnvelopeGraph::DragSegment(ZGraphEditor* owner, ZInputEvent& event, PointerState& state, ZPoint at,
                                 int32_t dy) {
    {
        AcquireOptionalLock hold(GetEnvelopeLock());
        ZEnvelope& e = *envelope;
        if (state.index < 0 || state.index + 1 >= e.Count()) return;
        double d;
        if (!(event.buttons & kModifierCtrl)) {
            // The compiled curve is rebuilt from the current points first, because the distance is
            // measured from the curve to the pointer. A shape from before the last move would
            // count that move twice. With the curve at 0.4 and the pointer at 0.55, both ends rise
            // by 0.15.
            compiled->Build(e);
            const double x = PixelToValueX(owner, at.x, e.SnapToGridX);
            d = PixelToValueY(owner, at.y, e.SnapToGridY) - CurveValueAt(x);
        } else {
            state.fine = true;
            double height = e.MaxY - e.MinY;
            // When the layer follows the vertical zoom, the step is scaled to the visible share.
            // With a range of 0..1 and a view from 0.25 to 0.75, 10 pixels give 10 * 0.0001 * 0.5
            // = 0.0005.
            if (flags & kLayerZoomY) height *= owner->yEnd.Get() - owner->yStart.Get();
            d = dy * kEnvFineStep * height;
        }
        for (int32_t k : {state.index, state.index + 1}) {
            ZEnvelopePoint& p = e[k];
            // An end that is fixed vertically or locked stays where it is, so the segment then
            // tilts around it instead of moving as a whole.
            if (!(p.flags & (ZEnvelopePoint::kFixedY | ZEnvelopePoint::kLocked))) p.y += d;
        }
        e.Normalize();
    }
    FinishEdit(state);
}

// Sets the smoothing as the pointer's share of the way from the point to the bound on the dragged
// side, and passes the result on to the rest of the selection.
void ZEnvelopeGraph::DragSmoothing(ZGraphEditor* owner, PointerState& state, ZPoint at) {
    {
        AcquireOptionalLock hold(GetEnvelopeLock());
        ZEnvelope& e = *envelope;
        if (state.index < 0 || state.index >= e.Count()) return;
        ZEnvelopePoint& p = e[state.index];
        double lo, hi;
        GetSmoothingBounds(e, state.index, lo, hi);
        const double span = (state.mode == SmoothLeft ? lo : hi) - p.x;
        // A point that meets its neighbour has no controller span: nothing to set.
        if (span != 0) {
            // On the left side both differences are negative, so the share is still positive: a
            // point at 0.5 with its bound at 0.3 and the pointer at 0.45 gives -0.05 / -0.2 =
            // 0.25. Dragging across the point to its other side gives 0.
            const double r = std::clamp((PixelToValueX(owner, at.x, false) - p.x) / span, 0.0, 1.0);
            if (p.flags & ZEnvelopePoint::kLockSides)
                p.SmoothX1 = p.SmoothX2 = r;
            else if (state.mode == SmoothLeft)
                p.SmoothX1 = r;
            else
                p.SmoothX2 = r;
            if (IsSelectedPoint(p) && e.CountSelected() > 1)
                for (ZEnvelopePoint* other : e.points)
                    if (other != &p && IsSelectedPoint(*other) && !IsLockedPoint(*other))
                        other->SmoothX1 = p.SmoothX1, other->SmoothX2 = p.SmoothX2;
        }
    }
    FinishEdit(state);
}

// Returns the area the value label would cover for this mouse position and hands its text back
// through the last argument. An empty rectangle means that there is no label.
ZRect ZEnvelopeGraph::HoverLabelRect(ZGraphEditor* owner, ZPoint mouse, ZString& text) {
    int32_t index = HitPoint(owner, false, mouse);
    ZEnvelopePoint point;
    if (index >= 0) {
        AcquireOptionalLock hold(GetEnvelopeLock(), ZLock::kWait, ZLock::kShared);
        // The hit test ran before this lock was taken, so the index is checked again in case
        // points went away meanwhile. The point is copied because its text is built after the lock
        // is released.
        if (index < envelope->Count())
            point = (*envelope)[index];
        else
            index = -1;
    }
    text = PointText(owner, index, point);
    if (text.IsEmpty()) return ZRect();
    return owner->ValueLabelRect(
        text, ZPoint{ZGraphEditor::kLabelNextToMouse, ZGraphEditor::kLabelNextToMouse}, mouse);
}

// Repaints only where the label was and where it will be, instead of the whole graph on every
// mouse move.
void ZEnvelopeGraph::InvalidateHover(ZGraphEditor* owner, ZPoint at) {
    if (states[0].index >= 0) {
        owner->Invalidate();
        return;
    }
    // Painting labels the point under the mouse position it reads then.
    const ZPoint mouse = owner->GetMousePosition();
    ZString text, other;
    ZRect next = HoverLabelRect(owner, mouse, text);
    ZRect old = owner->paintedValueLabel;
    // An unchanged label needs no repaint. The text is compared as well, because a different value
    // can fill a rectangle of the same size and place; for two empty rectangles the text does not
    // matter.
    if (old == next && (next.IsEmpty() || text == owner->valueLabelText)) old = next = ZRect();
    // The event can lag behind the real mouse position, so the label area belonging to the event's
    // position is repainted too.
    if (mouse != at) {
        ZRect there = HoverLabelRect(owner, at, other);
        owner->InvalidateRect(there);
    }
    owner->InvalidateRect(old);
    owner->InvalidateRect(next);
}

// Ends the gesture and completes a rectangle selection. A freehand stroke has an index of -1
// throughout, so for it only the changed mark makes the release count as used and sends the
// notification.
int32_t ZEnvelopeGraph::OnLeftUp(ZGraphEditor* owner, ZInputEvent& event, PointerState& state) {
    const bool ran = state.index >= 0;
    if (ran) {
        const bool select = state.mode == Select;
        state.index = -1;
        if (select) {
            AcquireOptionalLock hold(GetEnvelopeLock());
            ZEnvelope& e = *envelope;
            if (!(event.buttons & kModifierShift)) e.DeselectAll();
            // The rectangle can be dragged in any direction, so its corners are put in order
            // before the points are tested: a drag from 0.8 back to 0.3 becomes 0.3 to 0.8.
            if (selX1 > selX2) std::swap(selX1, selX2);
            if (selY1 > selY2) std::swap(selY1, selY2);
            for (ZEnvelopePoint* p : e.points)
                if (SelectionContains(*p)) p->flags |= ZEnvelopePoint::kSelected;
        }
        owner->Invalidate();
    }
    if (state.changed) NotifyPointChanged(-1);
    return ran || state.changed ? 1 : 0;
}

// With Ctrl or Shift held the release closes a stroke and opens no menu. Otherwise it collects the
// points the menu will act on, testing objects in the same order as OnLeftDown. The flag is 0 for
// a point and 1 for everything else.
int32_t ZEnvelopeGraph::OnRightUp(ZGraphEditor* owner, ZInputEvent& event, PointerState& state, ZPoint at) {
    if (event.buttons & (kModifierCtrl | kModifierShift)) {
        if (!state.changed) return 0;
        NotifyPointChanged(state.index);
        return 1;
    }
    const bool touch = (event.contact & (kPointerCount - 1)) > 0;
    TargetList targets;
    int32_t flag = 1;
    if (envelope->mode == ZEnvelope::kModeDrawing) {
        CollectEditTargets(targets);
    } else {
        // Finding the targets only reads the points, so a shared lock is enough. Its scope ends
        // before ShowMenu, so it is not held while the menu is open.
        AcquireOptionalLock hold(GetEnvelopeLock(), ZLock::kWait, ZLock::kShared);
        bool left;
        int32_t i;
        if ((i = HitPoint(owner, touch, at)) >= 0) {
            if (IsSelectedPoint((*envelope)[i]) && envelope->CountSelected() > 1)
                CollectEditTargets(targets);
            else
                targets.Add(i);
            flag = 0;
        } else if ((i = HitCurvatureDot(owner, touch, at)) >= 0 ||
                   (i = HitSmoothingHandle(owner, touch, at, left)) >= 0) {
            targets.Add(i);
        } else if ((i = HitSegment(owner, touch, at)) >= 0) {
            // A segment is named by its left point, so the menu gets that point and the next one.
            targets.Add(i);
            targets.Add(i + 1);
        } else {
            CollectEditTargets(targets);
        }
    }
    ShowMenu(owner, at, targets, flag);
    return 1;
}

// Tries the objects in turn: a point is deleted, a curvature dot or smoothing handle is set to
// zero, and anywhere else a point is inserted. A locked dot or handle counts as a miss, so the
// selection is cleared and the insertion follows.
int32_t ZEnvelopeGraph::OnDoubleClick(ZGraphEditor* owner, ZInputEvent& event, int32_t pointer, ZPoint at) {
    (void)event;
    if (!InsideClient(owner->ClientRect, at)) return 0;
    if (DeletePointAt(owner, pointer, at.x, at.y)) {
        NotifyEnvelopeChanged();
        return 1;
    }
    const bool touch = pointer > 0;
    int32_t changed = -1;
    {
        AcquireOptionalLock hold(GetEnvelopeLock());
        ZEnvelope& e = *envelope;
        bool left;
        const int32_t dot = HitCurvatureDot(owner, touch, at);
        // The handle is looked for only when no dot was hit, so at most one of the two is valid.
        // The side does not matter, as both smoothing values are cleared.
        const int32_t handle = dot >= 0 ? -1 : HitSmoothingHandle(owner, touch, at, left);
        if (dot >= 0 && !IsLockedPoint(e[dot])) {
            e[dot].cx = e[dot].c = 0;
            changed = dot;
        } else if (handle >= 0 && !IsLockedPoint(e[handle])) {
            e[handle].SmoothX1 = e[handle].SmoothX2 = 0;
            changed = handle;
        } else {
            e.DeselectAll();
        }
    }
    if (changed >= 0) {
        owner->Invalidate();
        NotifyPointChanged(changed);
        return 1;
    }
    InsertPointAt(owner, pointer, at.x, at.y, 0, true);
    return 1;
}

// Changes the smoothing of the point whose handle is under the pointer, or of the whole selection
// if that point is selected. A wheel turn with a modifier, in drawing mode or away from a handle
// is left unused with 0.
int32_t ZEnvelopeGraph::OnWheel(ZGraphEditor* owner, ZInputEvent& event, ZPoint at) {
    if ((event.buttons & (kModifierCtrl | kModifierAlt | kModifierShift)) ||
        envelope->mode == ZEnvelope::kModeDrawing)
        return 0;
    bool left;
    const int32_t hit = HitSmoothingHandle(owner, (event.contact & (kPointerCount - 1)) > 0, at, left);
    if (hit < 0) return 0;
    int32_t selected;
    {
        AcquireOptionalLock hold(GetEnvelopeLock());
        ZEnvelope& e = *envelope;
        const int32_t w = event.wheel;
        // A wheel notch is 120 units, so -240 gives -2. Smaller turns from high-resolution wheels
        // still count as one step in their direction, 30 giving 1, and 0 stays 0.
        const int32_t n = std::abs(w) >= 120 ? w / 120 : (w > 0) - (w < 0);
        selected = e.CountSelected();
        const bool all = selected >= 1 && IsSelectedPoint(e[hit]);
        for (int32_t i = 0; i < e.Count(); ++i) {
            ZEnvelopePoint& p = e[i];
            if (all ? !IsSelectedPoint(p) : i != hit) continue;
            p.SmoothX1 = std::clamp(p.SmoothX1 + kEnvWheelStep * n, 0.0, 1.0);
            // With locked sides the right value is copied from the left one, which also evens out
            // two values that differed before.
            if (p.flags & ZEnvelopePoint::kLockSides)
                p.SmoothX2 = p.SmoothX1;
            else
                p.SmoothX2 = std::clamp(p.SmoothX2 + kEnvWheelStep * n, 0.0, 1.0);
        }
    }
    NotifyPointChanged(selected > 1 ? -1 : hit);
    owner->Invalidate();
    return 1;
}

int32_t ZEnvelopeGraph::OnKeyUp(ZGraphEditor* owner, ZInputEvent& event) {
    // The key code of the letter A, which acts only together with Ctrl.
    if (event.key == 0x41) {
        if (!(event.buttons & kModifierCtrl)) return 0;
        {
            AcquireOptionalLock hold(GetEnvelopeLock());
            envelope->SelectAll();
        }
        owner->Invalidate();
        return 1;
    }
    if (event.key == kKeyDelete) {
        // With nothing selected the key is not consumed, and no change is announced.
        if (envelope->CountSelected() == 0) return 0;
        {
            AcquireOptionalLock hold(GetEnvelopeLock());
            envelope->DeleteSelected();
        }
        NotifyEnvelopeChanged();
        owner->Invalidate();
        return 1;
    }
    return 0;
}

// During a mouse gesture the cursor follows the stored mode, not what lies below the pointer, so
// it does not flicker when the drag runs over other objects. Otherwise the hit tests run in the
// order of OnLeftDown. An answer of -1 means that the layer names no cursor.
int32_t ZEnvelopeGraph::GetCursorAt(ZGraphEditor* owner, ZPoint point, ZControl* window) {
    (void)window;
    if (!envelope || !owner) return -1;
    const PointerState& mouse = states[0];
    if (mouse.index >= 0) {
        // OnMouseMove keeps putting the pointer back during a fine drag, so it is hidden to avoid
        // a visible jump.
        if (mouse.fine) return kEnvCursorNone;
        switch (mouse.mode) {
        case Select:
            return kEnvCursorArrow;
        case MovePoint:
        case MoveSelection:
            return kEnvCursorMove;
        case Curvature:
            return kEnvCursorHand;
        case Segment:
            return kEnvCursorSizeNS;
        default:
            return kEnvCursorSizeWE;
        }
    }
    const uint8_t input = owner->GetInputState();
    if (input & kModifierAlt) return -1;
    if (envelope->mode == ZEnvelope::kModeDrawing) return kEnvCursorDraw;
    {
        AcquireOptionalLock hold(GetEnvelopeLock(), ZLock::kWait, ZLock::kShared);
        bool left;
        if (HitPoint(owner, false, point, true) >= 0) return kEnvCursorMove;
        if (HitCurvatureDot(owner, false, point, true) >= 0) return kEnvCursorHand;
        if (HitSmoothingHandle(owner, false, point, left, true) >= 0) return kEnvCursorSizeWE;
        if (HitSegment(owner, false, point, true) >= 0) return kEnvCursorSizeNS;
    }
    return (input & kModifierCtrl) ? kEnvCursorDraw : kEnvCursorArrow;
}

// Adds the name and description as attributes and each usage hint as a child item of its own. A
// disabled layer leaves the element untouched.
void ZEnvelopeGraph::WriteHelp(ZXMLItem& element, int32_t flag) {
    (void)flag;
    if (!(flags & kLayerEnabled)) return;
    element.SetAttribute(ZHashedName("controlname"), ZVariant(ZString("Envelope graph")));
    element.SetAttribute(
        ZHashedName("control"),
        ZVariant(ZString::FromNarrow(
            "Envelope graph provides an extremely advanced way to edit any kind of shape that you can "
            "imagine. "
            "An envelope has any number of points joined by several curve types, each with an adjustable "
            "curvature: drag the dot in the middle of each arc. The surroundings of each point can be "
            "smoothed "
            "with its horizontal pull rod, and in drawing mode, chosen in the context menu, the shape is "
            "drawn "
            "freehand.")));
    static const char* const items[] = {
        "<control>Left mouse button</control> can be used to select points. Drag a point or the selection to "
        "move it, a curvature circle to change the curvature, a line to move it up or down, and a smoothing "
        "controller to change the smoothing. Hold Shift for precise dragging and Ctrl to draw.",
        "<control>Left mouse button double click</control> can be used to create a new point. On a point it "
        "removes the point, on a curvature circle it sets zero tension, and on a smoothing controller zero "
        "size.",
        "<control>Right mouse button</control> shows a context menu relevant to the object under the cursor "
        "or to "
        "the entire selection. With Ctrl, dragging removes points.",
        "<control>Middle mouse button</control> drag creates a new point and removes any points above or "
        "below. "
        "It is the same as a Ctrl + left mouse button drag.",
        "<control>Mouse wheel</control> over a point modifies its smoothing controller.",
        "<control>Ctrl+A</control> selects all points. <control>Delete</control> deletes the selected "
        "points.",
    };
    for (const char* text : items)
        element.AddSubItem(ZString("controlitem"))->SetValue(ZVariant(ZString::FromNarrow(text)));
}

// Fills the same menu fields as ShowMenu and counts the request before the pointers are checked.
// The menu gets no position, since it is passed to the documentation run instead of being opened
// for the user.
void ZEnvelopeGraph::Document(ZGraphEditor* owner, ZDocumentationGenerator* run) {
    ZWindows* manager = ZWindows::Get();
    if (manager && manager->documentationMode == kEnvelopeDocIntroduction) return;
    // The pass asks for the menu as a right click on empty space would.
    CollectEditTargets(menuTargets);
    menuFlag = 1;
    menuPosition = ZPoint{0, 0};
    ++menuRequests;
    if (!owner || !envelope || !run) return;
    ZEnvelopeGraphMenu menu(owner, this, nullptr, &menuTargets, 1);
    menu.ShowAndDocument(run, menu.name, 0);
}
