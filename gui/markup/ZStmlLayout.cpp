// Layout and painting of the block elements of a markup document:
// backgrounds, containers, cells, rows and the sized elements.

#include <algorithm>
#include <climits>
#include <cmath>

#include "base/ZClamp.h"
#include "graphics/ZAlphaMask.h"
#include "graphics/ZBitmap.h"
#include "graphics/ZDrawer.h"
#include "graphics/ZFont.h"
#include "gui/markup/ZStmlDocument.h"
#include "values/ZColorPair.h"

namespace {

// Measures, lays out and paints the block elements of a markup document through a drawer.
// Containers stack children downwards, cells add padding and a border, rows set cells side by
// side, and sized elements paint into an aligned box. Layout passes the available space down the
// tree and stores heights that Paint later reads to place children, so Layout has to run first.
// PaintBackground returns the inverted state that the content on top must use. Rectangles include
// their right and bottom pixels, hence the minus ones where a size becomes an edge.
constexpr ZBlendMode kMode = kBlendAlphaBlend;

// Moves the four edges inwards in 64 bits, so extreme coordinates saturate instead of wrapping.
// {0, 0, 9, 9} by 1 gives {1, 1, 8, 8}. A large amount can turn the result inside out, so callers
// that go on drawing have to check for an empty rectangle.
ZRect Shrunk(const ZRect& r, int32_t by) {
    return {ClampToInt32((int64_t)r.left + by), ClampToInt32((int64_t)r.top + by),
            ClampToInt32((int64_t)r.right - by), ClampToInt32((int64_t)r.bottom - by)};
}

// The cast keeps only the low byte, so alpha has to be in 0 to 255 already.
ZColor WithAlpha(ZColor c, int32_t alpha) {
    c.SetA((uint8_t)alpha);
    return c;
}

// Colour 0 of the drawer, its RGB inverted when the state is.
ZColor TextColor(ZStmlContext& c, bool inverted) {
    const ZColor color = c.drawer.GetColor(kColorText);
    return inverted ? InvertStmlRGB(color) : color;
}

// The size of an image as it is drawn: a high-resolution image is scaled
// with the GUI and divided by its density.
ZSize DrawnSize(ZStmlContext& c, const ZImage& image) {
    // Without a density above 1 the pixel size is used as it is, with no GUI scaling.
    if (image.resolution <= 1) return image.GetSize();
    return {c.drawer.ScaleX(image.GetWidth()) / image.resolution,
            c.drawer.ScaleY(image.GetHeight()) / image.resolution};
}

} // namespace

// Flips the low 24 bits and keeps the alpha byte: 0xFF102030 becomes 0xFFEFDFCF. Applying it twice
// gives the first colour back.
ZColor InvertStmlRGB(ZColor color) {
    return ZColor((color.value & 0xFF000000u) | (~color.value & 0x00FFFFFFu));
}

// Moves the strongest channel by 16 and scales the others in proportion, so the hue stays about
// the same. Dark colours get lighter and bright ones darker: for (64, 32, 0) the strongest goes
// from 64 to 80, giving (80, 40, 0).
ZColor ShiftStmlBrightness(ZColor color) {
    const int32_t r = color.R(), g = color.G(), b = color.B();
    const int32_t m = std::max({r, g, b});
    // Black has no proportions to keep and would divide by zero below, so it becomes a dark grey.
    if (m == 0) return ZColor::FromARGB(color.A(), 16, 16, 16);
    const int32_t to = m < 128 ? m + 16 : m - 16;
    return ZColor::FromARGB(color.A(), (uint8_t)(r * to / m), (uint8_t)(g * to / m), (uint8_t)(b * to / m));
}

// --- Context ---

ZStmlContext::ZStmlContext(const ZStmlDocument* document, ZDrawer& drawer, int32_t fontIndex, ZColor color)
    : document(document), drawer(drawer), fontIndex(fontIndex == -1 ? 0 : fontIndex),
      color(color.A() == 0 ? drawer.GetColor(kColorText) : color) {}

