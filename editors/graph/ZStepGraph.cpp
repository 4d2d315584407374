// The step layer: bars per step, edited by dragging (Ctrl for fine steps on
// one step), reset by right click; and its waveform form, which paints a
// generator's rendered steps.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "audio/generator/ZSignalGenerator.h"
#include "editors/graph/ZStepSequence.h"
#include "envelope/ZControlPoint.h"
#include "graphics/ZDrawer.h"
#include "graphics/ZTwoColorSource.h"
#include "gui/system/ZGlobalSettings.h"
#include "gui/system/ZInputEvent.h"
#include "gui/tree/ZGuiServices.h"
#include "values/ZNameLists.h"

namespace {

// Cursor kinds of the window system.
constexpr int32_t kStepCursorDefault = 0, kStepCursorArrow = 6, kStepCursorHidden = 13;
// A Ctrl drag moves by this share of the range per pixel.
constexpr double kStepFineShare = 0.001;
// The generator's events the layer runs: a step's type changed.
constexpr int32_t kGeneratorStepTypeEvent = 13;

} // namespace

// --- ZSpecialIntegerValue ---

ZSpecialIntegerValue::ZSpecialIntegerValue(const ZValueRef<int32_t>& ref, int32_t min, int32_t max,
                                           int32_t special, const ZString& text)
    : ZIntegerValue(ref, min, max), specialValue(special), specialText(text) {}

// The value is compared on each call, so the word appears or goes as soon as the shared integer
// changes.
ZString ZSpecialIntegerValue::FormatValue() const {
    return Get() == specialValue ? specialText : ZIntegerValue::FormatValue();
}

// The position becomes a value before the comparison, so each position that lands on the special
// value reads as the word, just as FormatValue shows it.
ZString ZSpecialIntegerValue::NormalizedToText(double position) const {
    return PositionToValue(position) == specialValue ? specialText
                                                     : ZIntegerValue::NormalizedToText(position);
}

// --- ZStepGraph ---

ZStepGraph::ZStepGraph() = default;

ZStepGraph::~ZStepGraph() = default;

// The count is read through the host's pointer on each call, since the host or the count knob may
// change it at any time. The painting loops and StepAt use this result as their bound, which keeps
// them inside the 32 values.
int32_t ZStepGraph::StepCount() const {
    if (!count || !values) return 0;
    return std::clamp(*count, 0, kMaxSteps);
}

void ZStepGraph::SetStepValue(int32_t step, double value) {
    // The bound is the array size, not the current count, so a step past the count is still
    // accepted.
    if (step < 0 || step >= kMaxSteps || !values) return;
    // The type goes in before the value, so a listener of the type event still finds the old value
    // in the array. With no type selected (-1) the step keeps its shape.
    if (generator && selectedType >= 0) {
        generator->sources.stepShapes[step] = selectedType;
        ZSignalGeneratorEventArgs args;
        args.sender = generator;
        args.words[0] = step;
        generator->Event(kGeneratorStepTypeEvent).ExecuteImmediately(args);
    }
    // The round trip through float drops what a float can't hold: 0.1 is stored as about
    // 0.1000000015.
    values[step] = (double)(float)value;
}

// SetStepValue does not fire this event itself, so an edit calls both, the value first, and
// listeners then read the new value.
void ZStepGraph::NotifyStepChanged(int32_t step) {
    ZNotifyEventArgs args;
    args.sender = this;
    args.argument = step;
    changeEvent.ExecuteImmediately(args);
}

// This goes through SetStepValue, so with a type button switched on a reset also gives the step
// that type. The editor may be null; then nothing is repainted.
void ZStepGraph::ResetStep(ZGraphEditor* editorShown, int32_t step) {
    SetStepValue(step, defaultValue);
    NotifyStepChanged(step);
    if (editorShown) editorShown->Invalidate();
}

// This and ValueAxisFraction test the same orientation bit and take opposite axes. Neither limits
// its result, so a point outside the view gives a fraction outside 0..1 and the callers must
// handle it.
double ZStepGraph::StepFraction(ZPoint at) const {
    return (orientation & kStepsAlongX) ? ToValueX(at.x) : ToValueY(at.y);
}

double ZStepGraph::ValueAxisFraction(ZPoint at) const {
    return (orientation & kStepsAlongX) ? ToValueY(at.y) : ToValueX(at.x);
}

int32_t ZStepGraph::StepAt(ZPoint at) const {
    const int32_t n = StepCount();
    // With 8 steps a fraction of 0.4 gives 3.2, so step 3. A fraction of exactly 1 gives 8, which
    // is past the last step and becomes -1, as does every point when there are no steps.
    const int32_t index = TruncateToInt32(n * StepFraction(at));
    return index >= 0 && index < n ? index : -1;
}

