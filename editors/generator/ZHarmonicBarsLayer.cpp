/*
 * Shows an array of harmonic values as bars in a graph editor and lets the pointer change them.
 * OnEvent turns a position into a harmonic index and passes it to the left drag or the right
 * button rule. Both write into the array, announce the index through Notify and ask for a repaint,
 * and Paint reads the same array through the editor's current zoom. Button state is kept per
 * contact, while lastPoint is shared by them all.
 */
#include "editors/generator/ZHarmonicBarsLayer.h"

#include <algorithm>
#include <cmath>

#include "base/ZFormatter.h"
#include "editors/graph/ZGraphEditor.h"
#include "graphics/ZDrawer.h"
#include "graphics/ZFont.h"
#include "gui/system/ZGlobalSettings.h"
#include "gui/system/ZInputEvent.h"
#include "gui/tree/ZGuiServices.h"

namespace {

constexpr double kFineShare = 0.001; // of the range per pixel of a Ctrl drag
constexpr int32_t kIconReset = 116, kIconHelp = 30;
constexpr int32_t kCursorDefault = 0, kCursorArrow = 6, kCursorHidden = 13;
constexpr uint32_t kFitBottom = 0x10;

// Converting an out-of-range double to an integer is undefined, so the result saturates. The
// negated comparison also catches NaN, which gives the lowest integer.
int32_t Trunc(double v) {
    if (!(v > -2147483648.0)) return -2147483647 - 1;
    if (!(v < 2147483647.0)) return 2147483647;
    return (int32_t)v;
}

// Index j stands for harmonic j + 1, and powers of two are whole octaves: indices 0, 1, 3 and 7
// qualify.
bool IsOctave(int32_t j) {
    const uint32_t n = (uint32_t)j + 1;
    return (n & (n - 1)) == 0;
}

} // namespace

ZHarmonicBarsLayer::ZHarmonicBarsLayer() {
    minX = 0, maxX = 1, minY = 0, maxY = 1;
}

ZHarmonicBarsLayer::~ZHarmonicBarsLayer() = default;

ZString ZHarmonicBarsLayer::LabelOf(int32_t j) {
    if (j == 0) return ZString("Fundamental");
    if (j < 0 || !IsOctave(j)) return ZString();
    // Counts the halvings down to 1: j = 3 gives n = 4, then 2, then 1, so octave is 2.
    int32_t octave = 0;
    for (uint32_t n = (uint32_t)j + 1; n > 1; n >>= 1)
        ++octave;
    return ZFormatter("{0+} oct").Arg(octave).ToString();
}

int32_t ZHarmonicBarsLayer::HarmonicAt(double fraction) const {
    const int32_t n = Count();
    const double scaled = n * fraction;
    // With 8 harmonics a fraction of 0.3 scales to 2.4 and hits index 2, while 1.0 scales to 8 and
    // misses. Written negated so that NaN misses too.
    if (!(scaled < n)) return -1;
    const int32_t k = Trunc(scaled);
    return k < 0 ? -1 : k;
}

const ZHarmonicBarsLayer::CachedLabel* ZHarmonicBarsLayer::FindLabel(int32_t j) const {
    const auto found = labelCache.find(j);
    return found == labelCache.end() ? nullptr : found->second.get();
}

void ZHarmonicBarsLayer::Notify(int32_t index) {
    // Listeners run before this returns, so callers store the new value first.
    ZNotifyEventArgs args;
    args.sender = this;
    args.argument = index;
    changed.ExecuteImmediately(args);
}

void ZHarmonicBarsLayer::ResetValue(ZGraphEditor* shown, int32_t index) {
    if (!values || index < 0 || index >= Count()) return;
    values[index] = (float)defaultValue;
    Notify(index);
    if (shown) shown->Invalidate();
}

// --- Painting ---