// An index of -1 means the context's own font, which the constructor has already turned into 0 if
// it was -1 itself.
ZFont* ZStmlContext::Font(int32_t index) const {
    return drawer.GetFont(index == -1 ? fontIndex : index);
}

// A font that is absent or has no face counts as zero height.
int32_t ZStmlContext::LineHeight(int32_t index) const {
    const ZFont* font = Font(index);
    return font && font->GetFace() ? font->GetFace()->GetLineHeight() : 0;
}

// Handles metrics and plain lengths only. A percentage would be scaled as if it were a length, so
// callers must sort percentages out first.
int32_t ZStmlContext::FixedLength(const ZStmlSize& size, bool vertical) const {
    if (size.kind == ZStmlSize::kMetric) return drawer.GetMetric(size.metric);
    return vertical ? drawer.ScaleY(size.value) : drawer.ScaleX(size.value);
}

// --- Backgrounds ---

bool ZStmlElement::PaintBackground(ZStmlContext& c, ZRect rect, bool inverted, int32_t border,
                                   uint8_t borderAlpha) const {
    bool state = inverted;
    ZColor fill;
    bool filled = false;
    // An inverted block is filled with the text colour and flips the state for its content. The
    // alpha formula gives back the text's own alpha, 255 for 255 and 128 for 128. This branch
    // draws no border.
    if (invert) {
        const ZColor t = TextColor(c, inverted);
        fill = WithAlpha(t, (t.A() * 255 + 255) >> 8);
        state = !inverted;
        filled = true;
    } else {
        if (border > 0) {
            const ZColor t = TextColor(c, inverted);
            // Adding 1 before the shift lets full opacity survive: 255 with a border alpha of 255
            // stays 255, and with 128 it becomes 128.
            const ZColor outline = WithAlpha(t, ((t.A() + 1) * borderAlpha) >> 8);
            // Draws the border as nested one-pixel frames. Because rect shrinks each time, the
            // fill below covers only the inside and does not blend over a translucent outline. The
            // loop ends early when a thick border uses up the rectangle.
            for (int32_t i = 0; i < border && !rect.IsEmpty(); ++i) {
                c.drawer.Rectangle(rect, outline, kMode);
                rect = Shrunk(rect, 1);
            }
        }
        // A fill alpha takes precedence over a fill colour. It tints with the text colour and
        // leaves the state unchanged.
        if (fillAlpha) {
            const ZColor t = TextColor(c, inverted);
            fill = WithAlpha(t, (fillAlpha * (t.A() + 1)) >> 8);
            filled = true;
        } else if (fillColor.A() != 0) {
            fill = fillColor;
            // An inverted state is absorbed by the fill colour here, so the content on top is then
            // painted as not inverted.
            if (inverted) GetContrastingColor(fill);
            state = false;
            filled = true;
        }
    }
    if (filled && !rect.IsEmpty())
        c.drawer.FillRectangleGradientMirrored(rect, fill, ShiftStmlBrightness(fill), kGradientTopToBottom,
                                               kMode);
    return state;
}

// --- Containers ---

ZStmlContainer::ZStmlContainer(const ZStmlContainer& other) : ZStmlElement(other) {
    children.reserve(other.children.size());
    // The children are owned through unique_ptr, so a copy has to clone them one by one. The two
    // containers then share no child.
    for (const auto& child : other.children)
        children.push_back(child->Clone());
}

std::unique_ptr<ZStmlElement> ZStmlContainer::Clone() const {
    return std::make_unique<ZStmlContainer>(*this);
}

// Takes ownership. The returned pointer does not own the child, and it stays valid when the vector
// grows because only the unique_ptrs move.
ZStmlElement* ZStmlContainer::Add(std::unique_ptr<ZStmlElement> child) {
    children.push_back(std::move(child));
    return children.back().get();
}

