/*
 * Keeps a row or grid of captions in which one entry is the current choice, and ties that choice
 * to the step of a bound value. Entries are appended by AddItem, from layout elements or from the
 * value's steps, and UpdateStyle then gives them the rectangles that Paint fills and EntryAt
 * searches; until that pass a new entry is neither drawn nor hit. Mouse, keys and restored state
 * change the selection through BindSelected, which also sets the value's step. Actualise works the
 * other way and fetches the step from the value. Entry index and step number are the same, so
 * entries must be added in step order.
 */
#include "gui/controls/ZItemListControl.h"

#include <algorithm>
#include <memory>

#include "graphics/ZDrawer.h"
#include "graphics/ZTextLayout.h"
#include "gui/markup/ZCaptions.h"
#include "gui/markup/ZNameTables.h"
#include "gui/tree/ZStyle.h"
#include "io/ZXMLItem.h"

namespace {
// "center,center"
constexpr int32_t kItemCentred = 0;
} // namespace

ZItemListControl::ZItemListControl(ZControl* parent, const ZString& name, ZParameterValue* boundValue,
                                   bool ownsValue, bool fillFromValue)
    : ZValueControl(parent, name, boundValue, ownsValue) {
    ControlType = 20;
    flags.showsHotState = true;
    flags.upperCaseText = false;
    // Without fillFromValue the value is still bound, but its entries have to come from layout
    // elements or from code.
    if (boundValue && fillFromValue) FillFromValue(boundValue);
}

ZItemListControl::~ZItemListControl() {
    items.clear();
}

// --- Entries ---

void ZItemListControl::ReadProperties(ZXMLItem& element) {
    // Calls the caption control's reading directly, past ZValueControl. The items found are
    // appended to entries already present.
    ZCaptionControl::ReadProperties(element);
    for (ZXMLItem* item = element.GetFirstSubItem(); item; item = item->GetNext())
        if (item->GetName().CompareNoCase(ZTextRef("item")) == 0)
            AddItem(ZCaptionPtr(item->GetValue().ToString(), kTextSingleLine | kTextCenterV));
}

void ZItemListControl::AddItem(const ZCaptionPtr& caption) {
    Entry entry;
    entry.caption = caption;
    // The alignment is set through Edit() on the entry's own caption, so the caller's keeps its
    // alignment.
    ZCaptions::SetAlignment(entry.caption.Edit(), kItemCentred);
    items.push_back(std::move(entry));
}

void ZItemListControl::FillFromValue(ZParameterValue* source) {
    const int32_t n = source->GetItemCount();
    // A value with too many steps gets no entries at all rather than a cut list, whose last steps
    // could not be chosen.
    if (n > kMaxListedSteps) return;
    for (int32_t i = 0; i < n; ++i)
        AddItem(source->GetItemCaption(i));
    // Written directly and not through BindSelected: the value is already at this step, so there
    // is nothing to set or to announce. Another source fills the list without touching the
    // selection.
    if (source == value) selected.Set(GetCurrentStep());
}

void ZItemListControl::SetValueObject(ZParameterValue* newValue, bool owns) {
    items.clear();
    // The hot index referred to an entry that has just been removed.
    hotItem = -1;
    // Must come before FillFromValue, which takes over the step only if its source is the bound
    // value.
    BindValue(newValue, owns);
    if (newValue) FillFromValue(newValue);
    Repaint();
}

// --- Selection ---

void ZItemListControl::BindSelected(const ZValueRef<int32_t>& reference, bool notify) {
    if (!TakeBinding(selected, reference)) return;
    // With 4 entries an index of 9 becomes 3 and -2 becomes 0. An empty list gives 0.
    const int32_t last = std::max(GetCount() - 1, 0);
    const int32_t index = std::clamp(selected.Get(), 0, last);
    selected.Set(index);
    if (value) value->SetItem(index);
    Repaint();
    if (notify) PostOnChange();
}

void ZItemListControl::Actualise() {
    ZValueControl::Actualise();
    // Follows a step changed elsewhere. It does not notify, as the choice was not made in this
    // control.
    if (value) BindSelected(ZValueRef<int32_t>(GetCurrentStep()), false);
}

