// Painting an element state: one of its images (whole, as a nine-part
// border, turned, or a frame of a knob strip) and its rectangle.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "graphics/ZDrawer.h"
#include "graphics/software/ZDrawerToZBitmap.h"
#include "gui/styles/ZStyleElement.h"
#include "gui/styles/ZTexturedStyleBase.h"
#include "gui/system/ZGlobalSettings.h"
#include "gui/tree/ZControl.h"
#include "gui/tree/ZDrawerProxy.h"
#include "gui/tree/ZStyle.h"

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// The control's colorize tint; alpha 0 where the settings switch colorizing
// off for its kind (panels and the like, or the other controls).
ZColor ElementTint(ZControl* control) {
    if (!control) return ZColor(0);
    const ZGlobalSettingValues& settings = GlobalSettings();
    ZColor tint = control->ColorizeTint;
    if (!(control->ControlType <= 6 ? settings.colorizePanels : settings.colorize)) tint.SetA(0);
    return tint;
}

// A bound value as a position; values from presets or state files may lie
// outside 0..1 and would pick a frame outside the strip.
double Position(const double* value) {
    if (!value || !std::isfinite(*value)) return 0;
    return std::clamp(*value, 0.0, 1.0);
}

// The fill colour moved towards the middle grey by the gradient, hue kept.
ZColor GradientColor(ZColor fill, int32_t gradient) {
    if (gradient <= 0) return fill;
    const int32_t v = std::max({fill.R(), fill.G(), fill.B()});
    const int32_t moved = v >= 128 ? std::max(v - gradient, 0) : std::min(v + gradient, 255);
    ZColor out = fill;
    for (int ch = 0; ch < 3; ++ch)
        out.SetChannel(ch, (uint8_t)(v == 0 ? moved : fill.Channel(ch) * moved / v));
    return out;
}

// The nine-part image copied from the image's kept drawing at the rectangle's
// size, where that gives the pixels drawing its parts would: the bitmap
// drawer's own loops (a device section target takes other paths) and alpha
// blending (the parts' gaps are transparent, a no-op). A rectangle cut by
// the clip copies a kept piece drawn under the same cut, as a cut stretch
// starts from other positions than a whole one. False when the parts must
// be drawn.
bool DrawKeptBorders(ZStyleImage& image, ZDrawer& drawer, const ZRect& r, const ZBitmap& bitmap, ZColor tint,
                     const ZRect& frame, uint8_t alpha, ZBlendMode mode) {
    // Larger drawings are rare and would hold much memory each.
    constexpr int64_t kLargestKept = 512 * 512;
    if (mode != kBlendAlphaBlend || r.IsEmpty() || (int64_t)r.Width() * r.Height() > kLargestKept)
        return false;
    if (r.Width() == frame.Width() && r.Height() == frame.Height()) return false;
    auto* software = dynamic_cast<ZDrawerToZBitmap*>(&drawer);
    // An offset proxy draws with its inner drawer's loops.
    if (auto* proxy = software ? nullptr : dynamic_cast<ZDrawerProxy*>(&drawer))
        software = dynamic_cast<ZDrawerToZBitmap*>(proxy->GetInner());
    if (!software || !software->GetTarget() || software->GetTarget()->GetGdiBitmap()) return false;
    const ZRect clip = drawer.GetClipRect();
    const ZRect shown{std::max(r.left, clip.left), std::max(r.top, clip.top), std::min(r.right, clip.right),
                      std::min(r.bottom, clip.bottom)};
    if (shown.IsEmpty()) return false;
    const ZSize size{r.Width(), r.Height()};
    if (shown == r) {
        drawer.BitBlt(r, image.GetDrawnBorders(bitmap, tint, frame, size), {0, 0}, alpha, mode);
        return true;
    }
    const ZRect piece{shown.left - r.left, shown.top - r.top, shown.right - r.left, shown.bottom - r.top};
    const ZBitmap* drawn = image.GetDrawnPiece(bitmap, tint, frame, size, piece);
    if (!drawn) return false;
    drawer.BitBlt(shown, *drawn, {0, 0}, alpha, mode);
    return true;
}

} // namespace

void ZElementState::GetColors(ZControl* control, ZColor& fill, ZColor& border) const {
    fill = rect.fillColor;
    border = rect.borderColor;
    const ZColor tint = ElementTint(control);
    if (tint.A() == 0) return;
    const ZColorChange& change = layout.colorChange;
    auto recolour = [&](ZColor& color, int32_t amount) {
        if (amount <= 0) return;
        ZColor t = tint;
        t.SetA((uint8_t)(((tint.A() + 1) * (amount & 255)) / 256));
        ColorizeColor(color, t, change.tintUseTintSaturation != 0, change.adjustValue != 0, change.algorithm);
    };
    recolour(fill, change.colorizeAmount);
    recolour(border, change.rectColorizeAmount);
}

ZStyleImage* ZElementState::ChooseImage(const ZRect& r) {
    if (images.Count() == 1) return images[0];
    for (ZStyleImage* image : images)
        if (image->layout.minWidth <= r.Width() && image->layout.minHeight <= r.Height()) return image;
    return nullptr;
}