// Each child is offered the height its predecessors left, which drops below zero once they
// overflow. The container's height is capped at h while the children keep theirs: with h at 100,
// children of 60 and 70 give 100, not 130.
int32_t ZStmlContainer::Layout(ZStmlContext& c, int32_t width, int32_t h) {
    int64_t used = 0;
    for (const auto& child : children)
        used += child->Layout(c, width, ClampToInt32(h - used));
    height = ClampToInt32(std::min<int64_t>(used, h));
    return height;
}

// Measures without capping the total and without setting this container's height. The widest
// pointer may be null.
int32_t ZStmlContainer::GetHeightForWidth(ZStmlContext& c, int32_t width, int32_t* widest) {
    int64_t total = 0;
    int32_t wide = 0;
    for (const auto& child : children) {
        int32_t w = 0;
        total += child->GetHeightForWidth(c, width, &w);
        wide = std::max(wide, w);
    }
    if (widest) *widest = wide;
    return ClampToInt32(total);
}

// The children lie one below another, so the most demanding one decides the width.
int32_t ZStmlContainer::GetMinimumWidth(ZStmlContext& c) {
    int32_t w = 0;
    for (const auto& child : children)
        w = std::max(w, child->GetMinimumWidth(c));
    return w;
}

int32_t ZStmlContainer::GetNaturalHeight(ZStmlContext& c) {
    int64_t total = 0;
    for (const auto& child : children)
        total += child->GetNaturalHeight(c);
    return ClampToInt32(total);
}

bool ZStmlContainer::CanWrap() const {
    return std::any_of(children.begin(), children.end(), [](const auto& child) { return child->CanWrap(); });
}

void ZStmlContainer::Paint(ZStmlContext& c, const ZRect& rect, bool inverted) {
    PaintChildren(c, rect, PaintBackground(c, rect, inverted, 0, 255));
}

// Places the children by the heights their last Layout stored, without trimming them to
// rect.bottom. A child of height 0 gets a bottom one above its top, which is an empty rectangle.
void ZStmlContainer::PaintChildren(ZStmlContext& c, const ZRect& rect, bool inverted) {
    int64_t y = rect.top;
    for (const auto& child : children) {
        child->Paint(c, {rect.left, ClampToInt32(y), rect.right, ClampToInt32(y + child->height - 1)},
                     inverted);
        y += child->height;
    }
}

// --- Cells ---

std::unique_ptr<ZStmlElement> ZStmlCell::Clone() const {
    return std::make_unique<ZStmlCell>(*this);
}

// The horizontal scale is used for all four sides. Padding and border are scaled separately so
// that the border part equals the thickness Paint passes to PaintBackground.
int32_t ZStmlCell::Inset(ZStmlContext& c) const {
    return c.drawer.ScaleX(padding) + c.drawer.ScaleX(border);
}

// The sizes passed in and returned are outer ones. With an inset of 5, a width of 100 leaves 90
// for the content, and 30 of content height gives 40. The base call stores the content height
// first, which is then overwritten with the outer height.
int32_t ZStmlCell::Layout(ZStmlContext& c, int32_t w, int32_t h) {
    const int32_t in = 2 * Inset(c);
    height = ClampToInt32(
        (int64_t)ZStmlContainer::Layout(c, ClampToInt32((int64_t)w - in), ClampToInt32((int64_t)h - in)) +
        in);
    return height;
}

int32_t ZStmlCell::GetHeightForWidth(ZStmlContext& c, int32_t w, int32_t* widest) {
    const int32_t in = 2 * Inset(c);
    int32_t wide = 0;
    const int32_t h = ZStmlContainer::GetHeightForWidth(c, ClampToInt32((int64_t)w - in), &wide);
    if (widest) *widest = ClampToInt32((int64_t)wide + in);
    return ClampToInt32((int64_t)h + in);
}

int32_t ZStmlCell::GetMinimumWidth(ZStmlContext& c) {
    int32_t w = ZStmlContainer::GetMinimumWidth(c);
    // A fixed width describes the content, so the inset is added on top of it. A percentage
    // depends on the row and cannot be resolved here, so only the content counts.
    if (width.kind != ZStmlSize::kPercent) w = std::max(w, c.FixedLength(width, false));
    return ClampToInt32((int64_t)w + 2 * Inset(c));
}