void ZHarmonicBarsLayer::Paint(ZGraphEditor* shown, ZDrawer* drawer) {
    const int32_t n = Count();
    if (!shown || !drawer || !values || n < 1) return;
    const ZRect& plot = shown->plot;
    const int32_t L = plot.left, T = plot.top, R = plot.right, B = plot.bottom;
    const double xs = shown->xStart.Get(), xe = shown->xEnd.Get();
    const double ys = shown->yStart.Get(), ye = shown->yEnd.Get();
    // F is the width in pixels of the whole axis at the current zoom, H that of one harmonic. With
    // 400 pixels showing 0.25 to 0.75, F is 800, and 16 harmonics get 50 pixels each.
    const double F = (R - L - 1) / (xe - xs);
    const double H = F / n;
    // Bars narrower than one pixel are not drawn at all.
    if (!(H >= 1)) return;
    ZDrawerClip clip(drawer, ZRect{L + 1, T + 1, R - 1, B - 1}, true);
    if (clip.IsNothingVisible()) return;

    ZColor bar = drawer->GetColor(barColourIndex);
    bar.SetA((uint8_t)(((bar.A() + 1) * barAlpha) / 256));
    const ZColor highlight = drawer->GetColor(highlightColourIndex);
    ZColor octave = bar;
    if (highlight.A() >= 3) {
        // For an opaque highlight w is 70, so octave bars take 70 parts of the highlight to 185 of
        // the bar colour.
        const int32_t w = ((highlight.A() + 1) * 70) / 256;
        octave.SetR((uint8_t)((highlight.R() * w + bar.R() * (255 - w)) / 256));
        octave.SetG((uint8_t)((highlight.G() * w + bar.G() * (255 - w)) / 256));
        octave.SetB((uint8_t)((highlight.B() * w + bar.B() * (255 - w)) / 256));
    }
    ZColor background = highlight;
    background.SetA((uint8_t)(((highlight.A() + 1) * 100 / 256) & 0x7F));

    const double height = B - T - 1;
    // G is pixels per unit of value and shift the part scrolled away below. With a height of 200,
    // values 0 to 1 and a view of 0.5 to 1, G is 400 and shift 200, so the value 0.75 lies 300 -
    // 200 = 100 pixels up.
    const double G = height / (ye - ys) / (maximum - minimum);
    const double shift = ys * height / (ye - ys);
    const auto offsetOf = [&](double v) { return Trunc((v - minimum) * G - shift); };
    // Bars start at the default value's level, so a value below it hangs downwards.
    const int32_t y0 = offsetOf(defaultValue);
    const int32_t inset = drawer->ScaleX(5);
    for (int32_t j = 0; j < n; ++j) {
        // One bar's b is the next bar's a, so neighbours meet without overlap: at H = 50 and no
        // scroll they cover L + 1 to L + 50, then L + 51 to L + 100.
        const int32_t a = Trunc(j * H - xs * F), b = Trunc((j + 1) * H - xs * F);
        if (L + b < L + 1 || L + 1 + a > R - 1) continue;
        const int32_t y1 = offsetOf(values[j]);
        ZRect rect{L + 1 + a, std::max(B - 1 - std::max(y0, y1), T + 1), L + b,
                   std::min(B - 1 - std::min(y0, y1), B - 1)};
        const bool isOctave = IsOctave(j);
        // The full-height background has to be painted before the bar that lies on it.
        if (isOctave)
            drawer->FillRectangle(ZRect{rect.left, T + 1, rect.right, B - 1}, background, kBlendAlphaBlend);
        const ZColor colour = isOctave ? octave : bar;
        if (rect.right - rect.left + 1 >= 2) ++rect.left, --rect.right;
        drawer->FillRectangle(rect, colour, kBlendAlphaBlend);
        if (isOctave)
            PaintLabel(drawer, j, ZRect{rect.left, T + 1 + inset, rect.right, B - 1 - inset}, colour, inset);
    }
}

void ZHarmonicBarsLayer::PaintLabel(ZDrawer* drawer, int32_t j, const ZRect& rect, ZColor barColour,
                                    int32_t inset) {
    (void)inset;
    if (rect.IsEmpty()) return;
    ZFont* font = drawer->GetFont(0);
    if (!font) return;
    const ZString text = LabelOf(j);
    std::unique_ptr<CachedLabel>& cached = labelCache[j];
    if (!cached) cached = std::make_unique<CachedLabel>();
    // A mask without width counts as not rendered, which covers a new cache entry.
    if (!cached->text.Equals(text) || cached->mask.GetWidth() == 0) {
        // Rendered again only when the text it shows changes.
        font->RenderRotatedText(text, cached->mask, true);
        cached->text = text;
        ++labelRenders;
    }
    if (cached->mask.GetWidth() < 1 || cached->mask.GetHeight() < 1) return;
    // The weights add up to 65535 and the threshold is half of 2^24. Grey 128 gives 8388480 and
    // white text, grey 129 gives 8454015 and black text.
    const int64_t luma = 19595LL * barColour.R() + 38469LL * barColour.G() + 7471LL * barColour.B();
    ZColor colour(luma >= (1 << 23) ? 0xFF000000u : 0xFFFFFFFFu);
    colour.SetA(barColour.A());
    drawer->DrawAlphaMaskFitted(rect, cached->mask,
                                ZRect{0, 0, cached->mask.GetWidth() - 1, cached->mask.GetHeight() - 1},
                                kFitBottom, colour, kBlendAlphaBlend);
}

// --- Input ---

