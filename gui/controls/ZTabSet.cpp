/*
 * Runs a row or column of tabs, shows the page of the selected one and can move pages into windows
 * of their own. MeasureContent stores each tab's width, and the rectangle functions turn widths,
 * style metrics and the scroll offset into positions used for painting, hit tests and scrolling.
 * Clicks, keys, dragging, the context menu and loaded state all select through BindSelected, which
 * limits the position, stores it and lets Actualise switch pages, scroll and refresh the buttons.
 * Positions are display positions; a drag rearranges the order list, not the tabs themselves.
 */
#include "gui/controls/ZTabSet.h"

#include <algorithm>

#include "base/ZException.h"
#include "base/ZVariant.h"
#include "graphics/ZDrawer.h"
#include "graphics/ZDrawerServices.h"
#include "gui/controls/ZButton.h"
#include "gui/controls/ZCaptionControl.h"
#include "gui/controls/ZPopupMenu.h"
#include "gui/markup/ZCaptions.h"
#include "gui/markup/ZNameTables.h"
#include "gui/tree/ZGuiServices.h"
#include "gui/tree/ZLayout.h"
#include "gui/tree/ZStyle.h"
#include "io/ZXMLItem.h"

namespace {

constexpr int32_t kTypeTabSet = 22;
constexpr int32_t kTypeEmpty = 0;
constexpr int32_t kTypeBareButton = 1;
constexpr int32_t kIconLeftTriangle = 9;
constexpr int32_t kIconRightTriangle = 8;
constexpr int32_t kIconEnable = 47;
constexpr int32_t kPositionTag = 0; // the display position on pages and Enable buttons
constexpr int32_t kCursorLink = 4;
constexpr int32_t kTabCursorMove = 9;
constexpr uint8_t kDimmedAlpha = 80;
constexpr uint8_t kEnableOffAlpha = 60;

// Edges are inclusive. Rectangles that do not meet give a reversed one: 0..9 and 20..29 give left
// 20 and right 9, which is why callers test the result with IsEmpty.
ZRect IntersectRects(const ZRect& a, const ZRect& b) {
    return ZRect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
}

// The right and bottom edges belong to the rectangle, so 0..9 holds both 0 and 9.
bool RectHolds(const ZRect& r, int32_t x, int32_t y) {
    return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

// The first of the rectangles holding the point, -1 for none.
int32_t RectAt(const std::vector<ZRect>& rects, int32_t x, int32_t y) {
    // Neighbouring tabs may overlap; a point in both counts for the lower position.
    for (size_t p = 0; p < rects.size(); ++p)
        if (RectHolds(rects[p], x, y)) return (int32_t)p;
    return -1;
}

// Works on a copy, so the caption passed in keeps its alphas. A tab relies on this to hold a
// normal and a dimmed caption made from the same source.
ZCaptionPtr WithAlphas(const ZCaptionPtr& caption, uint8_t alpha) {
    ZCaptionPtr copy = caption;
    ZCaptionFields& f = ZCaptions::Fields(copy.Edit());
    f.textAlpha = alpha;
    f.imageAlpha = alpha;
    return copy;
}

// Built once and shared by SaveState and LoadState, so both use the same attribute name.
const ZHashedName& SelectedKey() {
    static const ZHashedName key = ZHashedName::FromNarrow("selected");
    return key;
}

} // namespace

// --- ZTabSetItem ---

ZTabSetItem::ZTabSetItem(const ZCaptionPtr& shown, ZControl* tabPage)
    : page(tabPage), caption(shown), dimmedCaption(WithAlphas(shown, kDimmedAlpha)) {}

ZTabSetItem::~ZTabSetItem() = default;

// --- Construction ---

ZTabSet::ZTabSet(ZControl* parent, const ZString& name, bool fitAll) : ZControl(parent, name) {
    // Paint tests this type too: a tab set whose type has been changed is drawn with plain fills
    // in place of the style's tabs.
    ControlType = kTypeTabSet;
    LayoutRatio.y = 0;
    flags.showsHotState = true;
    if (fitAll) tabFlags |= kFitAllButtons;
    // Both scroll buttons are made even when all tabs must fit, and are then just hidden.
    // UpdateButtons and ReadProperties can therefore use them without null tests, and markup can
    // switch the mode later.
    auto* left = ZLayout::Make<ZSideLayout>(this, ZSideLayout::kLeft);
    leftButton =
        new ZRepeaterButton(this, ZString("Left"), CreateCaptionPtr(ZString(), kIconLeftTriangle, 0));
    left->InsertControl(leftButton);
    auto* right = ZLayout::Make<ZSideLayout>(this, ZSideLayout::kRight);
    rightButton =
        new ZRepeaterButton(this, ZString("Right"), CreateCaptionPtr(ZString(), kIconRightTriangle, 0));
    right->InsertControl(rightButton);
    for (ZRepeaterButton* button : {leftButton, rightButton}) {
        button->flags.useParentHelp = true;
        // Shown only while the row scrolls.
        button->flags.visible = !fitAll;
    }
    leftButton->OnClick.Connect(this, &ZTabSet::OnLeftClicked);
    rightButton->OnClick.Connect(this, &ZTabSet::OnRightClicked);
}

ZTabSet::~ZTabSet() {
    // The menu goes first, while the tabs its entries stand for still exist.
    if (contextMenu) contextMenu->CloseIfOpen();
    contextMenu.reset();
    // Each tab docks a page that is in a window of its own; the window may
    // lay itself out meanwhile, and finds no tabs then.
    std::vector<std::unique_ptr<ZTabSetItem>> leaving = std::move(tabs);
    // The order list is dropped together with the tabs, since its indexes would point at tabs that
    // are gone. The items themselves die last, once the members are already empty.
    tabs.clear();
    order.reset();
    leaving.clear();
}

ZTabSetItem* ZTabSet::AddTab(const ZCaptionPtr& shown, ZControl* page, intptr_t unused) {
    (void)unused;
    // The items are held by pointer, so the address returned below stays good when the vector
    // grows.
    tabs.push_back(std::make_unique<ZTabSetItem>(shown, page));
    // A reorderable set shows the new tab last: its index in the tabs list goes to the end of the
    // order.
    if (order) order->push_back((int32_t)tabs.size() - 1);
    // The page of the first tab added starts visible; pages added later wait hidden until they are
    // selected.
    if (page) page->flags.visible = tabs.size() == 1;
    // The new caption changes the minimum size, so the stored one may not be used again.
    flags.minimumSizeValid = false;
    Invalidate();
    return tabs.back().get();
}

int32_t ZTabSet::Limit(int32_t position) const {
    // With three tabs, 7 becomes 2 and -1 becomes 0. Without tabs the answer is 0, which is no
    // valid position, so callers must still test the tab they get.
    return std::clamp(position, 0, std::max(GetTabCount() - 1, 0));
}

// --- Geometry ---

ZTabSet::Metrics ZTabSet::GetMetrics() const {
    // The name lookups happen once per program run. The values are read anew at each call, because
    // the style and its scale can change.
    static const int32_t left = GetStyleMetricIndex(ZString("TabSetLeftSize"));
    static const int32_t right = GetStyleMetricIndex(ZString("TabSetRightSize"));
    static const int32_t overlap = GetStyleMetricIndex(ZString("TabSetOverlapSize"));
    Metrics m;
    // Used as it stands when there is no style yet; otherwise the scaled value replaces it.
    m.gap = 8;
    if (ZStyle* style = GetScaledStyle()) {
        m.left = style->GetMetric(left);
        m.right = style->GetMetric(right);
        m.overlap = style->GetMetric(overlap);
        m.gap = style->ScaleX(8);
    }
    return m;
}

// Leaves out the gap between caption and container, which WalkScrolledRow adds for scrolled rows.
// A tab without a container adds 0.
int32_t ZTabSet::ContainerWidth(int32_t position) const {
    const ZTabSetItem* tab = GetTab(position);
    return tab && tab->container ? tab->container->MinimumSize.x : 0;
}

// Shares the client area out among all tabs, in one of three ways: equal heights in a column,
// equal widths, or each tab's own width plus a share of what is left over.
void ZTabSet::ComputeFitAllTabRects(const ZRect& c, const Metrics& m, std::vector<ZRect>& out) {
    const int32_t count = GetTabCount();
    const int32_t E = m.Decoration(), G = m.Advance();
    if (Has(kVertical)) {
        // Multiplying before dividing keeps rounding from adding up: a height of 100 with three
        // tabs puts the tops at 0, 33 and 66. Each bottom equals the next top.
        const int32_t h = c.bottom - c.top + 1;
        for (int32_t n = 0; n < count; ++n)
            out.push_back(ZRect{c.left, c.top + h * n / count, c.right, c.top + (n + 1) * h / count});
        return;
    }
    if (Has(kEqualWidths)) {
        // With a client area from 0 to 299, E 20, G 15 and three tabs, free is 299 - 20 - 30 =
        // 249. The tabs then span 0..103, 98..201 and 196..299, so the last one ends exactly on
        // the right edge.
        const int32_t free = (c.right - c.left) - E - (count - 1) * G;
        for (int32_t n = 0; n < count; ++n)
            out.push_back(ZRect{c.left + free * n / count + n * G, c.top,
                                c.left + E + free * (n + 1) / count + n * G, c.bottom});
        return;
    }
    // The free width is dealt out from the first tab on.
    int32_t free = c.right - c.left;
    // What remains after this can be negative; the shares are then negative too and the tabs
    // shrink below their measured widths.
    for (int32_t i = 0; i < count; ++i)
        free -= G + GetTab(i)->width + ContainerWidth(i);
    int32_t start = c.left;
    for (int32_t i = 0; i < count; ++i) {
        // Dividing by the tabs still to come uses up the remainder: 10 spare pixels over three
        // tabs go out as 3, 3 and 4.
        const int32_t share = free / (count - i);
        free -= share;
        const int32_t own = share + GetTab(i)->width + ContainerWidth(i);
        out.push_back(ZRect{start, c.top, start + E + own, c.bottom});
        start += G + own;
    }
}

// Visits the tabs of a scrolled row from left to right, handing over each position and rectangle,
// until the visitor returns false. Rectangles left of the client area are visited too, so callers
// do their own visibility test.
template <class Visit> void ZTabSet::WalkScrolledRow(const Metrics& m, Visit&& visit) {
    const ZRect c = ClientRect;
    const int32_t count = GetTabCount();
    // Scrolling moves the starting point to the left: with an offset of 50, the first tab starts
    // 50 pixels before the client area.
    int32_t x = c.left - scrollOffset;
    for (int32_t i = 0; i < count; ++i) {
        const ZTabSetItem* tab = GetTab(i);
        const int32_t extra = tab->container ? tab->container->MinimumSize.x + m.gap : 0;
        if (!visit(i, ZRect{x, c.top, x + m.Decoration() + tab->width - 1 + extra, c.bottom})) return;
        // The step uses Advance, while the rectangle above uses Decoration. Where Advance is the
        // smaller, neighbours overlap by the difference.
        x += m.Advance() + tab->width + extra;
    }
}

// Tells whether left edges can never step back along the row. UpdateButtons and Paint end their
// walks early on the strength of this; with a negative advance or gap a later tab could still
// reach back into view.
bool ZTabSet::RowOnlyGrows(const Metrics& m) const {
    // Caption widths and containers' minimum widths are never negative.
    return !Has(kFitAllButtons) && !Has(kVertical) && m.Advance() >= 0 && m.gap >= 0;
}

void ZTabSet::ComputeTabRects(std::vector<ZRect>& out) {
    // Cleared before the early return, so an empty tab set or client area gives an empty list and
    // not the previous result.
    out.clear();
    const ZRect c = ClientRect;
    const int32_t count = GetTabCount();
    if (count == 0 || c.IsEmpty()) return;
    out.reserve((size_t)count);
    const Metrics m = GetMetrics();
    if (Has(kFitAllButtons)) return ComputeFitAllTabRects(c, m, out);
    WalkScrolledRow(m, [&](int32_t, const ZRect& r) {
        out.push_back(r);
        return true;
    });
}

// After the two tests the computed list has one rectangle per tab, so the index is in range. The
// list is the shared rects_, which TabAtPoint and UpdateButtons overwrite as well; the result is
// therefore returned by value.
ZRect ZTabSet::GetTabRect(int32_t n) {
    if (tabs.empty() || ClientRect.IsEmpty()) return ClientRect;
    if (n < 0 || n >= GetTabCount()) return ZRect();
    ComputeTabRects(rects_);
    return rects_[(size_t)n];
}

ZRect ZTabSet::GetTabCaptionRect(const ZRect& r) {
    const Metrics m = GetMetrics();
    // Takes off the style's left and right parts, leaving the room for the caption and, at its
    // right end, the tab's container.
    return ZRect{r.left + m.left, r.top, r.right - m.right, r.bottom};
}

// Gives -1 when no tab holds the point, which callers must test before using it as a position.
int32_t ZTabSet::TabAtPoint(int32_t x, int32_t y) {
    ComputeTabRects(rects_);
    return RectAt(rects_, x, y);
}

// Changes the scroll offset as little as needed to bring a tab into view, and repaints and
// refreshes the buttons just when the offset really moved.
void ZTabSet::ScrollToTab(int32_t n) {
    const int32_t count = GetTabCount();
    if (count <= 1) {
        scrollOffset = 0;
        return;
    }
    if (Has(kFitAllButtons)) return;
    const int32_t before = scrollOffset;
    const ZRect c = ClientRect;
    const ZRect last = GetTabRect(count - 1);
    // Closes empty room behind the last tab. With the area ending at 199, the last tab at 149 and
    // an offset of 30, the offset becomes -20; the later limit to 0 puts that right. GetTabRect(n)
    // comes afterwards because it must see the new offset.
    if (last.right < c.right) scrollOffset -= c.right - last.right;
    const ZRect r = GetTabRect(n);
    // A tab cut off on the left gets its left edge aligned. One cut off on the right gets its
    // right edge aligned, unless it is as wide as the area or wider; then its start is shown. A
    // tab at 250..349 in an area 0..299 moves the offset by 50.
    if (r.left < c.left)
        scrollOffset -= c.left - r.left;
    else if (r.top < c.top || r.right > c.right || r.bottom > c.bottom)
        scrollOffset += r.Width() < c.Width() ? r.right - c.right : r.left - c.left;
    scrollOffset = std::max(scrollOffset, 0);
    if (scrollOffset == before) return;
    Invalidate();
    UpdateButtons();
}

void ZTabSet::OnLeftClicked(ZControlEventArgs& args) {
    (void)args;
    // At offset 0 there is nothing further left.
    if (scrollOffset <= 0) return;
    const int32_t a = TabAtPoint(ClientRect.left, ClientRect.top);
    // Goes to the tab before the one at the left edge: 3 leads to 2. Positions 0 and 1, and -1 for
    // no tab, lead to the first.
    ScrollToTab(a < 2 ? 0 : a - 1);
}

void ZTabSet::OnRightClicked(ZControlEventArgs& args) {
    (void)args;
    const int32_t a = TabAtPoint(ClientRect.right, ClientRect.bottom);
    // Goes to the tab after the one at the right edge and stops at the last one.
    ScrollToTab(std::max(std::min(a + 1, GetTabCount() - 1), 0));
}

// Shows the scroll buttons just for a scrolling set that has tabs, and enables each one when there
// is a tab beyond that end. It also brings the enable switches and their containers up to date, so
// it must run after the tabs or the offset change.
void ZTabSet::UpdateButtons() {
    if (Has(kFitAllButtons) || tabs.empty()) {
        leftButton->SetVisible(false);
        rightButton->SetVisible(false);
    } else {
        const Metrics m = GetMetrics();
        const ZRect c = ClientRect;
        // The test points lie inside the area by the width of a tab's opposite end piece. A tab of
        // which just that sliver shows is not found there, and the button stays enabled to scroll
        // it in.
        const int32_t leftX = c.left + m.right, rightX = c.right - m.left;
        int32_t first = -1, last = -1;
        if (RowOnlyGrows(m) && !c.IsEmpty()) {
            // No tab after the first one starting past both points holds either.
            WalkScrolledRow(m, [&](int32_t p, const ZRect& r) {
                // Both points are compared because in a very narrow area the right one can lie
                // left of the left one.
                if (r.left > leftX && r.left > rightX) return false;
                if (first < 0 && RectHolds(r, leftX, c.top)) first = p;
                if (last < 0 && RectHolds(r, rightX, c.bottom)) last = p;
                return true;
            });
        } else {
            ComputeTabRects(rects_);
            first = RectAt(rects_, leftX, c.top);
            last = RectAt(rects_, rightX, c.bottom);
        }
        // A position of 0 means the first tab is already in view, and -1 means that no tab was
        // found; both disable the button.
        leftButton->SetEnabled(first > 0);
        leftButton->SetVisible(true);
        rightButton->SetEnabled(last >= 0 && last < GetTabCount() - 1);
        rightButton->SetVisible(true);
    }
    // Runs in all modes, since tabs that do not scroll can have containers too. Placing them is
    // skipped when no tab has one.
    if (UpdateEnableButtons()) PlaceContainers();
}

// What the captions of one measuring pass share: the drawer's default
// borders, and the font of the last font index asked for (mostly all tabs').
struct ZTabSet::CaptionMeasuring {
    explicit CaptionMeasuring(ZDrawer& d)
        : drawer(d), borderX(d.GetMetric(kMetricXBorderInZContent)),
          borderY(d.GetMetric(kMetricYBorderInZContent)) {}
    ZFont* Font(int32_t index) {
        // The asked flag is needed because index 0 is a real font index and also the starting
        // value; without it, the first request for font 0 would return null.
        if (!asked || index != fontIndex) font = drawer.GetFont(index), fontIndex = index, asked = true;
        return font;
    }