int32_t ZStmlCell::GetNaturalHeight(ZStmlContext& c) {
    return ClampToInt32((int64_t)ZStmlContainer::GetNaturalHeight(c) + 2 * Inset(c));
}

void ZStmlCell::Paint(ZStmlContext& c, const ZRect& rect, bool inverted) {
    const bool state = PaintBackground(c, rect, inverted, c.drawer.ScaleX(border), borderAlpha);
    const int32_t in = Inset(c);
    ZRect box = Shrunk(rect, in);
    // The content's height less one, the distance from its first to its last pixel row. It comes
    // from the height stored by Layout, since rect can be taller when a neighbouring cell
    // stretches the row.
    const int32_t m = ClampToInt32((int64_t)height - 2 * in - 1);
    if (valign == kBottom) {
        // The max keeps content that is too tall starting at the top of the box instead of above
        // it.
        box.top = std::max(box.top, ClampToInt32((int64_t)box.bottom - m));
    } else if (valign == kCenter) {
        // For rect rows 0 to 49, an inset of 2 and 20 rows of content, m is 19 and t is (0 + 49 -
        // 19 + 1) / 2 = 15, so the content takes rows 15 to 34. If t is not below the box's top,
        // the content stays aligned to the top.
        const int32_t t = ClampToInt32(((int64_t)rect.top + rect.bottom - m + 1) / 2);
        if (t > box.top) box = {box.left, t, box.right, ClampToInt32((int64_t)t + m)};
    }
    PaintChildren(c, box, state);
}

// --- Rows ---

ZStmlRow::ZStmlRow(const ZStmlRow& other)
    : ZStmlElement(other), rowHeight(other.rowHeight), padding(other.padding), borderAlpha(other.borderAlpha),
      border(other.border), cellSpacing(other.cellSpacing) {
    cells.reserve(other.cells.size());
    for (const auto& cell : other.cells)
        cells.push_back(std::make_unique<ZStmlCell>(*cell));
}

std::unique_ptr<ZStmlElement> ZStmlRow::Clone() const {
    return std::make_unique<ZStmlRow>(*this);
}

int32_t ZStmlRow::Inset(ZStmlContext& c) const {
    return c.drawer.ScaleX(padding) + c.drawer.ScaleX(border);
}

// There is one gap fewer than there are cells, so an empty row needs its own case to avoid a
// negative gap. The spacing is not scaled, and Paint steps by the same unscaled value.
int32_t ZStmlRow::Spacing() const {
    return cells.empty() ? 0 : cellSpacing * ((int32_t)cells.size() - 1);
}

// Returns the summed width of the cells that do not take a percentage, storing it in their
// computedWidth. It also sets the share of the percentage cells, whose widths are left to
// AssignCellWidths, so it has to run before any share is read.
int32_t ZStmlRow::MeasureFixedCells(ZStmlContext& c) {
    int64_t sum = 0;
    int64_t percent = 0;
    int32_t open = 0;
    for (const auto& cell : cells) {
        const int32_t in = 2 * cell->Inset(c);
        if (cell->autosize) {
            int32_t widest = 0;
            // INT_MAX puts no practical limit on the width, so the content reports what it would
            // take unwrapped.
            cell->GetHeightForWidth(c, INT_MAX, &widest);
            cell->computedWidth = ClampToInt32((int64_t)widest + in);
        } else if (cell->width.kind == ZStmlSize::kPercent) {
            percent += cell->width.value;
            cell->share = cell->width.value;
            // A percentage of 0 marks a cell that asks for no particular share; these are counted
            // for the split below.
            if (cell->width.value == 0) ++open;
            continue;
        } else {
            cell->computedWidth = ClampToInt32((int64_t)c.FixedLength(cell->width, false) + in);
        }
        sum += cell->computedWidth;
    }
    // The cells without a percentage share what the others leave, the last
    // ones taking the remainder.
    int64_t left = std::max<int64_t>(0, 100 - percent);
    for (const auto& cell : cells) {
        if (!cell->IsPercent() || cell->width.value != 0) continue;
        // Dividing by the cells still to come spreads the rounding: 100 over three cells gives 33,
        // then 67 / 2 = 33, then 34.
        const int64_t share = left / open;
        cell->share = (int32_t)share;
        left -= share;
        --open;
    }
    return ClampToInt32(sum);
}