// --- Layout and measuring ---

int32_t ZItemListControl::ColumnCount() const {
    // A grid of no columns would divide by zero: it is one column.
    return gridLayout ? std::max(columns, 1) : GetCount();
}

void ZItemListControl::UpdateStyle() {
    Actualise();
    ZValueControl::UpdateStyle();
    const int32_t n = GetCount();
    // Also guards the division below, since a single row has as many columns as entries.
    if (n == 0) return;
    const ZRect c = ClientRect;
    const int64_t w = (int64_t)c.right - c.left + 1, h = (int64_t)c.bottom - c.top + 1;
    // Rows are rounded up: 7 entries in 3 columns take 3 rows. The 64-bit types keep the products
    // below from overflowing.
    const int64_t cols = ColumnCount(), rows = (n + cols - 1) / cols;
    for (int32_t k = 0; k < n; ++k) {
        const int64_t col = k % cols, row = k / cols;
        // Each edge is computed from the full size, so rounding leaves no gaps: a width of 100 in
        // 3 columns gives 0 to 32, 33 to 65 and 66 to 99.
        items[(size_t)k].rect =
            ZRect{(int32_t)(c.left + w * col / cols), (int32_t)(c.top + h * row / rows),
                  (int32_t)(c.left - 1 + w * (col + 1) / cols), (int32_t)(c.top - 1 + h * (row + 1) / rows)};
    }
}

void ZItemListControl::MeasureContent(int32_t& width, int32_t& height) {
    const int32_t n = GetCount();
    if (n == 0) {
        // An empty list still asks for a small scaled square instead of no room.
        ZStyle* style = GetScaledStyle();
        width = style ? style->ScaleX(16) : 16;
        height = style ? style->ScaleY(16) : 16;
        return;
    }
    std::unique_ptr<ZDrawer> drawer = CreateMeasuringDrawer();
    int32_t widest = 0, tallest = 0;
    for (const Entry& entry : items) {
        int32_t w = 0, h = 0;
        ZCaptions::Measure(entry.caption, *drawer, w, h);
        widest = std::max(widest, w);
        tallest = std::max(tallest, h);
    }
    // All cells have the size of the largest caption plus the spacing. Five entries in 2 columns,
    // at most 40 by 12 with a spacing of 2, need 84 by 42. The spacing counts only in this
    // request; UpdateStyle tiles the cells without gaps.
    const int64_t cell = (int64_t)widest + cellSpacing, line = (int64_t)tallest + cellSpacing;
    const int64_t cols = ColumnCount(), rows = (n + cols - 1) / cols;
    width = (int32_t)std::min<int64_t>(cols * cell, ZControl::kNoMaximum);
    height = (int32_t)std::min<int64_t>(rows * line, ZControl::kNoMaximum);
}

uint8_t ZItemListControl::GetResizable(uint8_t* bits) {
    if (gridLayout) return *bits = 3;
    return ZValueControl::GetResizable(bits);
}

// --- Painting ---

ZColor ZItemListControl::GradientMiddle(ZColor s, int32_t gradient) {
    // Moves the brightest channel by the metric, up for dark colours and down for bright ones, and
    // scales the others with it to keep the hue. With a metric of 40, (200, 100, 50) becomes (160,
    // 80, 40). Black has no proportions to keep and turns grey, which also avoids dividing by
    // zero.
    const int32_t g = gradient & 0xFF;
    const int32_t m = std::max({s.R(), s.G(), s.B()});
    const int32_t m2 = m < 128 ? std::min(255, m + g) : std::max(0, m - g);
    ZColor b = s;
    for (int32_t i = 0; i < 3; ++i)
        b.SetChannel(i, (uint8_t)(m == 0 ? m2 : s.Channel(i) * m2 / m));
    return b;
}