int32_t ZHarmonicBarsLayer::OnLeftDrag(ZGraphEditor* shown, ZInputEvent& event, PointerState& state,
                                       ZPoint at, int32_t k) {
    int32_t h;
    double value;
    const double span = maximum - minimum;
    // The range may run backwards, with maximum below minimum, but std::clamp needs its bounds in
    // order.
    const double lo = std::min(minimum, maximum), hi = std::max(minimum, maximum);
    if (event.buttons & kModifierCtrl) {
        // The first harmonic hit stays locked until the next left press, so a fine drag that
        // strays sideways does not change its neighbours.
        if (state.lockedIndex < 0 && k >= 0) state.lockedIndex = k;
        h = state.lockedIndex;
        if (h < 0) return OnRightRule(shown, event, state, k);
        // Screen y grows downwards, so moving up gives a positive d. Over a span of 1, 20 pixels
        // up add 0.02.
        const int32_t d = lastPoint.y - at.y;
        if (d == 0) return 1;
        value = std::clamp((double)values[h] + d * kFineShare * span, lo, hi);
        if (at.x != lastPoint.x || at.y != lastPoint.y) {
            // The pointer goes back, so the drag never runs out of screen.
            lastPoint = event.contact > 0 ? at : shown->SetMousePosition(lastPoint, at, false);
        }
    } else {
        h = k;
        if (h < 0) return OnRightRule(shown, event, state, k);
        value = minimum + ToValueY(at.y) * span;
        // std::clamp would let NaN through, so it becomes the minimum first.
        value = std::clamp(std::isnan(value) ? minimum : value, lo, hi);
        // The steps include both ends: with 5 steps over 0 to 1, 0.3 becomes round(1.2) / 4 =
        // 0.25. Ctrl drags are not snapped.
        if (steps >= 2 && span != 0)
            value = minimum + std::round((value - minimum) * (steps - 1) / span) * span / (steps - 1);
    }
    values[h] = (float)value;
    Notify(h);
    shown->Invalidate();
    return 1;
}

int32_t ZHarmonicBarsLayer::OnRightRule(ZGraphEditor* shown, ZInputEvent& event, PointerState& state,
                                        int32_t k) {
    // Only a right press arms the rule. Moves, and left drags that miss the bars, pass through
    // here and are ignored unless the right button is held.
    if (event.code == EventRightDown)
        state.rightHeld = true;
    else if (!state.rightHeld)
        return 0;
    // The event is used up and the button stays held, so the drag can still enter a bar later.
    if (k < 0) return 1;
    const bool ctrlAlone = (event.buttons & (kModifierCtrl | kModifierAlt | kModifierShift)) == kModifierCtrl;
    // With rightClickDefault on, a right click resets and Ctrl alone opens the menu; with it off,
    // the two swap. The reset leaves the button held, so dragging on resets each bar the pointer
    // is seen over.
    if (GlobalSettings().rightClickDefault ? !ctrlAlone : ctrlAlone) {
        ResetValue(shown, k);
        return 1;
    }
    std::vector<ZMenuEntry> entries{ZMenuEntry{
        ZString("Default value"), ZString("Resets the parameter to its default value."), kIconReset, 1}};
    if (!shown->HelpText.IsEmpty())
        entries.push_back(
            ZMenuEntry{ZString("Help"), ZString("Displays information about the parameter."), kIconHelp, 2});
    // The release goes to the menu; a move must not open it again.
    state.rightHeld = false;
    switch (ZStandardControls::Get().RunPopupMenu(shown, entries)) {
    case 1:
        ResetValue(shown, k);
        break;
    case 2:
        ShowControlHelp(shown);
        break;
    default:
        break;
    }
    return 1;
}

int32_t ZHarmonicBarsLayer::OnEvent(ZGraphEditor* shown, ZInputEvent& event) {
    if (!shown || !values || Count() < 1) return 0;
    // Masking keeps the index inside the table, which relies on kPointerCount being a power of
    // two; higher contact numbers share slots.
    PointerState& state = pointers[event.contact & (kPointerCount - 1)];
    const ZPoint at{event.point.x - shown->Origin.x, event.point.y - shown->Origin.y};
    const int32_t k = HarmonicAt(ToValueX(at.x));
    switch (event.code) {
    case EventLeftDown:
        state.leftHeld = true;
        state.lockedIndex = -1;
        lastPoint = at;
        return OnLeftDrag(shown, event, state, at, k);
    case EventMouseMove:
        // While both buttons are held, the left drag takes the move.
        if (state.leftHeld) return OnLeftDrag(shown, event, state, at, k);
        return OnRightRule(shown, event, state, k);
    case EventRightDown:
    case EventRightDoubleClick:
        return OnRightRule(shown, event, state, k);
    case EventLeftUp: {
        // A release is claimed only if its press was recorded here.
        const bool was = state.leftHeld;
        state.leftHeld = false;
        return was ? 1 : 0;
    }
    case EventRightUp: {
        const bool was = state.rightHeld;
        state.rightHeld = false;
        return was ? 1 : 0;
    }
    case EventFocusLost:
        // After the focus is lost releases may not arrive, so every contact is cleared; returning
        // 0 leaves the event unclaimed.
        for (PointerState& s : pointers)
            s = PointerState();
        return 0;
    default:
        return 0;
    }
}

int32_t ZHarmonicBarsLayer::GetCursorAt(ZGraphEditor* shown, ZPoint point, ZControl* window) {
    (void)point;
    const PointerState& mouse = pointers[0];
    if (!mouse.leftHeld && !mouse.rightHeld) return kCursorDefault;
    const bool ctrl = shown && (shown->GetInputState() & kModifierCtrl);
    ZControl* w = window ? window : (shown ? shown->GetWindow() : nullptr);
    // The pointer is hidden for a Ctrl drag only in a native window; otherwise a held button shows
    // the arrow.
    return ctrl && w && w->flags.native ? kCursorHidden : kCursorArrow;
}