// The width must already be free of insets and spacing. Percentages apply to what the fixed cells
// leave, not to the whole row: with 300 and 100 fixed, shares of 25 and 75 become 50 and 150. If
// the fixed cells need more than there is, the percentage cells get 0.
void ZStmlRow::AssignCellWidths(ZStmlContext& c, int32_t width) {
    const int64_t rest = (int64_t)width - MeasureFixedCells(c);
    for (const auto& cell : cells)
        if (cell->IsPercent())
            cell->computedWidth = ClampToInt32(std::max<int64_t>(0, rest * cell->share / 100));
}

int32_t ZStmlRow::Layout(ZStmlContext& c, int32_t w, int32_t h) {
    const int32_t in = 2 * Inset(c);
    // The widths have to be assigned first, because each cell is laid out in its own
    // computedWidth.
    AssignCellWidths(c, ClampToInt32((int64_t)w - Spacing() - in));
    int32_t tallest = 0;
    for (const auto& cell : cells)
        tallest = std::max(tallest, cell->Layout(c, cell->computedWidth, ClampToInt32((int64_t)h - in)));
    int32_t result = ClampToInt32((int64_t)tallest + in);
    // A requested height can only raise the row above its content. With h at 200, 50 percent asks
    // for 100, but cells needing 120 still get 120. A fixed request is limited to h.
    if (rowHeight.IsSet()) {
        const int32_t wanted = rowHeight.kind == ZStmlSize::kPercent
                                   ? ClampToInt32((int64_t)h * rowHeight.value / 100)
                                   : std::min(c.FixedLength(rowHeight, true), h);
        result = std::max(result, wanted);
    }
    height = result;
    return height;
}

int32_t ZStmlRow::GetHeightForWidth(ZStmlContext& c, int32_t w, int32_t* widest) {
    // A fixed row height is returned at once, whatever w is, and the widest value then comes from
    // GetMinimumWidth.
    if (rowHeight.IsFixed()) {
        if (widest) *widest = GetMinimumWidth(c);
        return c.FixedLength(rowHeight, true);
    }
    const int32_t in = 2 * Inset(c);
    AssignCellWidths(c, ClampToInt32((int64_t)w - in - Spacing()));
    int32_t tallest = 0;
    // Fixed widths add up, but the percentage cells divide one common space, so only the largest
    // space that any of them calls for matters.
    int64_t fixed = 0, widestPercent = 0;
    for (const auto& cell : cells) {
        int32_t wide = 0;
        tallest = std::max(tallest, cell->GetHeightForWidth(c, cell->computedWidth, &wide));
        if (!cell->IsPercent())
            fixed += cell->computedWidth;
        else if (cell->share > 0)
            widestPercent = std::max(widestPercent, ((int64_t)wide * 100 + cell->share - 1) / cell->share);
    }
    if (widest) *widest = ClampToInt32(in + Spacing() + fixed + widestPercent);
    return ClampToInt32((int64_t)tallest + in);
}

// For a percentage cell, works out how much common space gives it its minimum, rounding up. A
// minimum of 50 at a share of 30 needs 167, since 167 * 30 / 100 is 50 while 166 would give 49.
// Cells with a share of 0 are left out, as they would divide by zero.
int32_t ZStmlRow::GetMinimumWidth(ZStmlContext& c) {
    const int64_t fixed = MeasureFixedCells(c);
    int64_t widestPercent = 0;
    for (const auto& cell : cells)
        if (cell->IsPercent() && cell->share > 0)
            widestPercent = std::max(
                widestPercent, ((int64_t)cell->GetMinimumWidth(c) * 100 + cell->share - 1) / cell->share);
    return ClampToInt32(fixed + widestPercent + 2 * Inset(c) + Spacing());
}