// The quantization counts levels, both ends of the range included. On -1..1 with 5 levels there
// are 4 gaps: 0.3 gives 1.3 * 4 / 2 = 2.6, rounds to 3 and comes back as -1 + 3 * 2 / 4 = 0.5.
// Below 2 levels, or with an empty range, the divisions would be by zero, so the value passes
// unchanged.
double ZStepGraph::Quantize(double value) const {
    const double span = maximumValue - minimumValue;
    if (quantization < 2 || span == 0) return value;
    const double levels = quantization - 1;
    return minimumValue + std::round((value - minimumValue) * levels / span) * span / levels;
}

double ZStepGraph::ValueAt(ZPoint at) const {
    // The minimum may be the larger number in a reversed range, and std::clamp needs its bounds in
    // order.
    const double lo = std::min(minimumValue, maximumValue), hi = std::max(minimumValue, maximumValue);
    double value = minimumValue + ValueAxisFraction(at) * (maximumValue - minimumValue);
    // Clamping would let a NaN through, so it is replaced by the minimum first. Quantizing comes
    // last and can't leave the range, since both ends are levels.
    value = std::clamp(std::isnan(value) ? minimumValue : value, lo, hi);
    return Quantize(value);
}

// A reversed range works too, because numerator and span change sign together. The result is not
// clamped; on -1..1 a value of 0 gives 0.5.
double ZStepGraph::ValueFraction(double value) const {
    const double span = maximumValue - minimumValue;
    return span == 0 ? 0.0 : (value - minimumValue) / span;
}

// A plain drag picks the step under the pointer on every move, so one sweep can set many steps. A
// Ctrl drag holds on to one step and changes it relative to its present value. Both return 1, even
// when no step is hit.
int32_t ZStepGraph::OnDrag(ZGraphEditor* editorShown, ZInputEvent& event, PointerState& state, ZPoint at) {
    int32_t step;
    double value;
    if (event.buttons & kModifierCtrl) {
        // The lock lasts until the next left press or loss of focus, so letting go of Ctrl and
        // pressing it again in the same drag returns to the same step. While the point is on no
        // step the lock stays at -1 and the next move tries again.
        if (state.lockedStep < 0) state.lockedStep = StepAt(at);
        step = state.lockedStep;
        if (step < 0) return 1;
        // Upward (or rightward for steps along y) counts positive.
        const int32_t d = (orientation & kStepsAlongX) ? lastPosition.y - at.y : at.x - lastPosition.x;
        // The press itself sets lastPosition to the same point, so a Ctrl click without movement
        // leaves the value alone.
        if (d == 0) return 1;
        const double lo = std::min(minimumValue, maximumValue), hi = std::max(minimumValue, maximumValue);
        // On a range of -1..1, ten pixels add 10 * 0.001 * 2 = 0.02. The result is clamped but not
        // quantized, so a fine drag can stop between levels.
        value = std::clamp(values[step] + d * kStepFineShare * (maximumValue - minimumValue), lo, hi);
        // The pointer goes back where it was, so the drag never runs out of screen.
        if (at.x != lastPosition.x || at.y != lastPosition.y)
            lastPosition = editorShown->SetMousePosition(lastPosition, at, (event.contact & 15) > 0);
    } else {
        step = StepAt(at);
        // This is stored even when the point is on no step, so a switch to Ctrl in mid drag
        // measures from the latest position and does not jump.
        lastPosition = at;
        if (step < 0) return 1;
        value = ValueAt(at);
    }
    SetStepValue(step, value);
    NotifyStepChanged(step);
    editorShown->Invalidate();
    return 1;
}

// This serves both the right press and moves while it is held. In the reset case rightPress stays
// set, so sweeping the pointer resets each step it is moved onto.
int32_t ZStepGraph::OnRightPath(ZGraphEditor* editorShown, ZInputEvent& event, ZPoint at) {
    const int32_t step = StepAt(at);
    if (step < 0) return 1;
    const uint8_t held = event.buttons & (kModifierCtrl | kModifierAlt | kModifierShift);
    const bool exactlyCtrl = held == kModifierCtrl;
    // With the setting on, a right click resets unless Ctrl alone is held; with it off, only Ctrl
    // alone resets. Ctrl with Shift therefore counts as not Ctrl, and what does not reset opens
    // the menu.
    if (GlobalSettings().rightClickDefault ? !exactlyCtrl : exactlyCtrl) {
        ResetStep(editorShown, step);
        return 1;
    }
    std::vector<ZMenuEntry> entries{ZMenuEntry{ZString("Default value"),
                                               ZString("Resets the parameter to its default value."),
                                               GetStdIconIndex(ZString("reset")), 1}};
    if (!editorShown->HelpText.IsEmpty())
        entries.push_back(ZMenuEntry{ZString("Help"), ZString("Displays information about the parameter."),
                                     GetStdIconIndex(ZString("help")), 2});
    // The release goes to the menu: the press ends here, so a move does not
    // open the menu again.
    pointers[event.contact & (kPointerCount - 1)].rightPress = false;
    // The numbers are the ids given to the entries above. The step was found before the menu
    // opened, so the reset hits the step that was clicked wherever the pointer is by now.
    switch (ZStandardControls::Get().RunPopupMenu(editorShown, entries)) {
    case 1:
        ResetStep(editorShown, step);
        break;
    case 2:
        ShowControlHelp(editorShown);
        break;
    default:
        break;
    }
    return 1;
}