void ZElementState::PaintImage(ZStyleImage& image, ZControl* control, ZDrawer& drawer, const ZRect& r,
                               uint8_t alpha, bool fitted) {
    const ZColor tint = ElementTint(control);
    const bool colorized = tint.A() > 0 && layout.colorChange.colorizeAmount > 0;
    const ZBitmap& bitmap = colorized ? image.GetColorized(tint, layout.colorChange) : image.bitmap;
    const ZColor drawnKey = colorized ? tint : ZColor(0);
    const ZBlendMode mode = (ZBlendMode)rect.blendMode;
    const ZRect whole{0, 0, bitmap.GetWidth() - 1, bitmap.GetHeight() - 1};
    const ZSize corners{image.layout.cornerWidth, image.layout.cornerHeight};
    if (!fitted) {
        drawer.DrawBitmapFitted(r, bitmap, whole, 0, alpha, mode);
    } else if (rotation && value) {
        drawer.RotatedBlt(r, bitmap, whole, (float)((2 * baseAngle - kTwoPi) * *value), alpha, mode);
    } else if (!value) {
        if (DrawKeptBorders(image, drawer, r, bitmap, drawnKey, whole, alpha, mode)) return;
        drawer.DrawBitmapBorders(r, bitmap, whole, corners, image.layout.fill, image.layout.hfill,
                                 image.layout.vfill, alpha, mode, 1.0);
    } else {
        // A strip of square frames from top to bottom; one 0 pixels wide has none.
        const int32_t w = bitmap.GetWidth();
        if (w <= 0) return;
        const int32_t n = bitmap.GetHeight() / w - 1;
        const int32_t i = std::max(0, (int32_t)std::nearbyint(n * Position(value)));
        const ZRect frame{0, i * w, w - 1, i * w + w - 1};
        if (!arc) {
            if (DrawKeptBorders(image, drawer, r, bitmap, drawnKey, frame, alpha, mode)) return;
            drawer.DrawBitmapBorders(r, bitmap, frame, corners, image.layout.fill, image.layout.hfill,
                                     image.layout.vfill, alpha, mode, 1.0);
            return;
        }
        const double second = secondValue ? *secondValue : 0;
        const double v = Position(value);
        if (second < 0.0001 && v > 0.9999) {
            drawer.StretchBlt(r, bitmap, frame, alpha, mode);
        } else {
            const double sweep = kTwoPi - 2 * baseAngle;
            drawer.StretchBltArc(r, bitmap, frame, baseAngle + sweep * second, baseAngle + sweep * v, alpha,
                                 mode);
        }
    }
}

void ZElementState::PaintRectangle(ZControl* control, ZDrawer& drawer, const ZRect& r, uint8_t alpha) {
    if (rect.fillColor.A() == 0 && rect.borderColor.A() == 0) return;
    ZColor fill, border;
    GetColors(control, fill, border);
    ZFrameStyle frame;
    frame.rect = ZRect{r.left + rect.insetX + rect.offsetX, r.top + rect.insetY + rect.offsetY,
                       r.right - rect.insetX + rect.offsetX, r.bottom - rect.insetY + rect.offsetY};
    const int32_t fillWeight = (fill.A() + 1) * alpha, borderWeight = (border.A() + 1) * alpha;
    border.SetA((uint8_t)(borderWeight >> 8));
    fill.SetA((uint8_t)(fillWeight >> 8));
    frame.borderColor = border;
    frame.fillColor = fill;
    frame.fillColor2 = GradientColor(fill, rect.gradient);
    frame.borderWidth = rect.lineWidth;
    frame.cornerSize = rect.cornerSize;
    frame.gradientKind = rect.gradientType;
    frame.shape = rect.cornerType;
    frame.fillMode = frame.borderMode = (ZBlendMode)rect.blendMode;
    if (rect.blendMode == kBlendCopy && images.Count() > 0) {
        // Copying a translucent colour over the images would punch holes in them.
        auto opaque = [](int32_t weight) { return ((weight >> 8) & 0xFF) == 0xFF; };
        frame.fillMode = opaque(fillWeight) ? kBlendCopy : kBlendAlphaBlend;
        frame.borderMode = opaque(borderWeight) ? kBlendCopy : kBlendAlphaBlend;
    }
    drawer.PaintFrame(frame);
}

void ZElementState::Paint(ZControl* control, ZDrawer& drawer, ZRect r, uint8_t alpha, bool fitted) {
    const uint8_t drawAlpha = (uint8_t)((alpha * (rect.alpha + 1)) >> 8);
    if (ZStyleImage* image = ChooseImage(r)) PaintImage(*image, control, drawer, r, drawAlpha, fitted);
    PaintRectangle(control, drawer, r, alpha);
}

bool ZElementState::ApplyInversion(ZControl* control) const {
    switch (rect.inversion) {
    case kInversionNone:
        control->flags.paintedState = false;
        return false;
    case kInversionInverted:
        control->flags.paintedState = true;
        return false;
    case kInversionByParent: {
        ZControl* parent = control->GetParent();
        control->flags.paintedState = parent && parent->flags.paintedState;
        return true;
    }
    default: {
        ZColor fill, border;
        GetColors(control, fill, border);
        ZStyle* style = control->GetScaledStyle();
        const int32_t limit = style ? style->GetMetric(kMetricAutoColorInvertLimit) : 128;
        const bool physical = style ? style->GetMetric(kMetricAutoColorInvertPhysical) != 0 : true;
        const int32_t v = physical ? (fill.R() * 19595 + fill.G() * 38469 + fill.B() * 7471) >> 16
                                   : std::max({fill.R(), fill.G(), fill.B()});
        control->flags.paintedState = v >= limit;
        return false;
    }
    }
}