int32_t ZStmlRow::GetNaturalHeight(ZStmlContext& c) {
    if (rowHeight.IsFixed()) return c.FixedLength(rowHeight, true);
    int32_t tallest = 0;
    for (const auto& cell : cells)
        tallest = std::max(tallest, cell->GetNaturalHeight(c));
    return ClampToInt32((int64_t)tallest + 2 * Inset(c));
}

bool ZStmlRow::CanWrap() const {
    return std::any_of(cells.begin(), cells.end(), [](const auto& cell) { return cell->CanWrap(); });
}

// Assigns the widths again for the rectangle really painted, because the measuring methods also
// overwrite computedWidth. Every cell gets the full inner height, so cell backgrounds end at the
// same bottom and the vertical alignment has room to work.
void ZStmlRow::Paint(ZStmlContext& c, const ZRect& rect, bool inverted) {
    const bool state = PaintBackground(c, rect, inverted, c.drawer.ScaleX(border), borderAlpha);
    const ZRect inner = Shrunk(rect, Inset(c));
    // The spaces between the cells come off as in Layout, so the cells end
    // at the row's right edge.
    AssignCellWidths(c, ClampToInt32((int64_t)inner.right - inner.left + 1 - Spacing()));
    int64_t x = inner.left;
    for (const auto& cell : cells) {
        cell->Paint(c, {ClampToInt32(x), inner.top, ClampToInt32(x + cell->computedWidth - 1), inner.bottom},
                    state);
        x += (int64_t)cell->computedWidth + cellSpacing;
    }
}

// --- Sized elements ---

int32_t ZStmlInlineElement::BlockHeight(ZStmlContext& c) {
    int32_t h = NaturalSize(c).height;
    if (heightRequest.IsFixed()) h = std::max(h, c.FixedLength(heightRequest, true));
    return h;
}

// The available size is ignored, so an element too large for it is cut down only when painted.
int32_t ZStmlInlineElement::Layout(ZStmlContext& c, int32_t, int32_t) {
    height = BlockHeight(c);
    return height;
}

int32_t ZStmlInlineElement::GetHeightForWidth(ZStmlContext& c, int32_t, int32_t* widest) {
    if (widest) *widest = NaturalSize(c).width;
    return BlockHeight(c);
}

int32_t ZStmlInlineElement::GetMinimumWidth(ZStmlContext& c) {
    return NaturalSize(c).width;
}

int32_t ZStmlInlineElement::GetNaturalHeight(ZStmlContext& c) {
    return BlockHeight(c);
}

namespace {

// The requested length in the space at hand (a percentage of it, else at
// most all of it), or the natural length when none is requested.
int32_t Requested(ZStmlContext& c, const ZStmlSize& size, int32_t natural, int32_t space, bool vertical) {
    // The natural size is also the lower limit. With a natural 40 and a space of 200, 50 percent
    // gives 100, but 10 percent gives 40 and not 20. The result can exceed the space when the
    // natural size does.
    if (!size.IsSet()) return natural;
    int32_t wanted;
    if (size.kind == ZStmlSize::kPercent)
        wanted = ClampToInt32((int64_t)size.value * space / 100);
    else
        wanted = std::min(c.FixedLength(size, vertical), space);
    return std::max(natural, wanted);
}

// Both ends are inclusive. In 0 to 99, a length of 20 starts at 80 for kEnd and at (0 + 99 - 20 +
// 1) / 2 = 40 for kCenter. A length that does not fit starts at first, so the overflow is at the
// far end.
int32_t Place(int32_t first, int32_t last, int32_t length, int32_t align) {
    if ((int64_t)last - first + 1 <= length) return first;
    if (align == ZStmlInlineElement::kEnd) return ClampToInt32((int64_t)last - length + 1);
    if (align == ZStmlInlineElement::kCenter) return ClampToInt32(((int64_t)first + last - length + 1) / 2);
    return first;
}

} // namespace