    ZDrawer& drawer;
    const int32_t borderX, borderY;
    bool asked = false;
    int32_t fontIndex = 0;
    ZFont* font = nullptr;
};

// Computes the size the tabs need and, on the way, stores each tab's width for the rectangle
// functions. Those read the stored widths without measuring again, so changed captions show in the
// layout after the next pass.
void ZTabSet::MeasureContent(int32_t& width, int32_t& height) {
    width = height = 0;
    const int32_t count = GetTabCount();
    if (count == 0) return;
    // Comes first because it may create enable buttons, whose containers count in the widths
    // below.
    UpdateButtons();
    const Metrics m = GetMetrics();
    // Before the first layout the area is empty, and captions are then measured with no height
    // available.
    const int32_t h = ClientRect.IsEmpty() ? 0 : ClientRect.Height();
    const bool vertical = Has(kVertical);
    std::unique_ptr<ZDrawer> drawer = CreateMeasuringDrawer(this);
    CaptionMeasuring measuring(*drawer);
    int32_t H = h, W1 = 0, Wsum = 0, Tsum = 0;
    for (int32_t p = 0; p < count; ++p) {
        ZTabSetItem* tab = GetTab(p);
        int32_t w = 0, t = 0;
        MeasureTabCaption(tab, measuring, h, w, t);
        // Stored before the container's part is added, because ComputeFitAllTabRects and
        // WalkScrolledRow add the container themselves. Storing the sum would count it twice.
        tab->width = vertical ? t : w;
        if (tab->container) {
            w += tab->container->MinimumSize.x + m.gap;
            t = std::max(t, tab->container->MinimumSize.y);
        }
        // H collects the greatest height, W1 the greatest width, and the two sums serve the modes
        // in which tabs keep their own sizes.
        H = std::max(H, t);
        W1 = std::max(W1, w);
        Wsum += w;
        Tsum += t;
    }
    const int32_t E = m.Decoration(), Os = m.overlap;
    const bool fitAll = Has(kFitAllButtons), equal = Has(kEqualWidths);
    if (vertical) {
        width = E + W1;
        // A column that need not fit asks for one tab's height. Otherwise it asks for equal tabs
        // or for the sum of the heights: heights 20, 30 and 20 give 90 when equal and 70 when not.
        height = !fitAll ? H : equal ? H * count : Tsum;
        return;
    }
    // Overlaps occur between neighbours, hence count - 1 of them. With E 20, W1 50, an overlap of
    // 5 and three equal tabs, the width is 70 * 3 - 10 = 200.
    if (!fitAll)
        width = W1 + E; // only the widest tab need fit; the rest scrolls
    else if (equal)
        width = (E + W1) * count - (count - 1) * Os;
    else
        width = Wsum + E * count - (count - 1) * Os;
    height = H;
}

namespace {

// A caption of plain text without a callback measures by its text, font,
// layout and borders alone.
bool MeasuresByItsText(const ZCaption& caption, const ZCaptionFields& fields) {
    // The border bits are masked out because the measuring cache compares borders separately. Any
    // other content flag, or a callback that can change the text unnoticed, rules the cache out.
    const uint16_t content = ZCaptions::Flags(caption) & ~(kCaptionBorderX | kCaptionBorderY);
    return content == kCaptionText && !fields.textCallback;
}

} // namespace

// Gives a caption's width and height, from the size kept on the tab if nothing it depends on has
// changed. The style pass marks kept sizes invalid, so new fonts and metrics lead to fresh
// measuring.
void ZTabSet::MeasureTabCaption(ZTabSetItem* tab, CaptionMeasuring& measuring, int32_t available, int32_t& w,
                                int32_t& t) {
    ZTabCaptionSize& kept = tab->captionSize;
    // The kept size holds just for the same available height, the same shared caption and the same
    // font. The drawer's default borders matter where the caption sets none of its own.
    if (kept.valid && kept.available == available && kept.caption->SharesWith(tab->caption) &&
        (kept.ownBorderX || kept.borderX == measuring.borderX) &&
        (kept.ownBorderY || kept.borderY == measuring.borderY) &&
        measuring.Font(kept.fontIndex) == kept.font) {
        w = kept.width, t = kept.height;
        return;
    }
    // A wrapping caption grows to the row's height to become narrower.
    ZCaptions::MeasureForRoom(tab->caption, measuring.drawer, available, w, t);
    const ZCaption& caption = tab->caption.Get();
    const ZCaptionFields& f = ZCaptions::Fields(caption);
    kept.valid = MeasuresByItsText(caption, f);
    if (!kept.valid) {
        // Lets go of the shared caption, since a size that may not be reused needs no caption to
        // compare with.
        kept.caption.reset();
        return;
    }
    // Keeping a share of the caption is what lets the next pass notice a replaced one, through
    // SharesWith, without comparing texts.
    kept.caption = tab->caption;
    kept.fontIndex = f.fontIndex;
    kept.font = measuring.Font(f.fontIndex);
    kept.ownBorderX = (f.flags & kCaptionBorderX) != 0;
    kept.ownBorderY = (f.flags & kCaptionBorderY) != 0;
    kept.borderX = kept.ownBorderX ? f.borderX : measuring.borderX;
    kept.borderY = kept.ownBorderY ? f.borderY : measuring.borderY;
    kept.available = available;
    kept.width = w, kept.height = t;
}

uint8_t ZTabSet::GetResizable(uint8_t* bits) {
    *bits = Has(kFitAllButtons) ? 0 : 3;
    return *bits;
}

// --- Selection ---

bool ZTabSet::ApplySelectedBinding(const ZValueRef<int32_t>& value) {
    // Returns whether anything changed, which decides if BindSelected goes on. A reference to an
    // outside variable is bound unless it is already the target; a valid number is written through
    // the present binding; an invalid one cuts the binding and returns to the tab set's own value.
    if (!value.HoldsOwn()) {
        if (selected.target == value.target) return false;
        selected.BindTo(value);
        return true;
    }
    if (value.valid) {
        if (selected.Get() == value.value) return false;
        selected.Set(value.value);
        return true;
    }
    if (selected.HoldsOwn()) return false;
    selected.target = &selected.value;
    return true;
}

// The way in for each change of selection. An unchanged value ends it early, so clicking the
// selected tab causes no page switch and no change event.
void ZTabSet::BindSelected(const ZValueRef<int32_t>& value, bool notify) {
    if (tabs.empty()) return;
    // An own value marked invalid carries no position, so the tab set's own stored number stands
    // in for it.
    const int32_t wanted = value.HoldsOwn() ? (value.valid ? value.value : selected.value) : *value.target;
    const int32_t p = Limit(wanted);
    ZControl* window = Window;
    // The selection stays as it was and no change is reported, because a detached page cannot be
    // shown inside the tab set.
    if (ZTabSetItem* tab = GetTab(p); tab && tab->popOut.IsDetached()) {
        // The page is in a window of its own: that window comes forward instead.
        tab->popOut.Show();
        if (Has(kRelayoutOnSelect) && window) window->UpdateMinimumSize();
        return;
    }
    ZValueRef<int32_t> limited = value;
    // A number is limited before it is stored. A bound variable is limited after binding, by the
    // Set further down, which writes the corrected position back.
    if (value.HoldsOwn() && value.valid) limited = ZValueRef<int32_t>(p);
    if (!ApplySelectedBinding(limited)) return;
    selected.Set(Limit(selected.Get()));
    {
        // The pages change visibility without a relayout each; one follows.
        const bool laidOut = window && window->flags.windowLaidOut;
        // Put back to its earlier state and not simply to true, so a window that had no layout yet
        // does not count as laid out.
        if (window) window->flags.windowLaidOut = false;
        Actualise();
        if (window) window->flags.windowLaidOut = laidOut;
    }
    if (window) {
        // A window held at its minimum size must follow the new page's size. Others are updated
        // just when the tab set asks for it.
        if (window->flags.widthEqualsMinimum || window->flags.heightEqualsMinimum)
            window->RefreshMinimumSize(false);
        else if (Has(kRelayoutOnSelect))
            window->UpdateMinimumSize();
        window->Repaint();
    }
    if (notify) PostOnChange();
}

void ZTabSet::Actualise() {
    // Showing and hiding pages can lead back here; the nested call returns at once and leaves the
    // work to the outer one.
    if (actualiseDepth > 0) return;
    ++actualiseDepth;
    CatchAll("ZTabSet::Actualise", [&] { ActualisePages(); });
    --actualiseDepth;
    Invalidate();
}

void ZTabSet::ActualisePages() {
    // The old pages are hidden before the new one is shown, so two docked pages are not visible
    // together. Detached pages are skipped in both steps, as they live in their own windows.
    const int32_t s = Limit(selected.Get());
    for (int32_t p = 0; p < GetTabCount(); ++p) {
        ZTabSetItem* tab = GetTab(p);
        if (p != s && tab->page && !tab->popOut.IsDetached()) tab->page->SetVisible(false);
    }
    if (ZTabSetItem* tab = GetTab(s); tab && tab->page && !tab->popOut.IsDetached())
        tab->page->SetVisible(true);
    ScrollToTab(s);
    // Needed even after ScrollToTab, which refreshes the buttons just when the offset moved.
    UpdateButtons();
}

// --- Style and painting ---

void ZTabSet::UpdateStyle() {
    // Fonts and metrics may be new.
    for (const auto& tab : tabs)
        tab->captionSize.valid = false;
    for (const auto& tab : tabs)
        if (tab->enableButton) {
            // Made visible before the container is measured, so that the container's minimum size
            // counts the button. A tab with an enable button has a container, because AddTabButton
            // creates it first.
            tab->enableButton->flags.visible = true;
            tab->container->UpdateMinimumSize();
        }
    ZControl::UpdateStyle();
    // Follows the base class, so that scrolling and button placement work with the new style's
    // metrics.
    Actualise();
    UpdateButtons();
    // Hidden pages are styled as well, so they are ready when their tab is selected.
    for (const auto& tab : tabs)
        if (tab->page) tab->page->ApplyStyle();
}

// The kept captions are filled again by the next PaintTabCaption, so dropping them costs time but
// loses nothing.
void ZTabSet::ReleasePaintCache() {
    ZControl::ReleasePaintCache();
    for (const auto& tab : tabs)
        tab->keptCaption.Clear();
}

void ZTabSet::Paint(ZDrawer* drawer) {
    const int32_t count = GetTabCount();
    if (count == 0) return;
    const int32_t s = Limit(selected.Get());
    // The hot state of the whole control is taken out here; PaintTab gives it back to the one tab
    // under the mouse.
    const uint8_t state = (uint8_t)(GetStateFlags() & ~kControlHot);
    if (ControlType != kTypeTabSet) {
        // An author gave the tab set another type: a faint wash of the shape colour.
        ZColor wash = GetStyleColor(1);
        // Scales the alpha down to at most 30: 255 gives 256 * 30 / 256 = 30, and 0 gives 0.
        wash.SetA((uint8_t)((wash.A() + 1) * 30 / 256));
        drawer->FillRectangle(drawer->GetClipRect(), wash, kBlendAlphaBlend);
    }
    // Tabs fill the control's full size across the row, beyond the client area, but along the row
    // they stay inside it, clear of the scroll buttons.
    const ZRect band = Has(kVertical) ? ZRect{0, ClientRect.top, Size.x - 1, ClientRect.bottom}
                                      : ZRect{ClientRect.left, 0, ClientRect.right, Size.y - 1};
    // Of a long row only the tabs in the band and the clip are drawn.
    const ZRect visible = IntersectRects(band, drawer->GetClipRect());
    if (visible.IsEmpty() || ClientRect.IsEmpty()) return;
    if (const Metrics m = GetMetrics(); RowOnlyGrows(m)) {
        // The walk ends at the first tab past the band; the selected tab,
        // if it lies further on, does not show either.
        ZRect selectedRect;
        bool selectedShows = false;
        WalkScrolledRow(m, [&](int32_t p, const ZRect& r) {
            // Tabs left of the visible part are skipped while the walk goes on; the first one
            // beyond its right end stops it.
            if (r.left > visible.right) return false;
            if (p == s)
                selectedRect = r, selectedShows = true;
            else if (r.right >= visible.left)
                PaintTab(drawer, p, s, r, visible, state);
            return true;
        });
        // The selected tab last, over the ones it overlaps.
        if (selectedShows) PaintTab(drawer, s, s, selectedRect, visible, state);
        return;
    }
    // A list of its own and not the shared rects_, which a call to GetTabRect or TabAtPoint during
    // painting would overwrite.
    std::vector<ZRect> rects;
    ComputeTabRects(rects);
    if (rects.empty()) return;
    // A tab spans the band across the row, so only its extent along the row
    // decides whether it shows.
    const bool vertical = Has(kVertical);
    auto shows = [&](const ZRect& r) {
        return vertical ? r.top <= visible.bottom && r.bottom >= visible.top
                        : r.left <= visible.right && r.right >= visible.left;
    };
    for (int32_t p = 0; p < count; ++p)
        if (p != s && shows(rects[(size_t)p])) PaintTab(drawer, p, s, rects[(size_t)p], visible, state);
    // The selected tab last, over the ones it overlaps.
    PaintTab(drawer, s, s, rects[(size_t)s], visible, state);
}

void ZTabSet::PaintTab(ZDrawer* drawer, int32_t p, int32_t s, ZRect r, const ZRect& visible, uint8_t state) {
    // The rectangle comes by value, so stretching it across the row does not touch the caller's
    // copy.
    if (Has(kVertical))
        r.left = 0, r.right = Size.x - 1;
    else
        r.top = 0, r.bottom = Size.y - 1;
    const ZRect area = IntersectRects(r, visible);
    if (area.IsEmpty()) return;
    // Keeps the tab's drawing inside its visible part, so a tab that is half scrolled out does not
    // paint over the scroll buttons.
    ZDrawerClip clip(drawer, area, true);
    if (clip.IsNothingVisible()) return;
    const ZTabSetItem* tab = GetTab(p);
    const uint8_t tabState = (uint8_t)(state | (p == hotTab ? kControlHot : 0));
    bool highlighted = false;
    if (ControlType == kTypeTabSet) {
        // The style receives the control itself, so the tab's own colour is lent to ColorizeTint
        // for this one call and then taken back. An alpha of 0 means the tab has no colour of its
        // own.
        const ZColor saved = ColorizeTint;
        const ZColor tint = p == s ? tab->selectedColor : tab->color;
        if (tint.A() != 0) ColorizeTint = tint;
        const uint8_t before = drawer->GetControlState();
        drawer->SetControlState(tabState);
        if (ZStyle* style = GetScaledStyle()) style->PaintTab(this, drawer, r, p == s);
        drawer->SetControlState(before);
        ColorizeTint = saved;
    } else if (p == s) {
        drawer->FillRectangle(r, tab->selectedColor.A() != 0 ? tab->selectedColor : GetStyleColor(1),
                              kBlendAlphaBlend);
        // Set while the caption is painted and cleared right after it, so that it does not carry
        // over to the next tab.
        highlighted = flags.highlightBackground = true;
    }
    PaintTabCaption(drawer, p, GetTabCaptionRect(r), tabState);
    if (highlighted) flags.highlightBackground = false;
}

void ZTabSet::PaintTabCaption(ZDrawer* drawer, int32_t position, const ZRect& rect, uint8_t state) {
    ZTabSetItem* tab = GetTab(position);
    if (!tab) return;
    // A tab without an enable switch has a null pointer here and keeps its normal caption; the
    // dimmed one needs a switch that is off.
    const ZCaptionPtr& shown = tab->enabled && !*tab->enabled ? tab->dimmedCaption : tab->caption;
    const uint8_t before = drawer->GetControlState();
    drawer->SetControlState(state);
    // The tab keeps what this call prepares and offers it again at the next paint;
    // ReleasePaintCache clears it.
    ZCaptions::Paint(shown, *drawer, rect, -1, 255, &tab->keptCaption);
    drawer->SetControlState(before);
    // The tab's image decides whether its buttons draw inverted.
    if (tab->container) tab->container->flags.paintedState = flags.paintedState;
    for (ZButton* button : tab->buttons)
        button->flags.paintedState = flags.paintedState;
}

// --- Input ---

int32_t ZTabSet::OnEvent(ZInputEvent& event) {
    // Event points are relative to Origin's frame; the tab rectangles need them relative to the
    // control.
    const ZPoint at{event.point.x - Origin.x, event.point.y - Origin.y};
    switch (event.code) {
    case EventRightDown:
        return 1; // the menu comes on release
    // Both end a drag and still go on to the base class. Losing the focus counts too, because the
    // release may then never arrive here.
    case EventLeftUp:
    case EventFocusLost:
        dragTab = -1;
        break;
    case EventRightUp: {
        // A scrolling set offers a menu of all tabs, as some may be out of view. A fitting set
        // tries to pop out the tab under the mouse.
        if (!Has(kFitAllButtons)) {
            ShowContextMenu();
            return 1;
        }
        const int32_t c = TabAtPoint(at.x, at.y);
        if (c >= 0 && PopOutTab(c)) return 1;
        break; // the control base's help menu
    }
    case EventLeftDoubleClick: {
        const int32_t c = RectHolds(ClientRect, at.x, at.y) ? TabAtPoint(at.x, at.y) : -1;
        // A double click flips the tab's switch if it has one. Otherwise it counts as another
        // press, so quick clicking still selects.
        if (ZTabSetItem* tab = GetTab(c); tab && tab->enabled) {
            *tab->enabled = !*tab->enabled;
            if (tab->enableButton) tab->enableButton->RepaintIfShown();
            NotifyEnableChanged(c);
            return 1;
        }
        return HandleLeftPress(event, at);
    }
    case EventLeftDown:
        return HandleLeftPress(event, at);
    case EventMouseMove:
        return HandleMove(at);
    case EventMouseLeave:
        if (hotTab != -1) {
            // Without this the last tab under the mouse would stay highlighted after the mouse has
            // left.
            hotTab = -1;
            Invalidate();
        }
        break;
    case EventKeyDown: {
        const int32_t s = selected.Get();
        if (event.key == kKeyRight) {
            // The selection stops at either end and does not wrap round; the key is used up there
            // as well.
            if (s < GetTabCount() - 1) BindSelected(ZValueRef<int32_t>(s + 1), true);
            return 1;
        }
        if (event.key == kKeyLeft) {
            if (s > 0) BindSelected(ZValueRef<int32_t>(s - 1), true);
            return 1;
        }
        break;
    }
    case EventKeyUp:
        if (event.key == kKeyLeft || event.key == kKeyRight) return 1;
        break;
    default:
        break;
    }
    return ZControl::OnEvent(event);
}

// Handles a press on a tab: with Ctrl it moves the page out or back, otherwise it selects the tab
// and makes it the start of a possible drag.
int32_t ZTabSet::HandleLeftPress(ZInputEvent& event, ZPoint at) {
    const int32_t c = RectHolds(ClientRect, at.x, at.y) ? TabAtPoint(at.x, at.y) : -1;
    if (c >= 0) {
        ZTabSetItem* tab = GetTab(c);
        if ((event.buttons & kModifierCtrl) && tab->page && Has(kPopOutTabs)) {
            if (tab->popOut.IsDetached())
                DockTab(c);
            else
                PopOutTab(c);
            return 1;
        }
        BindSelected(ZValueRef<int32_t>(c), true);
        // Set after the selection and before HandleMove, which then finds the mouse on the dragged
        // tab itself and moves nothing.
        dragTab = c;
    }
    HandleMove(at);
    return 1;
}

int32_t ZTabSet::HandleMove(ZPoint at) {
    const int32_t c = TabAtPoint(at.x, at.y);
    if (c != hotTab) {
        hotTab = c;
        Invalidate();
    }
    // Tabs can be dragged just in a set that has an order list. Each time the mouse reaches
    // another tab the dragged one takes its place.
    if (c >= 0 && dragTab >= 0 && c != dragTab && order) MoveDraggedTab(c);
    return 1;
}

void ZTabSet::MoveDraggedTab(int32_t to) {
    std::vector<int32_t>& o = *order;
    if (dragTab >= (int32_t)o.size() || to >= (int32_t)o.size()) return;
    const int32_t moved = o[(size_t)dragTab];
    // Erasing first makes the target the final position in both directions: moving 0 to 2 in 0, 1,
    // 2, 3 gives 1, 2, 3 and then 1, 2, 0, 3.
    o.erase(o.begin() + dragTab);
    o.insert(o.begin() + to, moved);
    Invalidate();
    ZTabMovedEventArgs args;
    args.sender = this;
    args.from = dragTab;
    args.to = to;
    // Handlers run at once, with the order already changed but the selection and dragTab still at
    // the old position.
    tabMoved.ExecuteImmediately(args);
    dragTab = to;
    // The selection is a position, so it has to follow the moved tab; otherwise it would name the
    // neighbour that slid into its place.
    BindSelected(ZValueRef<int32_t>(to), true);
}

int32_t ZTabSet::DispatchEvent(ZControl* child, ZInputEvent& event) {
    // The selected page's shortcuts work while the tab set has the focus.
    const ZTabSetItem* tab = GetTab(Limit(selected.Get()));
    ZControl* page = tab ? tab->page : nullptr;
    if (page && (event.code == EventKeyDown || event.code == EventKeyUp)) {
        ZShortcutArgs record;
        record.key = event.key;
        record.modifiers = event.buttons;
        record.point = event.point;
        // Early shortcuts are tried before late ones. A key press posts the matching shortcut; a
        // release just asks whether one exists, so it is used up too without running the shortcut
        // twice.
        for (uint8_t phase : {ZShortcutEvent::kPhaseEarly, ZShortcutEvent::kPhaseLate}) {
            record.phase = phase;
            const bool used = event.code == EventKeyDown
                                  ? page->OnShortcut().PostMatching(&ZPendingEventQueue::Global(), record)
                                  : page->OnShortcut().HasMatching(record);
            if (used) return 1;
        }
    }
    return ZControl::DispatchEvent(child, event);
}

int32_t ZTabSet::GetCursorAt(ZPoint point, ZCursorBitmap** custom) {
    const int32_t c = TabAtPoint(point.x, point.y);
    // The selected tab shows the move cursor when tabs can be reordered; the others show the link
    // cursor because a click selects them.
    if (c >= 0 && c == Limit(selected.Get()))
        return order ? kTabCursorMove : ZControl::GetCursorAt(point, custom);
    if (c >= 0) return kCursorLink;
    return ZControl::GetCursorAt(point, custom);
}

void ZTabSet::ShowContextMenu() {
    if (contextMenu) contextMenu->CloseIfOpen();
    contextMenu.reset();
    auto menu = std::make_unique<ZPopupMenu>(this, ZString("ZTabSetContextMenu"));
    // Each entry's result is the tab's position, which OnContextMenuClosed later selects.
    for (int32_t p = 0; p < GetTabCount(); ++p)
        menu->AddItem(std::make_unique<ZPopupMenuItem>(GetTab(p)->caption, p));
    menu->OnClosedEvent().Connect(this, &ZTabSet::OnContextMenuClosed);
    ZPopupMenu* shown = menu.get();
    // The menu is stored before it is shown, because the closing handler finds it through this
    // member. ShowModeless does not wait for the choice.
    contextMenu = std::move(menu);
    shown->ShowModeless();
}

ZPopupMenu* ZTabSet::GetContextMenu() const {
    // The cast holds because ShowContextMenu stores nothing but a ZPopupMenu here.
    return static_cast<ZPopupMenu*>(contextMenu.get());
}

void ZTabSet::OnContextMenuClosed(ZNotifyEventArgs& args) {
    ZPopupMenu* menu = GetContextMenu();
    // A closing posted by a menu that was replaced meanwhile says nothing.
    const ZControl* sender = menu;
    if (!menu || args.sender != sender || menu->resultValue < 0) return;
    // Selects without notifying and posts the change itself, so a choice from the menu is reported
    // even if that tab was already selected.
    BindSelected(ZValueRef<int32_t>((int32_t)menu->resultValue), false);
    PostOnChange();
}

// --- Properties, state and help ---

void ZTabSet::ReadProperties(ZXMLItem& element) {
    ZControl::ReadProperties(element);
    // Without the attribute the mode given to the constructor stays. GetAttribute takes no name
    // and so must directly follow the test.
    if (element.HasAttribute(ZHashedName::FromNarrow("fitallbuttons"))) {
        const bool fitAll = element.GetAttribute().ToBool();
        tabFlags = (uint8_t)(fitAll ? tabFlags | kFitAllButtons : tabFlags & ~kFitAllButtons);
        leftButton->flags.visible = rightButton->flags.visible = !fitAll;
    }
    ZXMLItem* items = element.FindSubItem(ZString("items"));
    if (!items) items = element.AddSubItem(ZString("items"));
    for (ZXMLItem* item = items->GetFirstSubItem(); item; item = item->GetNext()) {
        if (!item->GetName().Equals(ZString("item"))) continue;
        ZCaptionPtr shown;
        ZCaptions::ReadProperties(shown.Edit(), *item);
        // Tabs from markup start without a page; the functions that show or pop out pages test for
        // that.
        AddTab(shown, nullptr);
    }
}

bool ZTabSet::SaveState(ZXMLItem& element) {
    ZControl::SaveState(element);
    // Writes the limited position, so the saved number fits the tabs present now.
    element.SetAttribute(SelectedKey(), ZVariant::FromInt32(Limit(selected.Get())));
    return true;
}

void ZTabSet::LoadState(ZXMLItem& element) {
    ZControl::LoadState(element);
    int32_t value = Limit(selected.Get());
    // The saved number may come from a set with more tabs, hence the limit below. Without the
    // attribute the present selection stays, and loading reports no change.
    if (element.HasAttribute(SelectedKey())) value = element.GetAttribute().ToInt();
    BindSelected(ZValueRef<int32_t>(Limit(value)), false);
}

void ZTabSet::WriteHelp(ZXMLItem& element) {
    ZControl::WriteHelp(element);
    element.SetAttribute(ZHashedName::FromNarrow("controlname"), ZVariant(ZString("Tab-set")));
    element.SetAttribute(
        ZHashedName::FromNarrow("control"),
        ZVariant(ZString("Tab-set is typically used wherever there is too much to edit, but not "
                         "enough space to display it all. It can be also used to switch between "
                         "possible alternatives.")));
    static const char* const kItems[] = {
        "<control>Left mouse button</control> selects a tab.",
        "<control>Ctrl + Left mouse button or Right mouse button</control> displays the whole tab in a "
        "pop-up "
        "window (this is not used for all sets of tabs). This comes handy when you want to have multiple "
        "tabs "
        "visible at the same time.",
        "<control>Left and Right arrows</control> select the neighbouring tab.",
        "Click on one of the buttons on the border to scroll the control and show tabs that are currently "
        "invisible.",
    };
    for (const char* text : kItems)
        element.AddSubItem(ZString("controlitem"))->SetValue(ZVariant(ZString::FromNarrow(text)));
}

// --- Tab buttons and enable switches ---

void ZTabSet::EnsureTabContainer(ZTabSetItem* tab) {
    // Made when a tab gets its first button, so tabs without buttons take up no extra room.
    if (tab->container) return;
    auto* container = new ZGenericControl(this, ZString("TabContainer")); // the tab set owns it
    container->flags.tabStop = false;
    container->ControlType = kTypeEmpty;
    container->flags.useParentHelp = true;
    container->flags.showSubControlHelp = true;
    // Placed by the tab set inside its tab, not by the tab set's layouts.
    container->flags.overlay = true;
    tab->container = container;
    tab->containerLayout = ZLayout::Make<ZLinearLayout>(container, ZLinearLayout::kHorizontal);
}

void ZTabSet::AddTabControl(ZTabSetItem* tab, ZButton* button, bool separator) {
    EnsureTabContainer(tab);
    // The gap goes between buttons, so the first one in a container gets none.
    if (separator && tab->containerLayout->Count() > 0) {
        auto* gap = new ZGenericControl(tab->container, ZString("6"));
        gap->ControlType = kTypeEmpty;
        gap->MinClientSize = ZPoint{8, 8};
        gap->LayoutRatio = ZPoint{0, 0};
        tab->containerLayout->InsertControl(gap);
    }
    button->ControlType = kTypeBareButton;
    button->pressedAlpha = 0;
    button->LayoutRatio.x = 0;
    tab->containerLayout->InsertControl(button);
    // PaintTabCaption walks this list to pass the painted state on to the buttons.
    tab->buttons.push_back(button);
    // The tab's width counts the container's, which grew.
    tab->container->UpdateMinimumSize();
}

ZButton* ZTabSet::AddTabButton(ZTabSetItem* tab, const ZString& name, const ZCaptionPtr& shown,
                               bool separator) {
    // Must come before the button is made, because the button needs the container as its parent.
    EnsureTabContainer(tab);
    auto* button = new ZButton(tab->container, name, shown); // the container owns it
    AddTabControl(tab, button, separator);
    return button;
}

// Brings the enable buttons in line with the tabs' switches and returns whether any tab has a
// container, for enable buttons or others. The caller uses that to decide whether containers need
// placing.
bool ZTabSet::UpdateEnableButtons() {
    bool containers = false;
    for (int32_t p = 0; p < GetTabCount(); ++p) {
        ZTabSetItem* tab = GetTab(p);
        // A tab that has lost its switch keeps the button but hides it, so it can be shown again
        // later.
        if (!tab->enabled) {
            if (tab->enableButton && tab->enableButton->flags.visible)
                tab->enableButton->flags.visible = false;
        } else if (Has(kEnableButtons)) {
            if (!tab->enableButton) {
                // Off is the icon at alpha 60, on is the same icon at 255.
                const ZCaptionPtr off =
                    WithAlphas(CreateCaptionPtr(ZString(), kIconEnable, 0), kEnableOffAlpha);
                ZButton* button = AddTabButton(tab, ZString("Enable"), off, true);
                button->switchable = true;
                button->SetSwitchedCaption(WithAlphas(off, 255));
                button->attachments.SetValue(kPositionTag, p);
                button->OnClick.Connect(this, &ZTabSet::OnEnableClicked);
                tab->enableButton = button;
            }
            tab->enableButton->flags.visible = true;
            // Bound again at each pass, since the pointer to the switch may have been replaced
            // meanwhile.
            tab->enableButton->BindSwitchState(ZBoolBinding(tab->enabled));
        }
        containers = containers || tab->container;
    }
    return containers;
}

void ZTabSet::PlaceContainers() {
    for (int32_t p = 0; p < GetTabCount(); ++p) {
        ZControl* container = GetTab(p)->container;
        if (!container) continue;
        const ZRect r = GetTabRect(p);
        const ZRect caption = GetTabCaptionRect(r);
        const int32_t cw = container->MinimumSize.x;
        // Puts the container at the right end of the caption area. With that edge at 180 and a
        // minimum width of 40 it starts at 140, and the extra pixel in the width makes it cover
        // 140 to 180 inclusive.
        container->Position = ZPoint{caption.right - cw, r.top};
        container->Size = ZPoint{cw + 1, r.bottom - r.top + 1};
        // Before the window's first layout, or without a style, just position and size are set.
        if (Window && Window->flags.windowLaidOut && flags.styled) container->ApplyStyle();
    }
}

void ZTabSet::OnEnableClicked(ZControlEventArgs& args) {
    // The button has already flipped the switch through its binding.
    auto* button = static_cast<ZControl*>(args.sender);
    NotifyEnableChanged((int32_t)button->attachments.GetValue(kPositionTag, -1));
}

// Tells the listeners of the whole set and those of the single tab, each just if there are any. A
// position without a tab reaches the first group alone.
void ZTabSet::NotifyEnableChanged(int32_t position) {
    ZNotifyEventArgs args;
    args.sender = this;
    args.argument = position;
    if (enableChanged.HasHandlers()) enableChanged.Post(&ZPendingEventQueue::Global(), args);
    if (ZTabSetItem* tab = GetTab(position); tab && tab->enableChanged.HasHandlers())
        tab->enableChanged.Post(&ZPendingEventQueue::Global(), args);
    if (Window) Window->Invalidate();
}

// --- Pages in windows of their own ---

bool ZTabSet::PopOutTab(int32_t position) {
    // False tells the event handler that nothing was done, so a right click goes on to the base
    // class. A page that is already out just has its window brought forward, and that counts as
    // done.
    ZTabSetItem* tab = GetTab(position);
    if (!Has(kPopOutTabs) || !tab || !tab->page) return false;
    if (tab->popOut.IsDetached()) {
        tab->popOut.Show();
        return true;
    }
    // The position and the closing handler are in place before the page leaves, so that
    // OnPageClosed can find the tab again.
    tab->page->attachments.SetValue(kPositionTag, position);
    tab->page->OnClosedEvent().Connect(this, &ZTabSet::OnPageClosed);
    tab->popOut.Detach(tab->page, this, ZCaptions::GetText(tab->caption));
    return true;
}

void ZTabSet::DockTab(int32_t position) {
    if (!Has(kPopOutTabs)) return;
    // A tab that is not detached is left alone, so DockAllTabs can call this for all positions.
    if (ZTabSetItem* tab = GetTab(position); tab && tab->popOut.IsDetached()) tab->popOut.Attach();
}

void ZTabSet::DockAllTabs() {
    if (!Has(kPopOutTabs)) return;
    for (int32_t p = 0; p < GetTabCount(); ++p)
        DockTab(p);
}

void ZTabSet::OnPageClosed(ZNotifyEventArgs& args) {
    auto* page = static_cast<ZControl*>(args.sender);
    // The position noted when the page went out is a first guess; if another page is there now,
    // the tabs are searched for this one.
    int32_t p = (int32_t)page->attachments.GetValue(kPositionTag, -1);
    // A drag may have moved the tab since the page went out.
    if (const ZTabSetItem* tab = GetTab(p); !tab || tab->page != page)
        for (p = 0; p < GetTabCount() && GetTab(p)->page != page; ++p) {
        }
    DockTab(p);
}

void ZTabSet::CloseIfOpen() {
    // The pages come back first, so that none is left in a window of its own once the tab set has
    // closed.
    DockAllTabs();
    ZControl::CloseIfOpen();
}
