/*
 * Turns a value between two bounds into a percentage text and decides when that text is repainted.
 * The setters store their numbers first and then go through Update, which lets Refresh run when
 * forced or once 100 ms have passed. Refresh invalidates the control and pumps the window's
 * messages, so other code can run, and read the fields, before a setter returns.
 */
#include "gui/controls/ZProgressBar.h"

#include <algorithm>

#include "base/ZFormatter.h"
#include "base/ZVariant.h"
#include "graphics/ZDrawer.h"
#include "graphics/ZFont.h"
#include "graphics/ZTextLayout.h"
#include "gui/markup/ZNameTables.h"
#include "io/ZXMLItem.h"

namespace {

constexpr int32_t kTypeProgressBar = 21;

// GetAttribute takes no name: it reads what the HasAttribute call just before it found, so keep
// the two together. A missing attribute leaves out as it was.
bool ReadDouble(ZXMLItem& element, const char* name, double& out) {
    if (!element.HasAttribute(ZHashedName::FromNarrow(name))) return false;
    out = element.GetAttribute().ToDouble();
    return true;
}

// Clears the flag however the repaint request ends.
struct UpdatingGuard {
    std::atomic<int32_t>& flag;
    // Left at 1, the flag would make each later Refresh return at once.
    ~UpdatingGuard() {
        int32_t expected = 1;
        flag.compare_exchange_strong(expected, 0);
    }
};

} // namespace

ZProgressBar::ZProgressBar(ZControl* parent, const ZString& barName, double newMinimum, double newMaximum)
    : ZControl(parent, barName), minimum(newMinimum), maximum(newMaximum), value(newMinimum),
      lastUpdate(ZTimer::CoarseNow()) {
    ControlType = kTypeProgressBar;
    LayoutRatio.y = 0;
    flags.tabStop = false;
    flags.noRepaintOnFocus = true;
}

void ZProgressBar::ReadProperties(ZXMLItem& element) {
    ZControl::ReadProperties(element);
    ReadDouble(element, "min", minimum);
    ReadDouble(element, "max", maximum);
    ReadDouble(element, "value", value);
}

double ZProgressBar::AddValue(double difference, bool force) {
    const double sum = value + difference;
    // A smaller difference is dropped, not saved up, though the returned sum includes it.
    if (std::abs(difference) >= kEpsilon) {
        value = sum;
        Update(force);
    }
    return sum;
}

void ZProgressBar::SetRange(double newMinimum, double newMaximum, double newValue, bool force) {
    // The bounds go in before the value, since SetValue may repaint at once and the percentage
    // depends on all three.
    minimum = newMinimum;
    maximum = newMaximum;
    SetValue(newValue, force);
    Update(force);
}

double ZProgressBar::GetFraction(double of) const {
    // Keeps the division from a zero range. The result is not clamped: with bounds 0 and 10, 12
    // gives 1.2.
    if (std::abs(maximum - minimum) < kEpsilon) return 1.0;
    return (of - minimum) / (maximum - minimum);
}

void ZProgressBar::Refresh() {
    int32_t idle = 0;
    if (!updating.compare_exchange_strong(idle, 1)) return;
    UpdatingGuard guard{updating};
    // Taken before the pump, so the 100 ms run from the request and not from the end of the
    // message handling.
    lastUpdate = ZTimer::CoarseNow();
    Invalidate();
    // Only a window the system shows has messages to process.
    if (Window && Window->GetWindowSystem()) Window->FlushMessagesOfThisWindow();
}

int64_t ZProgressBar::GetPercentage() const {
    if (std::abs(maximum - minimum) < kEpsilon) return 100;
    // The default rounding mode takes halves to the even neighbour.
    const double percent = std::nearbyint((value - minimum) * 100 / (maximum - minimum));
    // A value that is no number, or beyond any sensible range, shows at the nearest end.
    if (!(percent == percent)) return 0;
    return (int64_t)std::clamp(percent, -1e15, 1e15);
}

// --- Painting and measuring ---

namespace {

ZString PercentText(int64_t percent) {
    return ZFormatter(ZString("{0}%")).Arg(percent).Text();
}

} // namespace

void ZProgressBar::Paint(ZDrawer* drawer) {
    ZFont* font = drawer->GetFont(-1);
    if (!font) return;
    static const int32_t unitAlpha = GetStyleMetricIndex(ZString("UnitAlphaProgressBar"));
    const int32_t u = drawer->GetMetric(unitAlpha);
    ZColor color = drawer->GetColor(kColorShape);
    // Scales the alpha in 256ths: alpha 255 with a metric of 128 gives 256 * 128 >> 8 = 128.
    color.SetA((uint8_t)std::clamp(((color.A() + 1) * u) >> 8, 0, 255));
    drawer->AlignedTextOut(*font, ClientRect, PercentText(GetPercentage()),
                           kTextCenter | kTextCenterV | kTextSingleLine, color, kBlendAlphaBlend);
}

void ZProgressBar::MeasureContent(int32_t& width, int32_t& height) {
    width = height = 0;
    ZFont* font = GetFont();
    if (!font) return;
    // Measured with a fixed text, so the size doesn't change as the percentage grows.
    const ZSize size = font->GetTextSize(ZString("100%"));
    width = size.width;
    height = size.height;
}

void ZProgressBar::WriteHelp(ZXMLItem& element) {
    ZControl::WriteHelp(element);
    element.SetAttribute(ZHashedName::FromNarrow("controlname"), ZVariant(ZString("Progress-bar")));
    element.SetAttribute(ZHashedName::FromNarrow("control"),
                         ZVariant(ZString("Progress bar shows the state during a time-consuming operation. "
                                          "The operation is finished when the percentage reaches 100 %.")));
}