void ZStmlInlineElement::Paint(ZStmlContext& c, const ZRect& r, bool inverted) {
    const ZSize natural = NaturalSize(c);
    const int32_t w = Requested(c, width, natural.width, ClampToInt32((int64_t)r.right - r.left + 1), false);
    const int32_t h =
        Requested(c, heightRequest, natural.height, ClampToInt32((int64_t)r.bottom - r.top + 1), true);
    const int32_t x = Place(r.left, r.right, w, halign);
    const int32_t y = Place(r.top, r.bottom, h, valign);
    ZRect box{x, y, ClampToInt32((int64_t)x + w - 1), ClampToInt32((int64_t)y + h - 1)};
    // The box itself is trimmed to r, not just the drawing. PaintContent therefore fits its
    // content to the trimmed box, and an oversized image is squeezed rather than cut off.
    box.left = std::max(box.left, r.left);
    box.top = std::max(box.top, r.top);
    box.right = std::min(box.right, r.right);
    box.bottom = std::min(box.bottom, r.bottom);
    if (box.IsEmpty()) return;
    PaintContent(c, box, inverted);
}

// --- Images ---

ZSize ZStmlImage::NaturalSize(ZStmlContext& c) {
    // Standard bitmaps and icons report their plain size; only images found by the document go
    // through DrawnSize. Whatever cannot be found has a zero size, and so takes space only if a
    // size was requested.
    if (kind == kStdBitmap) {
        const ZBitmap* b = c.drawer.GetBitmap(id);
        return b ? b->GetSize() : ZSize{};
    }
    if (kind == kStdIcon) {
        const ZAlphaMask* m = c.drawer.GetIcon(id);
        return m ? m->GetSize() : ZSize{};
    }
    if (kind == kById && c.document) {
        const ZBitmap* b = nullptr;
        const ZAlphaMask* m = nullptr;
        c.document->FindStmlImage(id, b, m);
        if (b) return DrawnSize(c, *b);
        if (m) return DrawnSize(c, *m);
    }
    return {};
}

void ZStmlImage::PaintContent(ZStmlContext& c, const ZRect& box, bool inverted) {
    const ZBitmap* bitmap = nullptr;
    const ZAlphaMask* mask = nullptr;
    if (kind == kStdBitmap)
        bitmap = c.drawer.GetBitmap(id);
    else if (kind == kStdIcon)
        mask = c.drawer.GetIcon(id);
    else if (kind == kById && c.document)
        c.document->FindStmlImage(id, bitmap, mask);
    // A bitmap keeps its own colours and takes just its opacity from the shape colour. A mask has
    // no colours, so it is drawn in the context's colour, contrasted when inverted.
    if (bitmap && !bitmap->IsEmpty()) {
        c.drawer.StretchBlt(box, *bitmap, {0, 0, bitmap->GetWidth() - 1, bitmap->GetHeight() - 1},
                            c.drawer.GetColor(kColorShape).A(), kMode);
    } else if (mask && !mask->IsEmpty()) {
        ZColor color = c.color;
        if (inverted) GetContrastingColor(color);
        c.drawer.DrawAlphaMaskFitted(box, *mask, {0, 0, mask->GetWidth() - 1, mask->GetHeight() - 1}, 0,
                                     color, kMode);
    }
}

// --- Lines, rectangles, indicators ---

ZSize ZStmlLine::NaturalSize(ZStmlContext&) {
    // The natural width is one pixel between the side margins, so a longer line needs a width
    // request.
    return {ClampToInt32(2 * (int64_t)hspace + 1), ClampToInt32(2 * (int64_t)vspace + thickness)};
}