int32_t ZStepGraph::OnEvent(ZGraphEditor* editorShown, ZInputEvent& event) {
    if (!editorShown || StepCount() < 1) return 0;
    // The mask keeps the contact number inside the array; it works because the pointer count of 16
    // is a power of two.
    PointerState& state = pointers[event.contact & (kPointerCount - 1)];
    const ZPoint at{event.point.x - editorShown->Origin.x, event.point.y - editorShown->Origin.y};
    switch (event.code) {
    case EventLeftDown:
        state.leftDrag = true;
        // A lock left from an earlier drag would make a Ctrl drag edit the old step, so each press
        // starts without one.
        state.lockedStep = -1;
        lastPosition = at;
        return OnDrag(editorShown, event, state, at);
    case EventMouseMove:
        if (state.leftDrag) return OnDrag(editorShown, event, state, at);
        if (state.rightPress) return OnRightPath(editorShown, event, at);
        return 0;
    case EventLeftUp: {
        // The release counts as handled only if its press began in this layer.
        const bool was = state.leftDrag;
        state.leftDrag = false;
        return was ? 1 : 0;
    }
    case EventRightUp: {
        const bool was = state.rightPress;
        state.rightPress = false;
        return was ? 1 : 0;
    }
    case EventFocusLost:
        // Every pointer is cleared, not just the one in the event, since their releases may never
        // arrive here.
        for (PointerState& s : pointers)
            s = PointerState();
        return 0;
    case EventRightDown:
        state.rightPress = true;
        return OnRightPath(editorShown, event, at);
    case EventRightDoubleClick:
        return state.rightPress ? OnRightPath(editorShown, event, at) : 0;
    default:
        return 0;
    }
}

int32_t ZStepGraph::GetCursorAt(ZGraphEditor* editorShown, ZPoint point, ZControl* window) {
    (void)point, (void)window;
    // Only pointer 0 decides the cursor. It is hidden during a Ctrl drag because OnDrag keeps
    // putting the pointer back.
    const PointerState& mouse = pointers[0];
    if (!mouse.leftDrag && !mouse.rightPress) return kStepCursorDefault;
    const uint8_t input = editorShown ? editorShown->GetInputState() : 0;
    return (input & kModifierCtrl) ? kStepCursorHidden : kStepCursorArrow;
}

void ZStepGraph::Paint(ZGraphEditor* editorShown, ZDrawer* drawer) {
    PaintBars(editorShown, drawer);
}

