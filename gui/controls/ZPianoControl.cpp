/*
 * Draws a piano keyboard and lets the user mark or select keys on it. Paint works out a Geometry,
 * and PaintKeys uses it to fill upperRects and lowerRects, which KeyAtPoint later searches for
 * clicks and hovering, so hit testing follows the last painting. Scroll positions are kept in
 * pixels at zoom 1, in the zoomer when there is one and in scrollPosition otherwise, and are
 * multiplied by the zoom only for drawing. Clicks change either the marks array or selectedKey,
 * depending on whether marks is set.
 */
#include "gui/controls/ZPianoControl.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/ZFormatter.h"
#include "graphics/ZDrawer.h"
#include "graphics/ZTextLayout.h"
#include "gui/controls/ZButton.h"
#include "gui/controls/ZZoomer.h"
#include "gui/tree/ZLayout.h"
#include "gui/tree/ZStyle.h"

namespace {

constexpr int32_t kPianoType = 1;
constexpr int32_t kPianoIconRight = 8, kPianoIconLeft = 9;
constexpr int32_t kPianoNaturalHeight = 56;
constexpr int32_t kPianoLabelHeight = 14;
constexpr int32_t kPianoBorderScroll = 55;
constexpr int32_t kPianoWheelScroll = 20;
constexpr double kPianoZoomerMinPage = 1e-8;
// No black key follows E or B, so PaintKeys treats their upper right edge differently.
constexpr int32_t kPianoKeyE = 4, kPianoKeyB = 11;
constexpr uint32_t kPianoWhite = 0xF0F0F0, kPianoWhiteC = 0xB4B4B4, kPianoBlack = 0x141414,
                   kPianoLabelText = 0xF0F0F0;
constexpr uint8_t kPianoLabelLayout = kTextBottom | kTextSingleLine;

ZColor PianoColor(uint32_t rgb, uint8_t alpha) {
    return ZColor((uint32_t)alpha << 24 | (rgb & 0xFFFFFF));
}

// The largest channel becomes m, the others keep their proportion to it.
ZColor ScalePianoChannels(ZColor c, int32_t (*newLargest)(int32_t m), int32_t whenBlack) {
    // For (200, 100, 50) and a new largest of 220 the result is (220, 110, 55), so the hue stays.
    // Black has no proportion to keep and would divide by zero, hence the separate value.
    const int32_t m = std::max({c.R(), c.G(), c.B()});
    if (m == 0) {
        c.SetR((uint8_t)whenBlack), c.SetG((uint8_t)whenBlack), c.SetB((uint8_t)whenBlack);
        return c;
    }
    const int32_t n = newLargest(m);
    c.SetR((uint8_t)(c.R() * n / m)), c.SetG((uint8_t)(c.G() * n / m)), c.SetB((uint8_t)(c.B() * n / m));
    return c;
}

// The hover light: 20 brighter and a little more opaque.
ZColor BrightenKey(ZColor c) {
    c = ScalePianoChannels(
        c, [](int32_t m) { return m > 235 ? 255 : m + 20; }, 20);
    // Capping at 235 before adding 20 keeps the alpha within 255.
    c.SetA((uint8_t)(std::min<int32_t>(c.A(), 235) + 20));
    return c;
}

// The counterpart of BrightenKey for the lower end of a white key; the alpha stays as it is.
ZColor DarkenKey(ZColor c) {
    return ScalePianoChannels(
        c, [](int32_t m) { return m < 40 ? 0 : m - 40; }, 0);
}

ZColor DimmedKey(ZColor c) {
    c.SetR((uint8_t)(c.R() * 0.6)), c.SetG((uint8_t)(c.G() * 0.6)), c.SetB((uint8_t)(c.B() * 0.6));
    return c;
}

bool KeyRectHolds(const ZRect& r, ZPoint p) {
    // The right and bottom edges belong to the rectangle, as in KeyRectsMeet, so neighbouring keys
    // must not share an edge pixel.
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

bool KeyRectsMeet(const ZRect& a, const ZRect& b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

} // namespace

// Right edges of the twelve keys within one unscaled octave, in the band where black and white
// keys alternate.
const int32_t ZPianoControl::kUpperEdges[12] = {9, 19, 27, 37, 46, 55, 65, 73, 83, 91, 101, 110};
// The same for the band below the black keys. A black key repeats the edge of the white key before
// it, so the next white key can always start at entry v - 1 plus 1: D (2) starts at 15 + 1 = 16.
const int32_t ZPianoControl::kLowerEdges[12] = {15, 15, 31, 31, 46, 62, 62, 78, 78, 94, 94, 110};
const bool ZPianoControl::kBlackKeys[12] = {false, true,  false, true,  false, false,
                                            true,  false, true,  false, true,  false};

// Where the keys go in one painting: the vertical bands and the octave
// edges in pixels.
struct ZPianoControl::Geometry {
    ZRect client;
    int32_t top = 0, keyBottom = 0, blackBottom = 0;
    int32_t origin = 0;
    bool fitted = false;
    double stretch = 1;                     // fitted: pixels per unscaled pixel
    int32_t octave = 0;                     // otherwise: the width of an octave
    int32_t upper[12] = {}, lower[12] = {}; // otherwise: edges within an octave

    int32_t At(int32_t j, int32_t edge) const {
        // The whole offset is stretched and rounded at once, so rounding errors do not add up
        // along the keyboard. In octave 0 at a stretch of 1.5, edge 27 gives 40.5 and lands on 41.
        return origin + (int32_t)std::lround(((double)j * kOctaveWidth + edge) * stretch);
    }
    int32_t OctaveStart(int32_t j) const { return fitted ? At(j, 0) : origin + j * octave; }
    int32_t Upper(int32_t j, int32_t v) const {
        return fitted ? At(j, kUpperEdges[v]) : OctaveStart(j) + upper[v];
    }
    int32_t Lower(int32_t j, int32_t v) const {
        return fitted ? At(j, kLowerEdges[v]) : OctaveStart(j) + lower[v];
    }
};

// --- Construction ---

ZPianoControl::ZPianoControl(ZControl* parent, const ZString& name, int32_t scrollingStyle)
    : ZControl(parent, name) {
    ControlType = kPianoType;
    flags.tabStop = true;
    // The fitted style has no child controls: leftButton, rightButton and zoomer are not created,
    // and scrolling code checks fitted or zoomer first.
    if (scrollingStyle <= kFitted) {
        fitted = true;
        return;
    }
    if (scrollingStyle == kBorderButtons) {
        leftButton =
            new ZRepeaterButton(this, ZString("Left"), CreateCaptionPtr(ZString(), kPianoIconLeft, 0));
        rightButton =
            new ZRepeaterButton(this, ZString("Right"), CreateCaptionPtr(ZString(), kPianoIconRight, 0));
        for (ZRepeaterButton* button : {leftButton, rightButton}) {
            button->flags.useParentHelp = true;
            button->OnClick.Connect(this, &ZPianoControl::OnBorderButton);
        }
        ZLayout::Make<ZSideLayout>(this, ZSideLayout::kLeft)->InsertControl(leftButton);
        ZLayout::Make<ZSideLayout>(this, ZSideLayout::kRight)->InsertControl(rightButton);
        return;
    }
    // Styles above 3 take the zoomer with its zoom buttons, as 3 does.
    zoomerStyle = true;
    const int32_t buttons = scrollingStyle == kZoomer ? 0 : ZZoomer::kZoomIn | ZZoomer::kZoomOut;
    zoomer = new ZZoomer(this, ZString("Zoomer"), ZZoomer::kHorizontal, 0, 1, buttons, kPianoZoomerMinPage);
    // Zooming is done by this control in whole steps; the zoomer's buttons only raise the two
    // requests connected below.
    zoomer->externalZoom = true;
    zoomer->view = this;
    zoomer->zoomInRequested.Connect(this, &ZPianoControl::OnZoomInRequested);
    zoomer->zoomOutRequested.Connect(this, &ZPianoControl::OnZoomOutRequested);
    ZLayout::Make<ZSideLayout>(this, ZSideLayout::kBottom)->InsertControl(zoomer);
}

ZPianoControl::~ZPianoControl() = default;

int32_t ZPianoControl::Scale(int32_t length) const {
    ZStyle* style = GetScaledStyle();
    // Without a style lengths stay unscaled.
    return style ? style->ScaleX(length) : length;
}

int32_t ZPianoControl::GetKeyboardLength() const {
    // The length at zoom 1. With a scaled octave of 120 pixels, 25 keys give 120 * 25 / 12 = 250;
    // the 64-bit product avoids overflow before the division.
    return (int32_t)((int64_t)Scale(kOctaveWidth) * keyCount / 12);
}

void ZPianoControl::MeasureContent(int32_t& width, int32_t& height) {
    const int32_t z = std::clamp(zoom.Get(), 1, kMaxZoom);
    // With a zoomer the content asks for almost no width, since the rest can be scrolled to.
    width = zoomerStyle ? 1 : (int32_t)((int64_t)keyCount * Scale(z * kOctaveWidth) / 12);
    height = Scale(kPianoNaturalHeight + keyHeight);
}

uint8_t ZPianoControl::GetResizable(uint8_t* bits) {
    return *bits = 1;
}

void ZPianoControl::UpdateStyle() {
    ZControl::UpdateStyle();
    // Key lengths depend on the style's scale, so the zoomer's range is renewed before the
    // selected key is brought into view.
    UpdateZoomer();
    if (centerSelectedKey && !marks) EnsureKeyVisible(selectedKey.Get());
}

// --- Marks ---

void ZPianoControl::UseMarks(uint8_t* shared) {
    // An array from CreateMarks is freed here, so that pointer must not be passed back in. The
    // caller keeps ownership of the new array, which needs a byte for each of the keyCount keys.
    ownedMarks_.reset();
    marks = shared;
    Invalidate();
}

uint8_t* ZPianoControl::CreateMarks() {
    // make_unique clears the array, so no key starts marked. The size is taken from keyCount now;
    // a larger keyCount set later needs a new array, because KeyColor indexes it up to keyCount -
    // 1.
    ownedMarks_ = std::make_unique<uint8_t[]>((size_t)std::max(keyCount, 0));
    marks = ownedMarks_.get();
    Invalidate();
    return marks;
}

// Follows the ownership and size rules of UseMarks. Highlights only change colours; clicks do not
// touch them.
void ZPianoControl::UseHighlights(uint8_t* shared) {
    ownedHighlights_.reset();
    highlights = shared;
    Invalidate();
}

uint8_t* ZPianoControl::CreateHighlights() {
    ownedHighlights_ = std::make_unique<uint8_t[]>((size_t)std::max(keyCount, 0));
    highlights = ownedHighlights_.get();
    Invalidate();
    return highlights;
}

// --- Scrolling ---

int32_t ZPianoControl::GetScrollPosition() {
    if (fitted) return 0;
    if (!zoomer) return scrollPosition.Get();
    const double at = zoomer->position.Get();
    // The zoomer keeps a double. A value that is not finite becomes 0, and the clamp keeps the
    // rounded result within 32 bits. The copy in scrollPosition is brought up to date on the way.
    scrollPosition.Set(std::isfinite(at) ? (int32_t)std::lround(std::clamp(at, -2.0e9, 2.0e9)) : 0);
    return scrollPosition.Get();
}

void ZPianoControl::UpdateZoomer() {
    if (!zoomer || fitted) return;
    const int32_t z = std::clamp(zoom.Get(), 1, kMaxZoom);
    // The page is the visible width in zoom 1 pixels: 600 pixels at zoom 3 show 200.
    zoomer->SetView(0, GetKeyboardLength(), zoomer->position.Get(), (double)(ClientRect.Width() / z), false);
}

void ZPianoControl::ScrollTo(int32_t p) {
    if (!fitted) {
        const int32_t d = GetKeyboardLength(), w = ClientRect.Width();
        if (zoomer) {
            const int32_t z = std::clamp(zoom.Get(), 1, kMaxZoom);
            zoomer->SetView(0, d, p, (double)(w / z), false);
        } else {
            // Stops at the last full page: with a length of 1000 and a width of 300, a request for
            // 800 becomes 700. If the keyboard is shorter than the view, d - w is negative and the
            // max below makes it 0.
            if ((int64_t)w - 1 >= (int64_t)d - p) p = d - w;
            scrollPosition.Set(std::max(p, 0));
        }
    }
    Invalidate();
}

void ZPianoControl::EnsureKeyVisible(int32_t key) {
    if (fitted || ClientRect.IsEmpty()) return;
    const int64_t b = GetScrollPosition(), c = std::clamp(zoom.Get(), 1, kMaxZoom);
    const int64_t w = ClientRect.Width();
    // The key's left edge in zoomed pixels, while the scroll position b is at zoom 1 and must be
    // multiplied by c to compare.
    const int64_t d = (int64_t)((double)Scale((int32_t)c * kOctaveWidth) * key / 12);
    // Centres the key's left edge when it is out of view. At zoom 2 with a zoomed octave of 240
    // pixels, key 24 starts at 480; in a 300 pixel view scrolled to 0 that is outside, so it
    // scrolls to (480 - 150) / 2 = 165.
    if (d < b * c || d >= b * c + w) ScrollTo((int32_t)((d - (w + 1) / 2) / c));
}

void ZPianoControl::BindSelectedKey(const ZValueRef<int32_t>& key, bool ensureVisible) {
    if (!RebindValue(selectedKey, key)) return;
    Invalidate();
    if (ensureVisible) EnsureKeyVisible(selectedKey.Get());
}

void ZPianoControl::OnBorderButton(ZControlEventArgs& args) {
    const int32_t amount = Scale(kPianoBorderScroll);
    // The border buttons exist only without a zoomer, so scrollPosition can be read directly.
    ScrollTo(scrollPosition.Get() + (args.sender == leftButton ? -amount : amount));
}

void ZPianoControl::OnZoomInRequested(ZNotifyEventArgs& args) {
    (void)args;
    zoom.Set(std::min(zoom.Get() + 1, kMaxZoom));
    // A new zoom changes the page size, which the zoomer must be told.
    UpdateZoomer();
}

void ZPianoControl::OnZoomOutRequested(ZNotifyEventArgs& args) {
    (void)args;
    zoom.Set(std::max(zoom.Get() - 1, 1));
    UpdateZoomer();
}

// --- Keys and input ---

int32_t ZPianoControl::KeyAtPoint(ZPoint point) const {
    // The rectangles come from the last painting; while the lists are empty no key is found and
    // the result is -1.
    const int32_t n = (int32_t)std::min(upperRects.size(), lowerRects.size());
    for (int32_t k = 0; k < n; ++k)
        if (KeyRectHolds(upperRects[(size_t)k], point) || KeyRectHolds(lowerRects[(size_t)k], point))
            return k;
    return -1;
}

void ZPianoControl::ClickKey(ZPoint point) {
    const int32_t k = KeyAtPoint(point);
    if (k >= 0) {
        // With marks a click toggles one key and leaves selectedKey alone. Without them it
        // selects, and clicking the selected key again reports no change.
        if (marks) {
            marks[k] = !marks[k];
            PostOnChange();
            Invalidate();
        } else if (selectedKey.Get() != k) {
            selectedKey.Set(k);
            PostOnChange();
            Invalidate();
        }
    }
    ZNotifyEventArgs args;
    args.sender = this;
    // Posted even when the click hit no key or changed nothing, and through the pending queue, so
    // listeners do not run inside this event.
    keyClicked.Post(&ZPendingEventQueue::Global(), args);
}

int32_t ZPianoControl::OnEvent(ZInputEvent& event) {
    const ZPoint at{event.point.x - Origin.x, event.point.y - Origin.y};
    switch (event.code) {
    case EventLeftDown:
        ClickKey(at);
        return 1;
    case EventMouseMove: {
        const int32_t k = KeyAtPoint(at);
        // Repaints only when the pointer crosses to another key.
        if (k != hotKey) {
            hotKey = k;
            Invalidate();
        }
        return 1;
    }
    case EventMouseLeave:
        if (hotKey != -1) {
            hotKey = -1;
            Invalidate();
        }
        return 1;
    case EventMouseWheel:
        if (event.buttons & kModifierAlt) return ZControl::OnEvent(event);
        return OnWheel(event);
    default:
        return ZControl::OnEvent(event);
    }
}

int32_t ZPianoControl::OnWheel(ZInputEvent& event) {
    const int32_t w = event.wheel;
    // A full notch is 120, so 240 gives 2 steps. Smaller turns from fine wheels still count as one
    // step in their direction: 30 gives 1 and -30 gives -1.
    const int32_t steps = std::abs(w) > 119 ? w / 120 : (w > 0) - (w < 0);
    if (!zoomer || !(GetInputState() & kModifierCtrl)) {
        // The sum is made in 64 bits and clamped before it is narrowed; ScrollTo then applies the
        // keyboard's own limits.
        ScrollTo((int32_t)std::clamp<int64_t>(
            (int64_t)GetScrollPosition() + (int64_t)steps * kPianoWheelScroll, -kNoMaximum, kNoMaximum));
        return 1;
    }
    if (w > 0)
        zoomer->ZoomIn(false, false);
    else
        zoomer->ZoomOut(false, false);
    Invalidate();
    return 1;
}

// --- Painting ---

ZColor ZPianoControl::KeyColor(ZDrawer& drawer, int32_t k, uint8_t a) const {
    const bool marked = marks ? marks[k] != 0 : k == selectedKey.Get();
    const bool lit = highlights && highlights[k] != 0;
    const int32_t v = k % 12;
    const auto slot = [&drawer](const ZPianoColor& c) {
        // An alpha of 0 means no explicit colour, and the style colour of the index is used.
        return c.color.A() ? c.color : drawer.GetColor(c.index);
    };
    ZColor c;
    if (marked || lit) {
        c = slot(marked && lit ? markHighlightColor : marked ? markColor : highlightColor);
        // Darkens the chosen colour so that marked black keys can still be told from marked white
        // ones.
        if (kBlackKeys[v]) c = DimmedKey(c);
    } else if (kBlackKeys[v]) {
        c = PianoColor(kPianoBlack, a);
    } else {
        // Every C is tinted as a landmark once the keyboard has at least 13 keys, that is, more
        // than one octave.
        c = PianoColor(v == 0 && keyCount >= 13 ? kPianoWhiteC : kPianoWhite, a);
    }
    if (k == hotKey) c = BrightenKey(c);
    // The + 1 lets an opaque colour take the style's alpha exactly: 256 * a / 256 = a.
    c.SetA((uint8_t)((c.A() + 1) * a / 256));
    return c;
}

void ZPianoControl::Paint(ZDrawer* drawer) {
    const ZRect client = ClientRect;
    const ZRect clip = drawer->GetClipRect();
    // Returning here leaves the rectangles of the previous painting in place for hit testing.
    if (client.IsEmpty() || !KeyRectsMeet(client, clip)) return;
    const ZRect shown{std::max(client.left, clip.left), std::max(client.top, clip.top),
                      std::min(client.right, clip.right), std::min(client.bottom, clip.bottom)};
    ZDrawerClip guard(drawer, shown, false);

    Geometry g;
    g.client = client;
    // A set keyHeight anchors the keys to the bottom edge; otherwise they fill the client area
    // from the top.
    g.top = keyHeight > 0 ? client.bottom - Scale(keyHeight) : client.top;
    g.keyBottom = showLabels ? client.bottom - Scale(kPianoLabelHeight) : client.bottom;
    // Black keys cover two thirds of the key height: from 0 to 90 they end at 60.
    g.blackBottom = g.top + (g.keyBottom - g.top) * 2 / 3;
    const int32_t z = std::clamp(zoom.Get(), 1, kMaxZoom);
    g.origin = client.left - GetScrollPosition() * z;
    g.fitted = fitted;
    if (fitted) {
        // The lower bound of 1 prevents a division by zero when there are no keys.
        const int32_t natural = std::max(keyCount * kOctaveWidth / 12, 1);
        g.stretch = (double)client.Width() / natural;
    } else {
        g.octave = Scale(z * kOctaveWidth);
        for (int32_t v = 0; v < 12; ++v) {
            g.upper[v] = z * Scale(kUpperEdges[v]);
            g.lower[v] = z * Scale(kLowerEdges[v]);
        }
    }
    // Resized and emptied before PaintKeys, which writes to them by key index without checking.
    upperRects.assign((size_t)std::max(keyCount, 0), ZRect());
    lowerRects.assign((size_t)std::max(keyCount, 0), ZRect());
    PaintKeys(*drawer, g);
    // Marks and highlights may change between paintings without a word.
    Invalidate();
}

void ZPianoControl::PaintKeys(ZDrawer& drawer, const Geometry& g) {
    const uint8_t a = drawer.GetColor(kColorShape).A();
    const ZRect clip = drawer.GetClipRect();
    for (int32_t k = 0; k < keyCount; ++k) {
        const int32_t j = k / 12, v = k % 12;
        const int32_t start = g.OctaveStart(j);
        // Gives E and B the same one pixel gap in the upper band that white keys have in the
        // lower. In the first octave, unscaled and unscrolled, E covers 38 to 45 above and 32 to
        // 45 below, and F starts at 47.
        const int32_t upperRight = g.Upper(j, v) - (v == kPianoKeyE || v == kPianoKeyB ? 1 : 0);
        ZRect& upper = upperRects[(size_t)k];
        // Rectangles are stored for hidden keys too, before the clip is tested, so a partial
        // repaint does not lose them for KeyAtPoint.
        upper = ZRect{v == 0 ? start : g.Upper(j, v - 1) + 1, g.top, upperRight, g.blackBottom};
        ZRect& lower = lowerRects[(size_t)k];
        // A black key keeps the empty rectangle from Paint, which is why the visibility test below
        // asks IsEmpty first.
        if (!kBlackKeys[v])
            lower = ZRect{v == 0 ? start : g.Lower(j, v - 1) + 1, g.blackBottom + 1, g.Lower(j, v) - 1,
                          g.keyBottom};
        const bool upperShown = KeyRectsMeet(upper, clip),
                   lowerShown = !lower.IsEmpty() && KeyRectsMeet(lower, clip);
        if (upperShown || lowerShown) {
            const ZColor c = KeyColor(drawer, k, a);
            // The upper part runs from bright to c and the lower from c to dark, so the two meet
            // in the same colour.
            if (upperShown)
                drawer.FillRectangleGradient(upper, BrightenKey(c), c, kGradientTopToBottom,
                                             kBlendAlphaBlend);
            if (lowerShown)
                drawer.FillRectangleGradient(lower, c, DarkenKey(c), kGradientTopToBottom, kBlendAlphaBlend);
        }
        // An octave is labelled once its last key is reached; the final key closes an incomplete
        // octave with a shorter strip.
        if (showLabels && (v == kPianoKeyB || k == keyCount - 1)) PaintLabel(drawer, g, j, g.Lower(j, v) - 1);
    }
}

void ZPianoControl::PaintLabel(ZDrawer& drawer, const Geometry& g, int32_t octave, int32_t right) {
    const ZRect strip{g.OctaveStart(octave), g.client.bottom - Scale(kPianoLabelHeight) + 1, right,
                      g.client.bottom};
    if (!KeyRectsMeet(strip, drawer.GetClipRect())) return;
    const uint8_t a = drawer.GetColor(kColorShape).A();
    drawer.FillRectangle(strip, PianoColor(kPianoBlack, a), kBlendAlphaBlend);
    ZFont* font = drawer.GetFont(-1);
    if (!font) return;
    // The array needs a name for each octave begun: 25 keys reach octave index 2 and need three.
    // Otherwise the label is numbered, so firstOctave 3 and octave 2 give "C5", centred.
    if (octaveNames)
        drawer.AlignedTextOut(*font, strip, ZString::FromNarrow(octaveNames[octave]), kPianoLabelLayout,
                              PianoColor(kPianoLabelText, a), kBlendAlphaBlend);
    else
        drawer.AlignedTextOut(*font, strip, ZFormatter(ZString("C{0}")).Arg(firstOctave + octave).Text(),
                              kPianoLabelLayout | kTextCenter, PianoColor(kPianoLabelText, a),
                              kBlendAlphaBlend);
}

// --- Help ---

void ZPianoControl::WriteHelp(ZXMLItem& element) {
    ZControl::WriteHelp(element);
    WriteClassHelp(
        element, "Piano", "Piano provides an easy way to mark a set of keys for some purpose.",
        {"<control>Left mouse button</control> marks or unmarks a particular key.",
         "<control>Mouse-wheel</control> or <control>border buttons</control> scroll the piano if the "
         "display does not fit in the available space."});
}