void ZStmlLine::PaintContent(ZStmlContext& c, const ZRect& box, bool inverted) {
    ZColor color = colorIndex == -1 ? c.color : c.drawer.GetColor(colorIndex);
    // Scales the colour's alpha by the line's. Nothing is drawn when the product rounds down to 0.
    const int32_t a = ((color.A() + 1) * alpha) >> 8;
    if (a == 0) return;
    color = WithAlpha(inverted ? InvertStmlRGB(color) : color, a);
    // Centres the line in the box: rows 0 to 10 with a thickness of 3 give (0 + 10 - 3 + 1) / 2 =
    // 4, so it covers rows 4 to 6.
    const int32_t t = ClampToInt32(((int64_t)box.top + box.bottom - thickness + 1) / 2);
    c.drawer.FillRectangle({ClampToInt32((int64_t)box.left + hspace), t,
                            ClampToInt32((int64_t)box.right - hspace),
                            ClampToInt32((int64_t)t + thickness - 1)},
                           color, kMode);
}

// A colour with zero alpha means that part is absent. With a border, the fill starts one pixel
// further in, so the two do not overlap.
void ZStmlRectangle::PaintContent(ZStmlContext& c, const ZRect& box, bool) {
    ZRect r = box;
    if (borderColor.A() != 0) {
        c.drawer.Rectangle(r, c.drawer.AdjustColor(borderColor), kMode);
        r = Shrunk(r, 1);
    }
    if (color.A() != 0 && !r.IsEmpty()) c.drawer.FillRectangle(r, c.drawer.AdjustColor(color), kMode);
}

// Turns the middle and the value into pixel offsets from 0 to w. In a range of 0 to 50, a value of
// 20 with w at 100 lands at 40.
void ZStmlIndicator::BarOffsets(int32_t w, int32_t& middleAt, int32_t& valueAt) const {
    const double range = maximum - minimum;
    // An empty range has no scale: bar and marker stay at the left edge.
    if (!(range != 0) || !std::isfinite(range)) {
        middleAt = valueAt = 0;
        return;
    }
    // The limits are sorted because maximum may be below minimum. The scale then runs backwards:
    // from 100 down to 0, a value of 25 with w at 200 gives -75 * 200 / -100 = 150.
    const double v = std::clamp(value, std::min(minimum, maximum), std::max(minimum, maximum));
    // Truncated, and kept inside the box whatever the middle is.
    auto at = [&](double x) {
        // The middle is not limited to the range beforehand, so the clamp here keeps it in the
        // box. It also comes before the cast, so a far-off middle cannot overflow the integer.
        return (int32_t)std::clamp(std::trunc((x - minimum) * w / range), 0.0, (double)w);
    };
    middleAt = at(middle);
    valueAt = at(v);
}

void ZStmlIndicator::PaintContent(ZStmlContext& c, const ZRect& box, bool) {
    const int32_t left = box.left;
    int32_t e = 0, u = 0;
    // Passes the distance between the edge pixels, not the width, so the largest offset falls
    // exactly on the right edge.
    BarOffsets(box.right - box.left, e, u);
    if (color.A() != 0) {
        // The bar joins the middle and the value, and min and max let it grow to either side. It
        // leaves one pixel row free at the top and bottom.
        const ZRect bar{left + std::min(e, u), box.top + 1, left + std::max(e, u), box.bottom - 1};
        if (!bar.IsEmpty())
            c.drawer.FillRectangleGradientMirrored(bar, color, ShiftStmlBrightness(color),
                                                   kGradientTopToBottom, kMode);
    }
    if (borderColor.A() != 0) {
        const ZRect r = Shrunk(box, 1);
        const ZColor outline = c.drawer.AdjustColor(borderColor);
        c.drawer.Rectangle(r, outline, kMode);
        // The marker is three pixels wide, centred on the middle's offset, and stays inside the
        // frame's top and bottom lines.
        c.drawer.FillRectangle({left + e - 1, r.top + 1, left + e + 1, r.bottom - 1}, outline, kMode);
    }
}