void ZStepGraph::PaintBars(ZGraphEditor* editorShown, ZDrawer* drawer) {
    const int32_t n = StepCount();
    if (!editorShown || !drawer || n < 1) return;
    const bool alongX = (orientation & kStepsAlongX) != 0;
    const double stepPixels =
        std::fabs(alongX ? ToPixelX(1.0 / n) - ToPixelX(0) : ToPixelY(1.0 / n) - ToPixelY(0));
    // Bars narrower than one pixel could not be told apart, so nothing is painted.
    if (stepPixels < 1) return;
    ZRect plot = editorShown->plot;
    const ZRect clip = drawer->GetClipRect();
    plot.left = std::max(plot.left, clip.left), plot.top = std::max(plot.top, clip.top);
    plot.right = std::min(plot.right, clip.right), plot.bottom = std::min(plot.bottom, clip.bottom);
    if (plot.IsEmpty()) return;

    ZColor color = drawer->GetColor(colorIndex);
    // An opaque colour with the default factor gives 256 * 220 >> 8 = 220.
    const int32_t barAlpha = ((color.A() + 1) * barAlphaFactor) >> 8;
    const auto clampX = [&](double v) {
        return (int32_t)std::clamp(std::lround(v), (long)plot.left, (long)plot.right);
    };
    const auto clampY = [&](double v) {
        return (int32_t)std::clamp(std::lround(v), (long)plot.top, (long)plot.bottom);
    };
    for (int32_t i = 0; i < n; ++i) {
        const double s0 = (double)i / n, s1 = (double)(i + 1) / n;
        // A bar runs from the default value to the step's value, so with a default in the middle
        // of the range it grows either way.
        const double v0 = ValueFraction(defaultValue), v1 = ValueFraction(values[i]);
        ZRect bar;
        if (alongX) {
            bar.left = clampX(ToPixelX(s0)), bar.right = clampX(ToPixelX(s1));
            const int32_t a = clampY(ToPixelY(v0)), b = clampY(ToPixelY(v1));
            bar.top = std::min(a, b), bar.bottom = std::max(a, b);
            // One pixel comes off each side to part neighbouring bars: 10..12 becomes 11..11. A
            // narrower bar is left alone, or its edges would cross.
            if (bar.right - bar.left >= 2) ++bar.left, --bar.right;
        } else {
            const int32_t a = clampY(ToPixelY(s0)), b = clampY(ToPixelY(s1));
            bar.top = std::min(a, b), bar.bottom = std::max(a, b);
            const int32_t c = clampX(ToPixelX(v0)), d = clampX(ToPixelX(v1));
            bar.left = std::min(c, d), bar.right = std::max(c, d);
            if (bar.bottom - bar.top >= 2) ++bar.top, --bar.bottom;
        }
        int32_t alpha = barAlpha;
        // Without the plain flag, even and odd steps differ in strength: with a barAlpha of 220
        // they get 86 and 69.
        if (!(orientation & kPlainBarAlpha)) alpha = ((i % 2 == 0 ? 100 : 80) * (barAlpha + 1)) >> 8;
        color.SetA((uint8_t)std::clamp(alpha, 0, 255));
        drawer->FillRectangle(bar, color, kBlendAlphaBlend);
    }
}

// --- ZStepWaveformGraph ---

ZStepWaveformGraph::ZStepWaveformGraph() : buffer(new float[kSignalLength]()) {}

ZStepWaveformGraph::~ZStepWaveformGraph() = default;

void ZStepWaveformGraph::Paint(ZGraphEditor* editorShown, ZDrawer* drawer) {
    if (!generator) {
        PaintBars(editorShown, drawer);
        return;
    }
    if (!editorShown || !drawer || StepCount() < 1) return;
    // The layer's values are what the window edits; the rest of the
    // settings are the generator's.
    ZShapeSettings settings = generator->target;
    // The settings are a local copy, so putting the layer's values in leaves the generator's own
    // target untouched. The steps are rendered anew on each paint, so there is no cached curve to
    // refresh after an edit.
    std::memcpy(settings.stepValue, values, sizeof(settings.stepValue));
    generator->RenderSteps(buffer.get(), settings, 1.0);

    const ZRect& plot = editorShown->plot;
    const int32_t width = plot.right - plot.left;
    if (width < 1) return;
    const ZRect clip = drawer->GetClipRect();
    const int32_t x0 = std::max(plot.left, clip.left), x1 = std::min(plot.right, clip.right);
    points.Clear();
    int32_t previous = -1;
    for (int32_t x = x0; x <= x1; ++x) {
        // The loop includes the right edge, where the quotient equals kSignalLength, so the index
        // is held to the last sample. The product is taken in 64 bits so that it can't overflow.
        const int32_t index =
            (int32_t)std::min<int64_t>(kSignalLength - 1, (int64_t)(x - plot.left) * kSignalLength / width);
        float v = buffer[index];
        // When a pixel covers several samples the highest one is drawn, so a narrow peak is not
        // lost: after index 10, index 14 looks at samples 11 to 14.
        if (previous >= 0 && index > previous + 1)
            v = *std::max_element(buffer.get() + previous + 1, buffer.get() + index + 1);
        previous = index;
        const double clamped = std::clamp((double)v, -1.0, 1.0);
        // Samples of -1..1 map to fractions 0..1 of the height, so 0.5 lands at 0.75.
        points.Add(ZPointD{(double)x, ToPixelY((1 + clamped) / 2)});
    }
    if (points.Count() == 0) return;
    const ZColor full = GetColor(editorShown, drawer);
    ZColor fill = full;
    fill.SetA((uint8_t)(((full.A() + 1) * 100) >> 8));
    ZTwoColorSource colors(fill, fill);
    // The area is filled towards fraction 0.5, the height of a zero sample. The outline comes
    // after it so that the fill does not cover the line.
    drawer->PaintHorizontalGraph(points, (int32_t)std::lround(ToPixelY(0.5)), colors, kBlendAlphaBlend,
                                 ZPoint{0, 0});
    drawer->PaintHorizontalPolyLine(points, ZPen{full, drawer->ScaleX(2), kBlendAlphaBlend}, ZPoint{0, 0});
}