void ZItemListControl::Paint(ZDrawer* drawer) {
    ZStyle* style = GetScaledStyle();
    if (!style) return;
    // Looked up by name on the first paint and shared by all lists afterwards.
    static const int32_t gradientMetric = GetStyleMetricIndex(ZString("SelectorGradient"));
    const ZColor s = style->GetSelectorColor(this, false);
    const int32_t current = selected.Get();
    for (int32_t k = 0; k < GetCount(); ++k) {
        const Entry& entry = items[(size_t)k];
        if (entry.rect.IsEmpty()) continue;
        if (k == current) {
            const int32_t g = style->GetMetric(gradientMetric);
            if (g == 0)
                drawer->FillRectangle(entry.rect, s, kBlendAlphaBlend);
            else
                drawer->FillRectangleGradientMirrored(entry.rect, s, GradientMiddle(s, g),
                                                      kGradientTopToBottom, kBlendAlphaBlend);
        } else if (k == hotItem) {
            ZColor tint = s;
            // About an eighth of the selection's opacity: an alpha of 255 gives (7650 + 30) >> 8 =
            // 30.
            tint.SetA((uint8_t)((s.A() * 30 + 30) >> 8));
            drawer->FillRectangle(entry.rect, tint, kBlendAlphaBlend);
        }
        ZCaptions::Paint(entry.caption, *drawer, entry.rect, -1, 255);
    }
}

// --- Input ---

int32_t ZItemListControl::EntryAt(ZPoint point) const {
    for (int32_t k = 0; k < GetCount(); ++k)
        if (RectContainsPoint(items[(size_t)k].rect, point)) return k;
    return -1;
}

int32_t ZItemListControl::OnEvent(ZInputEvent& event) {
    const ZPoint p{event.point.x - Origin.x, event.point.y - Origin.y};
    switch (event.code) {
    // The press selects and then falls through, so the entry under the pointer also becomes the
    // hot one without a preceding move.
    case EventLeftDown: {
        const int32_t k = EntryAt(p);
        if (RectContainsPoint(ClientRect, p) && k >= 0) BindSelected(ZValueRef<int32_t>(k), true);
        [[fallthrough]];
    }
    case EventMouseMove: {
        const int32_t k = EntryAt(p);
        if (k != hotItem) {
            hotItem = k;
            Invalidate();
        }
        return 1;
    }
    case EventRightUp:
        // When the call reports true, the value's step is read back into the selection and the
        // change is announced.
        if (ResetOrShowDefaultMenu(&event)) BindSelected(ZValueRef<int32_t>(GetCurrentStep()), true);
        return 1;
    case EventMouseLeave:
        if (hotItem != -1) {
            hotItem = -1;
            Invalidate();
        }
        return 1;
    case EventKeyDown:
        // The keys step through the index, so in a grid Right goes from the end of a row to the
        // start of the next. At either end the key is still consumed and nothing wraps round.
        if (event.key == kKeyRight) {
            if (selected.Get() < GetCount() - 1) BindSelected(ZValueRef<int32_t>(selected.Get() + 1), true);
            return 1;
        }
        if (event.key == kKeyLeft) {
            if (selected.Get() > 0) BindSelected(ZValueRef<int32_t>(selected.Get() - 1), true);
            return 1;
        }
        break;
    case EventKeyUp:
        if (event.key == kKeyLeft || event.key == kKeyRight) return 1;
        break;
    default:
        break;
    }
    return ZValueControl::OnEvent(event);
}

// --- State ---

bool ZItemListControl::SaveState(ZXMLItem& element) {
    // Stores the index in place of ZValueControl's own state; LoadState chooses its path by
    // whether this attribute is there.
    ZControl::SaveState(element);
    element.SetAttribute(ZHashedName("selected"), ZVariant::FromInt32(selected.Get()));
    return true;
}

void ZItemListControl::LoadState(ZXMLItem& element) {
    if (!element.HasAttribute(ZHashedName("selected"))) {
        ZValueControl::LoadState(element);
        return;
    }
    // GetAttribute takes no name and relies on the lookup HasAttribute just made, so it is read
    // before the base's loading can look up others.
    const int64_t stored = element.GetAttribute().ToInt();
    ZControl::LoadState(element);
    // Limited in 64 bits before narrowing, so a huge stored number cannot wrap into a valid index.
    // The entries must already exist: with an empty list the result is 0.
    const int64_t index = std::max<int64_t>(std::min<int64_t>(stored, GetCount() - 1), 0);
    BindSelected(ZValueRef<int32_t>((int32_t)index), false);
}
