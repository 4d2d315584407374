/*
 * Shows a stack of graph layers in one plot and lets zoomers, mouse, wheel and arrow keys move the
 * view. The view is held as fractions from 0 to 1 of the whole range; y runs upwards there, while
 * the vertical zoomer counts from the top. Gestures move the zoomers first and then call
 * NotifyZoom, whose event makes the editor read them back, update a bound zoom record and remap
 * the layers. Input goes to the zoom gestures, then the layers, then wheel and arrow keys, then
 * the base control.
 */
#include "editors/graph/ZGraphEditor.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "base/ZDateTime.h"
#include "base/ZFormatter.h"
#include "base/ZQuantity.h"
#include "envelope/ZGraphZoom.h"
#include "gui/controls/ZZoomer.h"
#include "gui/system/ZGlobalSettings.h"
#include "gui/tree/ZDrawerProxy.h"
#include "gui/tree/ZGuiServices.h"
#include "gui/tree/ZLayoutKinds.h"
#include "gui/tree/ZStyle.h"
#include "gui/tree/ZWindows.h"
#include "io/ZXMLItem.h"

namespace {

constexpr int32_t kCornerRight = 6, kCornerBottom = 7;
constexpr int32_t kAllZoomerButtons =
    ZZoomer::kZoomIn | ZZoomer::kZoomOut | ZZoomer::kZoomDefault | ZZoomer::kZoomLock;
// Least width and height, as fractions of the whole range, for a dragged rectangle to count. An
// Alt click without movement gives 0 and so does not zoom.
constexpr double kSmallestZoomRect = 1e-10;
constexpr int32_t kDocumentationIntroduction = 2;
// Cursor kinds of the window system.
constexpr int32_t kCursorCross = 2, kCursorMove = 9, kCursorSizeNS = 11, kCursorSizeWE = 12;

// The edges count as inside, so a press exactly on plot.right or plot.bottom can still start a
// gesture.
bool InsideRect(const ZRect& r, ZPoint p) {
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

// Built on first use and then kept, so WriteHelp does not make the key again on each call.
const ZHashedName& ControlNameKey() {
    static const ZHashedName key("controlname");
    return key;
}
const ZHashedName& ControlKey() {
    static const ZHashedName key("control");
    return key;
}
const ZHashedName& InfoKey() {
    static const ZHashedName key("info");
    return key;
}

} // namespace

// --- Formatters ---

void FormatPercentLabel(ZString& out, ZGraphEditor* editor, double value) {
    (void)editor;
    out = FormatPercent(value);
}

void FormatMillisecondsLabel(ZString& out, ZGraphEditor* editor, double value) {
    (void)editor;
    out = FormatMilliseconds(value);
}

void FormatLoudnessLabel(ZString& out, ZGraphEditor* editor, double value) {
    (void)editor;
    out = ZString::FromDouble(value, 2) + " LU";
}

// --- ZGraphEditorBase ---

ZGraphEditorBase::~ZGraphEditorBase() = default;

void ZGraphEditorBase::ResetToDefaultState() {
    // The control is reset before OnReset fires, so handlers run after that. In a ZGraphEditor the
    // layers are reset only once this method has returned.
    ZControl::ResetToDefaultState();
    ZNotifyEventArgs args;
    args.sender = this;
    OnReset.ExecuteImmediately(args);
}

void ZGraphEditorBase::Document(ZDocumentationGenerator* run) {
    ZControlEventArgs args;
    args.sender = this;
    // The generator travels as an integer; a handler of OnExecute has to cast it back to
    // ZDocumentationGenerator*.
    args.argument = reinterpret_cast<intptr_t>(run);
    OnExecute.ExecuteImmediately(args);
}

// --- ZGraphLayerControl ---

ZGraphLayerControl::ZGraphLayerControl(ZGraphEditor* owner, ZGraphLayer* shown)
    : ZControl(owner, ZString()), layer(shown), editor(owner) {
    ControlType = 0;
    flags.overlay = true;
    flags.sizeFollowsMinimum = false;
    flags.tabStop = false;
    // Mouse input has to pass through to the editor, which hands events to the layers itself.
    flags.mouseTransparent = true;
    // The layer's state is written by ZGraphEditor::SaveState, not through this control.
    flags.enableSaveState = false;
}

void ZGraphLayerControl::Paint(ZDrawer* drawer) {
    if (!layer || !editor || editor->IsPlotEmpty()) return;
    ZDrawerProxy shifted(this, GetScaledStyle(), drawer);
    // Layers paint in the editor's coordinates, but this control begins at the corner of
    // layerArea. With layerArea at left 39 and top 0, a layer's pixel (100, 50) lands at (61, 50)
    // here.
    shifted.SetOffset(ZPoint{-editor->layerArea.left, -editor->layerArea.top});
    layer->Paint(editor, &shifted);
}

// --- Construction ---

ZGraphEditor::ZGraphEditor(ZControl* parent, const ZString& name)
    : ZGraphEditorBase(parent, name), xFormatter(FormatPercentLabel), leftFormatter(FormatPercentLabel),
      rightFormatter(FormatPercentLabel), readoutFormatter(&ZGraphEditor::FormatReadout) {
    flags.saveSubControlState = true;
    corners_ = ZLayout::Make<ZCornerLayout>(this);
    zoomerX =
        new ZZoomer(this, ZString("ZoomerX"), ZZoomer::kHorizontal, 0, 1, kAllZoomerButtons, kSmallestZoom);
    zoomerY =
        new ZZoomer(this, ZString("ZoomerY"), ZZoomer::kVertical, 0, 1, kAllZoomerButtons, kSmallestZoom);
    corners_->FileControl(zoomerX, kCornerBottom);
    corners_->FileControl(zoomerY, kCornerRight);
    for (ZZoomer* zoomer : {zoomerX, zoomerY}) {
        zoomer->view = this;
        zoomer->OnChange().Connect(this, &ZGraphEditor::OnZoomerChanged);
    }
    // The editor listens to its own OnZoom, so a moved zoomer, a gesture and LoadState all reach
    // the view through OnZoomChanged.
    OnZoom.Connect(this, &ZGraphEditor::OnZoomChanged);
}

ZGraphEditor::~ZGraphEditor() {
    // Overlay controls go with the children; the layers only forget them.
    RemoveAllLayers(false, false);
}

// --- Layers ---

void ZGraphEditor::AddLayer(ZGraphLayer* layer, bool adoptRange) {
    if (!layer) return;
    // A layer belongs to one editor at a time. Leaving the old one also deletes the overlay there,
    // so the test further down can make a new one as a child of this editor.
    if (layer->editor && layer->editor != this) layer->editor->RemoveLayer(layer, true);
    // Adding a layer again keeps its single entry, but the steps below still run and refresh its
    // mapping.
    if (std::find(layers.begin(), layers.end(), layer) == layers.end()) layers.push_back(layer);
    layer->editor = this;
    // Only a layer that is alone may set the editor's ranges; one that joins others is shown in
    // the ranges already there.
    if (adoptRange && layers.size() == 1) layer->GetDefaultRange(xMin, xMax, leftMin, leftMax);
    if (GlobalSettings().enableOpenGL == 0 && (layer->flags & kLayerOverlay) && !layer->overlay) {
        layer->overlay = new ZGraphLayerControl(this, layer);
        layer->overlay->Position = ZPoint{layerArea.left, layerArea.top};
        layer->overlay->Size = ZPoint{layerArea.Width(), layerArea.Height()};
    }
    layer->UpdateMapping(this);
    Invalidate();
}

void ZGraphEditor::RemoveLayer(ZGraphLayer* layer, bool repaint) {
    const auto at = std::find(layers.begin(), layers.end(), layer);
    if (at == layers.end()) return;
    // A layer that names another editor is only taken off this list; its overlay is not this
    // editor's to delete.
    if (layer->editor == this) {
        layer->editor = nullptr;
        if (ZGraphLayerControl* overlay = layer->overlay) {
            // Cleared before the control is closed and deleted, so code run by that can't find the
            // dying overlay through the layer.
            layer->overlay = nullptr;
            overlay->CloseIfOpen();
            delete overlay;
        }
    }
    layers.erase(at);
    if (repaint) Invalidate();
}

void ZGraphEditor::RemoveAllLayers(bool destroyOverlays, bool repaint) {
    for (ZGraphLayer* layer : layers) {
        if (layer->editor != this) continue;
        layer->editor = nullptr;
        ZGraphLayerControl* overlay = layer->overlay;
        layer->overlay = nullptr;
        // Without destroyOverlays the layer forgets its overlay while the control lives on as a
        // child of the editor, which is what the destructor relies on.
        if (overlay && destroyOverlays) {
            overlay->CloseIfOpen();
            delete overlay;
        }
    }
    layers.clear();
    if (repaint) Invalidate();
}

// --- Geometry ---

int32_t ZGraphEditor::Scale(int32_t n) const {
    ZStyle* style = GetScaledStyle();
    return style ? style->ScaleX(n) : n;
}

void ZGraphEditor::GetPlotMargins(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) {
    // With no labels and no axis lines the plot fills the client area. Otherwise each side keeps
    // at least 5 pixels and a labelled side gets more: at scale 1 the left margin is 36 + 5 = 41
    // and the bottom one 12 + 5 = 17.
    if (!(viewFlags & (kLabelsX | kLabelsLeft)) && !(axisFlags & (kLabelsRight | kAxisLines))) {
        left = top = right = bottom = 0;
        return;
    }
    left = (viewFlags & kLabelsLeft) ? Scale(36) + 5 : 5;
    top = 5;
    right = (axisFlags & kLabelsRight) ? Scale(36) + 5 : 5;
    bottom = (viewFlags & kLabelsX) ? Scale(12) + 5 : 5;
}

void ZGraphEditor::MeasureContent(int32_t& width, int32_t& height) {
    int32_t w = 0, h = 0;
    for (ZGraphLayer* layer : layers) {
        ZSize size;
        layer->GetMinimumSize(size, this);
        // Layers lie on top of each other, so the largest need counts and not the sum. The plot
        // gets at least xLabelSpacing by 30: with x labels at scale 1 and layers that ask for
        // less, the height is 5 + 17 + 30 = 52.
        w = std::max(w, size.width);
        h = std::max(h, size.height);
    }
    int32_t left, top, right, bottom;
    GetPlotMargins(left, top, right, bottom);
    width = left + right + std::max(w, xLabelSpacing);
    height = top + bottom + std::max(h, 30);
}

void ZGraphEditor::UpdateLayout() {
    const ZRect c = ClientRect;
    int32_t left, top, right, bottom;
    GetPlotMargins(left, top, right, bottom);
    // Set before anything else because frame, layerArea and the pixel conversions all build on it.
    plot = ZRect{c.left + left, c.top + top, c.right - right, c.bottom - bottom};
    frame = ZRect{plot.left - 2, plot.top - 2, plot.right + 2, plot.bottom + 2};
    // Runs from the frame's left edge to the client's right edge and from the client's top to the
    // frame's bottom, so it takes in the right margin but not the labels on the left and below.
    layerArea = ZRect{plot.left - 2, c.top, c.right, plot.bottom + 2};

    zoomerY->SetVisible((viewFlags & kZoomY) != 0);
    zoomerX->flags.visible = (viewFlags & kZoomX) && (viewFlags & kShowZoomerX);
    zoomerY->flags.visible = (viewFlags & kZoomY) && (viewFlags & kShowZoomerY);
    if (viewFlags & kZoomX) zoomerX->SetView(0, 1, xStart.Get(), xEnd.Get() - xStart.Get(), false);
    // The zoomer counts from the top, so its position is 1 - yEnd: a view from 0.2 to 0.5 becomes
    // position 0.5 and size 0.3.
    if (viewFlags & kZoomY) zoomerY->SetView(0, 1, 1 - yEnd.Get(), yEnd.Get() - yStart.Get(), false);

    for (ZGraphLayer* layer : layers) {
        layer->UpdateMapping(this);
        if (ZGraphLayerControl* overlay = layer->overlay) {
            overlay->Position = ZPoint{layerArea.left, layerArea.top};
            // A very small window can make the area negative; the overlay then gets size 0.
            overlay->Size = ZPoint{std::max(layerArea.Width(), 0), std::max(layerArea.Height(), 0)};
            // Right and bottom name the last pixel inside, so a width of 200 gives 199.
            overlay->Rect = overlay->ClientRect = ZRect{0, 0, overlay->Size.x - 1, overlay->Size.y - 1};
            overlay->ComputeOrigin();
        }
    }
}

void ZGraphEditor::UpdateStyle() {
    ZControl::UpdateStyle();
    // A new style can change the scale and with it the margins, so the layout is worked out again.
    UpdateLayout();
}

void ZGraphEditor::Actualise() {
    Invalidate();
    UpdateLayout();
}

double ZGraphEditor::FractionX(ZPoint p) const {
    const double x0 = xStart.Get(), x1 = xEnd.Get();
    const int32_t w = plot.right - plot.left;
    // Gives a fraction of the whole range, not of the visible part: with a view from 0.25 to 0.75,
    // a point a quarter of the way across gives 0.375. Points beside the plot give values beyond
    // the view, and a plot without width gives xStart.
    return x0 + (x1 - x0) * (w != 0 ? (double)(p.x - plot.left) / w : 0.0);
}

double ZGraphEditor::FractionY(ZPoint p) const {
    const double y0 = yStart.Get(), y1 = yEnd.Get();
    const int32_t h = plot.bottom - plot.top;
    // Pixels grow downwards and fractions upwards, so the distance is taken from plot.bottom.
    return y0 + (y1 - y0) * (h != 0 ? (double)(plot.bottom - p.y) / h : 0.0);
}

// x and y are fractions of the whole range, as FractionX and FractionY return them, not numbers
// between xMin and xMax. The view must have an extent on both axes, since it is the divisor.
ZPointD ZGraphEditor::ValueToPixel(double x, double y) const {
    const double x0 = xStart.Get(), x1 = xEnd.Get(), y0 = yStart.Get(), y1 = yEnd.Get();
    return ZPointD{plot.left + (x - x0) * (plot.right - plot.left) / (x1 - x0),
                   plot.bottom - (y - y0) * (plot.bottom - plot.top) / (y1 - y0)};
}

// Answers in the units of xMin to xMax and leftMin to leftMax, so it undoes ValueToPixel only
// where those ranges run from 0 to 1. With x from 0 to 200 and a view from 0.25 to 0.75, the
// visible part is 50 to 150 and the middle of the plot gives 100. The plot must have a width and a
// height.
ZPointD ZGraphEditor::PixelToValue(double px, double py) const {
    const double xmin = xMin + (xMax - xMin) * xStart.Get(), xmax = xMin + (xMax - xMin) * xEnd.Get();
    const double ymin = leftMin + (leftMax - leftMin) * yStart.Get();
    const double ymax = leftMin + (leftMax - leftMin) * yEnd.Get();
    return ZPointD{xmin + (px - plot.left) * (xmax - xmin) / (plot.right - plot.left),
                   ymin + (plot.bottom - py) * (ymax - ymin) / (plot.bottom - plot.top)};
}

// --- Zoom ---

void ZGraphEditor::NotifyZoom() {
    // Move the zoomers before calling this: OnZoomChanged reads the view from them, so values
    // written only to xStart and its companions would be lost.
    ZNotifyEventArgs args;
    args.sender = this;
    OnZoom.ExecuteImmediately(args);
}

void ZGraphEditor::OnZoomerChanged(ZNotifyEventArgs& args) {
    (void)args;
    NotifyZoom();
}

void ZGraphEditor::ReadZoomers() {
    xStart.Set(zoomerX->position.Get());
    xEnd.Set(zoomerX->position.Get() + zoomerX->pageSize.Get());
    // Undoes the flip made in UpdateLayout: position 0.5 and size 0.3 give yStart 1 - 0.8 = 0.2
    // and yEnd 0.5.
    yStart.Set(1 - (zoomerY->position.Get() + zoomerY->pageSize.Get()));
    yEnd.Set(1 - zoomerY->position.Get());
}

void ZGraphEditor::OnZoomChanged(ZNotifyEventArgs& args) {
    (void)args;
    ReadZoomers();
    // Writes the new view back to the record given to BindZoom, so the record can be bound again
    // later with the same view.
    if (boundZoom_) {
        boundZoom_->MinX = xStart.Get(), boundZoom_->MaxX = xEnd.Get();
        boundZoom_->MinY = yStart.Get(), boundZoom_->MaxY = yEnd.Get();
    }
    Actualise();
    for (ZGraphLayer* layer : layers)
        layer->UpdateMapping(this);
    Invalidate();
}

void ZGraphEditor::ZoomAt(ZPoint point, int32_t axes, bool in) {
    const double fx = FractionX(point), fy = FractionY(point);
    auto zoom = [in](ZZoomer* zoomer, double at, bool force) {
        if (in)
            zoomer->ZoomInAt(at, false, force);
        else
            zoomer->ZoomOutAt(at, false, force);
    };
    // Over the labels only that axis zooms, whatever its lock says.
    if (point.x < plot.left) {
        // The strip on the left is tested first, so the corner below it belongs to the y axis. 1 -
        // fy turns the fraction into the zoomer's count from the top.
        zoom(zoomerY, 1 - fy, true);
    } else if (point.y > plot.bottom) {
        zoom(zoomerX, fx, true);
    } else {
        if ((axes & kAxisX) && (viewFlags & kZoomX)) zoom(zoomerX, fx, false);
        if ((axes & kAxisY) && (viewFlags & kZoomY)) zoom(zoomerY, 1 - fy, false);
    }
    // One notification for both axes, after both have moved.
    NotifyZoom();
}

void ZGraphEditor::ZoomInAt(ZPoint point, int32_t axes) {
    ZoomAt(point, axes, true);
}

void ZGraphEditor::ZoomOutAt(ZPoint point, int32_t axes) {
    ZoomAt(point, axes, false);
}

void ZGraphEditor::BindZoom(ZGraphZoom* zoom) {
    // Only the pointer is kept, and the lock bindings below refer into the record too, so it must
    // outlive its use here.
    boundZoom_ = zoom;
    if (zoom) {
        zoomerX->SetPosition(ZValueRef<double>(zoom->MinX), false);
        zoomerX->SetSize(ZValueRef<double>(zoom->MaxX - zoom->MinX), false);
        zoomerY->SetPosition(ZValueRef<double>(1 - zoom->MaxY), false);
        zoomerY->SetSize(ZValueRef<double>(zoom->MaxY - zoom->MinY), false);
        zoomerX->BindLock(ZValueRef<bool>::Share(&zoom->LockX), false);
        zoomerY->BindLock(ZValueRef<bool>::Share(&zoom->LockY), false);
        // Set directly as well, because UpdateStyle lays out the editor and writes the zoomers'
        // view from these values; the old view would otherwise come back.
        xStart.Set(zoom->MinX), xEnd.Set(zoom->MaxX), yStart.Set(zoom->MinY), yEnd.Set(zoom->MaxY);
    }
    UpdateStyle();
}

void ZGraphEditor::LinkZoom(ZGraphEditor* a, ZGraphEditor* b) {
    if (!a || !b || a == b) return;
    a->zoomerX->LinkTo(b->zoomerX);
    a->zoomerY->LinkTo(b->zoomerY);
    // Each editor listens to the other, so zooming works both ways. OnLinkedZoom does not fire
    // OnZoom itself; if it did, the two would call each other without end.
    a->OnZoom.Connect(b, &ZGraphEditor::OnLinkedZoom);
    b->OnZoom.Connect(a, &ZGraphEditor::OnLinkedZoom);
}

void ZGraphEditor::OnLinkedZoom(ZNotifyEventArgs& args) {
    (void)args;
    // The other editor's zoomers moved the shared values: take them over.
    ReadZoomers();
    for (ZGraphLayer* layer : layers)
        layer->UpdateMapping(this);
    Invalidate();
}

// --- Snapping and texts ---

double ZGraphEditor::Snap(ZDoubleArray& positions, bool& prepared, double fraction) {
    // Tested before the ends are added: an empty grid means no snapping, not snapping to 0 and 1.
    if (positions.Count() == 0) return fraction;
    // The ends are added and the list sorted only once. Code that refills the positions has to set
    // prepared back to false, or the new ones stay unsorted.
    if (!prepared) {
        positions.Add(0.0);
        positions.Add(1.0);
        positions.Sort();
        prepared = true;
    }
    const int32_t i = positions.FindInterval(0, positions.Count() - 1, fraction);
    if (i < 0) return fraction;
    const double low = positions[i], high = positions[i + 1];
    // The nearer neighbour wins and a tie goes to the upper one: between 0.25 and 0.5, 0.3 gives
    // 0.25 and 0.375 gives 0.5.
    return fraction - low < high - fraction ? low : high;
}

double ZGraphEditor::SnapX(double fraction) {
    return Snap(snapX, snapXPrepared, fraction);
}

double ZGraphEditor::SnapY(double fraction) {
    return Snap(snapY, snapYPrepared, fraction);
}

ZString ZGraphEditor::FormatYValue(double value) {
    ZString text;
    if ((viewFlags & kLabelsLeft) && (axisFlags & kReadoutLeft) && leftFormatter)
        leftFormatter(text, this, value);
    if ((axisFlags & kLabelsRight) && (axisFlags & kReadoutRight) && rightFormatter) {
        ZString right;
        rightFormatter(right, this, value);
        // Both formatters get the same value and the result reads "left (right)". The right text
        // stands without brackets when there is no left one.
        if (text.IsEmpty())
            text = right;
        else
            text = text + " (" + right + ")";
    }
    return text;
}

void ZGraphEditor::FormatReadout(ZString& out, ZGraphEditor* editor, ZPointD point) {
    out = ZString();
    if (editor->xFormatter) editor->xFormatter(out, editor, point.x);
    out.AppendChar('\n');
    out.Append(editor->FormatYValue(point.y));
}

// --- Input ---

int32_t ZGraphEditor::HandleZoomGestures(ZInputEvent& event, ZPoint at) {
    // Answers 1 when the event is used up and 0 when OnEvent should offer it to the layers.
    const uint8_t modifiers = event.buttons & (kModifierCtrl | kModifierAlt | kModifierShift);
    const bool inPlot = InsideRect(plot, at) && !IsPlotEmpty();
    switch (event.code) {
    case EventLeftDown:
        // Alt starts a zoom rectangle and Alt with Ctrl a pan; with Shift held neither begins. The
        // bit set here steers the moves, the release and the cursor until the button goes up.
        if ((modifiers & kModifierAlt) && !(modifiers & kModifierShift) && inPlot) {
            gestureStartX = gestureEndX = FractionX(at);
            gestureStartY = gestureEndY = FractionY(at);
            viewFlags |= (modifiers & kModifierCtrl) ? kPanActive : kZoomRectActive;
            Invalidate();
            return 1;
        }
        return 0;
    case EventLeftUp: {
        if (!(viewFlags & (kPanActive | kZoomRectActive))) return 0;
        Invalidate();
        viewFlags &= (uint8_t)~kPanActive;
        // The end of a pan returns 0, so the layers see that release too; only a rectangle that
        // really zooms uses it up.
        if (!(viewFlags & kZoomRectActive)) return 0;
        viewFlags &= (uint8_t)~kZoomRectActive;
        const double x1 = std::min(gestureStartX, gestureEndX), x2 = std::max(gestureStartX, gestureEndX);
        const double y1 = std::min(gestureStartY, gestureEndY), y2 = std::max(gestureStartY, gestureEndY);
        // Sorting the corners made the drag's direction irrelevant. From (0.2, 0.4) to (0.5, 0.6),
        // zoomerX gets size 0.3 at 0.2 and zoomerY size 0.2 at 1 - 0.6 = 0.4.
        if (x2 - x1 >= kSmallestZoomRect && y2 - y1 >= kSmallestZoomRect) {
            zoomerX->SetSize(ZValueRef<double>(x2 - x1), false);
            zoomerX->SetPosition(ZValueRef<double>(x1), false);
            zoomerY->SetSize(ZValueRef<double>(y2 - y1), false);
            zoomerY->SetPosition(ZValueRef<double>(1 - y2), false);
            NotifyZoom();
            return 1;
        }
        return 0;
    }
    case EventLeftDoubleClick:
    case EventRightDoubleClick:
        // Alt has to be the only modifier; with Ctrl or Shift added the double click goes on to
        // the layers.
        if (modifiers == kModifierAlt && inPlot) {
            if (event.code == EventLeftDoubleClick)
                ZoomOutAt(at, kAxisX | kAxisY);
            else
                ZoomInAt(at, kAxisX | kAxisY);
            return 1;
        }
        return 0;
    case EventMouseMove:
        // The readout and the cross lines follow the pointer, so a move needs a repaint even when
        // no gesture runs.
        if (overlayFlags & (kReadout | kCrossVertical | kCrossHorizontal)) Invalidate();
        if (viewFlags & kPanActive) {
            // The view moves against the drag so that the content follows the pointer: a start of
            // 0.5 and a pointer at 0.6 take 0.1 off the x position. The y difference has the
            // opposite sign because that zoomer counts from the top.
            zoomerX->SetPosition(ZValueRef<double>(zoomerX->position.Get() + gestureStartX - FractionX(at)),
                                 false);
            zoomerY->SetPosition(ZValueRef<double>(zoomerY->position.Get() + FractionY(at) - gestureStartY),
                                 false);
            NotifyZoom();
            // Read again after NotifyZoom has changed the view, as the same pixel may now stand
            // for another fraction; the next move counts from here.
            gestureStartX = FractionX(at);
            gestureStartY = FractionY(at);
            return 1;
        }
        if (viewFlags & kZoomRectActive) {
            gestureEndX = FractionX(at);
            gestureEndY = FractionY(at);
            Invalidate();
            return 1;
        }
        return 0;
    default:
        return 0;
    }
}

int32_t ZGraphEditor::HandleWheelAndKeys(ZInputEvent& event, ZPoint at) {
    if (event.code == EventMouseWheel && !(event.buttons & kModifierAlt)) {
        const int32_t delta = event.wheel;
        // 240 gives 2 steps, while smaller amounts still give one step in their direction: 30
        // gives 1 and -30 gives -1. Only scrolling uses the number; zooming acts once per event.
        const int32_t steps = std::abs(delta) >= 120 ? delta / 120 : (delta > 0) - (delta < 0);
        if (event.buttons & kModifierShift)
            zoomerX->ScrollSteps(steps, true);
        else if (event.buttons & kModifierCtrl)
            zoomerY->ScrollSteps(steps, true);
        else if (delta < 0)
            ZoomOutAt(at, kAxisX | kAxisY);
        else
            ZoomInAt(at, kAxisX | kAxisY);
        return 1;
    }
    // Relies on the codes of the four arrow keys lying together between kKeyLeft and kKeyDown.
    const bool arrow = event.key >= kKeyLeft && event.key <= kKeyDown;
    if (event.code == EventKeyUp && arrow) return 1;
    if (event.code == EventKeyDown && arrow) {
        ZZoomer* zoomer = event.key == kKeyLeft || event.key == kKeyRight ? zoomerX : zoomerY;
        if (!zoomer) return 0;
        zoomer->ScrollSteps(event.key == kKeyLeft || event.key == kKeyUp ? 1 : -1, true);
        return 1;
    }
    return 0;
}

int32_t ZGraphEditor::OnEvent(ZInputEvent& event) {
    // The editor's own coordinates, for the zoom handling; the layers receive the event with its
    // point unchanged.
    const ZPoint at{event.point.x - Origin.x, event.point.y - Origin.y};
    if (IsMouseEventCode(event.code) && (viewFlags & (kZoomX | kZoomY)))
        if (int32_t answer = HandleZoomGestures(event, at)) return answer;
    // Walks over a copy, because a layer's handler may add or remove layers, which would break a
    // loop over the list itself. The first nonzero answer ends the search.
    if (!IsPlotEmpty())
        for (ZGraphLayer* layer : std::vector<ZGraphLayer*>(layers))
            if (layer->HasFlags(kLayerEnabled | kLayerVisible))
                if (int32_t answer = layer->OnEvent(this, event)) return answer;
    // Comes after the layers, so a layer can take the wheel or the arrow keys for itself.
    if (int32_t answer = HandleWheelAndKeys(event, at)) return answer;
    return ZControl::OnEvent(event);
}

int32_t ZGraphEditor::GetCursorAt(ZPoint point, ZCursorBitmap** custom) {
    // A running gesture decides before the layers, so the cursor stays the same while the drag
    // passes over them.
    if (viewFlags & kPanActive) return kCursorMove;
    if (viewFlags & kZoomRectActive) return kCursorCross;
    for (ZGraphLayer* layer : layers)
        if (layer->HasFlags(kLayerEnabled | kLayerVisible)) {
            const int32_t kind = layer->GetCursorAt(this, point, GetWindow());
            // -1 means that the layer has no cursor for this point, and the next one is asked.
            if (kind != -1) return kind;
        }
    const uint8_t state = GetInputState();
    if ((state & kModifierAlt) && !(state & kModifierShift)) {
        // Shows which gesture a press would start. The cross needs both axes to be zoomable, the
        // move cursor only one.
        if (viewFlags & kZoomX) {
            if (state & kModifierCtrl) return kCursorMove;
            if (viewFlags & kZoomY) return kCursorCross;
        } else if ((state & kModifierCtrl) && (viewFlags & kZoomY)) {
            return kCursorMove;
        }
    }
    if (point.x < plot.left) return kCursorSizeNS;
    if (point.y > plot.bottom) return kCursorSizeWE;
    return ZControl::GetCursorAt(point, custom);
}

// --- Help, reset, documentation and state ---

void ZGraphEditor::WriteHelp(ZXMLItem& element) {
    ZControl::WriteHelp(element);
    element.SetAttribute(ControlNameKey(), ZVariant(ZString("Graph editor")));
    element.SetAttribute(ControlKey(),
                         ZVariant(ZString("Graph editor will show and edit one or more graphs.")));
    auto item = [&](const char* text) {
        element.AddSubItem(ZString("controlitem"))->SetValue(ZVariant(ZString::FromNarrow(text)));
    };
    if (viewFlags & (kZoomX | kZoomY))
        item("The zoomers below and on the right control the zoom amount and the position of the view.");
    if ((viewFlags & kZoomX) && (viewFlags & kZoomY)) {
        item("The mouse wheel zooms; with Shift it moves the view horizontally and with Ctrl vertically. "
             "Alt with a right double click zooms in, Alt with a left double click zooms out.");
        item("Dragging a rectangle with the left mouse button and Alt zooms into it.");
        item("Dragging with the left mouse button, Alt and Ctrl scrolls the view, which is impossible when "
             "fully zoomed out.");
    }
    ZString collected;
    for (ZGraphLayer* layer : layers) {
        if (!(layer->flags & kLayerVisible)) continue;
        // Each layer writes into a scratch element of its own, from which the name, the text and
        // the controlitem entries are gathered. A layer without a name adds nothing.
        ZXMLItem help;
        layer->WriteHelp(help, 0);
        const ZString name = help.GetAttributeText(ControlNameKey());
        if (name.IsEmpty()) continue;
        collected.Append(ZString("<header1>") + name + "</header1>");
        collected.Append(help.GetAttributeText(ControlKey()));
        for (ZXMLItem* sub = help.GetFirstSubItem(); sub; sub = sub->GetNext())
            if (sub->GetName().Equals(ZString("controlitem")))
                collected.Append(ZFormat(ZString("<li>{0}</li>"), sub->GetValue().ToString()));
    }
    if (collected.IsEmpty()) return;
    // Appended to the existing text, so information already in the element stays.
    element.SetAttribute(InfoKey(), ZVariant(element.GetAttributeText(InfoKey()) + collected));
}

void ZGraphEditor::ResetToDefaultState() {
    ZGraphEditorBase::ResetToDefaultState();
    // A copy again, since resetting a layer may change the list.
    for (ZGraphLayer* layer : std::vector<ZGraphLayer*>(layers))
        layer->ResetToDefault(this);
}

void ZGraphEditor::Document(ZDocumentationGenerator* run) {
    // In the introduction's mode (2) editors open no windows of their own.
    ZWindows* manager = ZWindows::Get();
    if (!manager || manager->documentationMode != kDocumentationIntroduction) {
        // The layers' windows are documented one page deeper, and the run
        // gets its depth back however they end.
        struct Deeper {
            ZDocumentationGenerator* run;
            explicit Deeper(ZDocumentationGenerator* r) : run(r) {
                ZDocumentationService::Get().StepDepth(run, 1);
            }
            ~Deeper() { ZDocumentationService::Get().StepDepth(run, -1); }
            Deeper(const Deeper&) = delete;
            Deeper& operator=(const Deeper&) = delete;
        } deeper(run);
        for (ZGraphLayer* layer : std::vector<ZGraphLayer*>(layers))
            layer->Document(this, run);
    }
    // The depth guard has left its scope by now, so OnExecute handlers run at the original depth.
    ZGraphEditorBase::Document(run);
}

bool ZGraphEditor::SaveState(ZXMLItem& element) {
    bool wrote = ZControl::SaveState(element);
    for (size_t i = 0; i < layers.size(); ++i) {
        // Elements are named by position, graph0, graph1 and so on, so a saved state fits only if
        // the layers stand in the same order when it is loaded.
        ZXMLItem* sub = element.GetOrAddSubItem(ZString("graph") + ZString::FromInteger(i));
        if (layers[i]->SaveState(*sub))
            wrote = true;
        else if (sub->GetAttributeCount() == 0 && sub->GetSubItemCount() == 0 && sub->GetValue().IsEmpty())
            sub->Delete();
    }
    return wrote;
}

void ZGraphEditor::LoadState(ZXMLItem& element) {
    ZControl::LoadState(element);
    for (size_t i = 0; i < layers.size(); ++i)
        if (ZXMLItem* sub = element.FindSubItem(ZString("graph") + ZString::FromInteger(i)))
            layers[i]->LoadState(*sub);
    // Brings the view, a bound zoom record and the layers' mappings in line with the zoomers after
    // loading.
    NotifyZoom();
}
