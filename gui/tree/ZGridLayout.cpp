/*
 * Arranges controls in rows of a fixed number of columns. cells_ holds the grid row by row, with
 * null for a free cell, and must have columns_ times the row count entries; InsertControl fills it
 * at a cursor. ComputeSize derives the minimum size from a given measure, while Arrange derives
 * column widths and row heights from the members' present sizes and places them in a rectangle.
 * Both work on the heights and plasticOnly marks in rows_, and Arrange starts from those the
 * previous pass left, so a size computation belongs before it.
 */
#include "gui/tree/ZGridLayout.h"

#include <algorithm>
#include <climits>

#include "gui/tree/ZControl.h"
#include "io/ZXMLItem.h"

namespace {

// A hidden member keeps its cell but counts for no size and is not placed.
bool InGrid(const ZControl* c) {
    return c && c->flags.visible;
}

// Sums run in 64 bits and are limited here instead of wrapping when they go into a 32-bit size or
// coordinate.
int32_t ClampGrid(int64_t v) {
    return (int32_t)std::clamp<int64_t>(v, INT32_MIN, INT32_MAX);
}

// A member's plastic width for a row height, and height for a column width.
int64_t PlasticWidth(ZControl* c, int64_t height) {
    return c->ComputePlasticSize(0, ClampGrid(height));
}
int64_t PlasticHeight(ZControl* c, int64_t width) {
    return c->ComputePlasticSize(1, ClampGrid(width));
}

} // namespace

ZGridLayout::ZGridLayout(ZControl* owner, int32_t columns)
    : ZLayout(owner), columns_(std::clamp(columns, 1, kMaxColumns)) {
    AddRow();
}

// --- Spans ---

int32_t ZGridLayout::GetHorizontalSpan(const ZControl& member) {
    // The horizontal span is the low half of LayoutSpace, the vertical one the high half; a zero
    // or negative half reads as 1. 0x00020003 means 3 columns by 2 rows.
    return std::max<int32_t>((int16_t)(member.LayoutSpace & 0xFFFF), 1);
}

int32_t ZGridLayout::GetVerticalSpan(const ZControl& member) {
    return std::max<int32_t>((int16_t)((uint32_t)member.LayoutSpace >> 16), 1);
}

void ZGridLayout::SetSpans(ZControl& member, int32_t horizontal, int32_t vertical) {
    // Clamping comes before the narrowing to 16 bits, which would keep just the low bits of a
    // larger number. Spans 3 and 2 pack to 3 + 2 * 65536 = 131075.
    const uint32_t h = (uint16_t)std::clamp(horizontal, 1, kMaxColumns);
    const uint32_t v = (uint16_t)std::clamp(vertical, 1, kMaxVerticalSpan);
    member.LayoutSpace = (int32_t)(h | (v << 16));
}

// A span is cut at the right edge without changing the stored value: span 3 at column 2 of 4 gives
// 2.
int32_t ZGridLayout::EffectiveSpan(const ZControl& member, int32_t column) const {
    return std::min(columns_ - column, GetHorizontalSpan(member));
}

int32_t ZGridLayout::MaxSpan() const {
    int32_t largest = 1;
    for (int32_t r = 0; r < GetRowCount(); ++r)
        for (int32_t c = 0; c < columns_; ++c)
            if (ZControl* m = GetCell(c, r)) largest = std::max(largest, EffectiveSpan(*m, c));
    return largest;
}

// --- Cells and the cursor ---

void ZGridLayout::AddRow() {
    rows_.push_back(Row{});
    for (int32_t c = 0; c < columns_; ++c)
        cells_.Add(nullptr);
    cursorColumn_ = 0;
}

// cursorRow_ may equal the row count: the next row is created only when something needs it, so a
// full last row does not bring an empty one after it.
void ZGridLayout::AdvanceCursor() {
    if (cursorRow_ == GetRowCount()) AddRow();
    if (++cursorColumn_ >= columns_) {
        cursorColumn_ = 0;
        ++cursorRow_;
    }
}

void ZGridLayout::PutControl(ZControl* member, int32_t column, int32_t row) {
    // A control sits in one cell: it leaves any earlier one first.
    if (member->OwnerLayout == this) RemoveControl(member);
    if (ZControl* previous = GetCell(column, row)) RemoveControl(previous);
    cells_[column + columns_ * row] = member;
    AddControl(member);
    // Spans left from an earlier place are dropped, so callers set spans after this.
    SetSpans(*member, 1, 1);
}

void ZGridLayout::InsertControl(ZControl* control) {
    if (cursorRow_ == GetRowCount()) AddRow();
    PutControl(control, cursorColumn_, cursorRow_);
    if (++cursorColumn_ >= columns_) {
        cursorColumn_ = 0;
        ++cursorRow_;
    }
}

// Leaves a hole: the other members keep their cells and the cursor stays. One cell at most holds
// the control, since PutControl takes it out of an earlier one.
void ZGridLayout::RemoveControl(ZControl* control) {
    ZLayout::RemoveControl(control);
    for (ZControl*& cell : cells_)
        if (cell == control) {
            cell = nullptr;
            break;
        }
}

void ZGridLayout::SetSpan(ZControl* control, int32_t span, bool advance) {
    span = std::clamp(span, 1, columns_);
    SetSpans(*control, span, GetVerticalSpan(*control));
    // InsertControl has already moved one cell past the control, so span - 1 more steps skip the
    // cells it covers: for span 3 at column 0 of 4, the cursor goes from 1 to 3.
    if (advance)
        for (int32_t i = 1; i < span; ++i)
            AdvanceCursor();
}

void ZGridLayout::SetColumns(int32_t columns) {
    // Fewer than one column would leave members without cells.
    columns_ = std::clamp(columns, 1, kMaxColumns);
    // The cells are emptied, not carried over, so the column count has to be set before controls
    // are inserted.
    cells_.Clear();
    for (int32_t i = 0; i < columns_ * GetRowCount(); ++i)
        cells_.Add(nullptr);
    if (cursorColumn_ >= columns_) {
        cursorColumn_ = 0;
        ++cursorRow_;
    }
}

void ZGridLayout::ReadProperties(ZXMLItem& element) {
    ZLayout::ReadProperties(element);
    static const ZHashedName columns = ZHashedName::FromNarrow("columns");
    static const ZHashedName fill = ZHashedName::FromNarrow("verticalfill");
    if (element.HasAttribute(columns)) SetColumns(element.GetAttribute().ToInt());
    if (element.HasAttribute(fill)) verticalFill = element.GetAttribute().ToBool();
}

void ZGridLayout::ReadControlProperties(ZControl* member, ZXMLItem& element) {
    static const ZHashedName hspan = ZHashedName::FromNarrow("hspan");
    static const ZHashedName vspan = ZHashedName::FromNarrow("vspan");
    // Must follow InsertControl, since the cursor advances from the cell after the member. Only
    // hspan moves the cursor.
    if (element.HasAttribute(hspan)) SetSpan(member, element.GetAttribute().ToInt(), true);
    if (element.HasAttribute(vspan))
        SetSpans(*member, GetHorizontalSpan(*member), std::max(element.GetAttribute().ToInt(), 1));
}

// --- Size ---

void ZGridLayout::MeasureRows(const ZLayoutMeasure& m) {
    for (int32_t r = 0; r < GetRowCount(); ++r) {
        Row& row = rows_[(size_t)r];
        row.height = 0;
        row.plasticOnly = true;
        for (int32_t c = 0; c < columns_; ++c) {
            ZControl* member = GetCell(c, r);
            // A member over several rows is left out, or it would give its whole height to its
            // first row.
            if (!InGrid(member) || GetVerticalSpan(*member) > 1) continue;
            row.height = std::max(row.height, m.height(*member));
            if (!member->flags.plastic) row.plasticOnly = false;
        }
    }
}

// Widths and ratios from the members of span 1 in rows that are not
// plastic-only; every counted member there marks the columns it covers as
// used. With a measure (size computation) a ratio member still gives its
// width; without one (arrangement) it gives only its ratio.
void ZGridLayout::ColumnsFromSingles(Columns& cols, const ZLayoutMeasure* m) {
    for (int32_t r = 0; r < GetRowCount(); ++r) {
        const Row& row = rows_[(size_t)r];
        // The height of a plastic-only row follows from the column widths, so it cannot help to
        // determine them; SizePlasticRows sets it later.
        if (row.plasticOnly) continue;
        for (int32_t c = 0; c < columns_; ++c) {
            ZControl* member = GetCell(c, r);
            if (!InGrid(member)) continue;
            const int32_t span = EffectiveSpan(*member, c);
            for (int32_t k = 0; k < span; ++k)
                cols.used[(size_t)(c + k)] = true;
            if (span != 1) continue;
            int64_t& width = cols.width[(size_t)c];
            int64_t& ratio = cols.ratio[(size_t)c];
            if (member->flags.plastic) {
                width = std::max(width, PlasticWidth(member, row.height));
            } else if (m) {
                width = std::max<int64_t>(width, m->width(*member));
                ratio = std::max<int64_t>(ratio, member->LayoutRatio.x);
            } else if (member->LayoutRatio.x > 0) {
                ratio = std::max<int64_t>(ratio, member->LayoutRatio.x);
            } else {
                const int32_t own = member->IsCollapsed() ? std::max(member->Size.x, member->CollapsedSize.x)
                                                          : member->Size.x;
                width = std::max<int64_t>(width, 2 * (int64_t)member->EffectiveLayoutBorder.x + own);
            }
        }
    }
}

namespace {

// Gives extra width to columns in proportion to their widths; the last
// column takes what the integer divisions left.
void SpreadByWidth(int64_t* width, int32_t span, int64_t extra) {
    // Widths 10 and 20 with extra 10: the first gets 10 * 10 / 30 = 3, then the sum is 20 and the
    // remaining 7 goes to the second, giving 13 and 27. Reducing sum and extra together makes the
    // total exact.
    int64_t sum = 0;
    for (int32_t k = 0; k < span; ++k)
        sum += width[k];
    for (int32_t k = 0; k < span; ++k) {
        const int64_t give = sum > 0 ? width[k] * extra / sum : extra;
        sum -= width[k];
        width[k] += give;
        extra -= give;
    }
}

// Each ratio column of a span gets at least its share of what the member
// needs beyond the columns without ratio.
void RaiseRatioColumns(int64_t* width, const int64_t* ratio, int32_t span, int64_t needed) {
    // Widths 40, 10, 10 with ratios 0, 1, 3 and 120 needed: 80 remains for the ratio columns,
    // which rise to 20 and 60. A column already wider keeps its width.
    int64_t rest = needed, ratioSum = 0;
    for (int32_t k = 0; k < span; ++k) {
        if (ratio[k] > 0)
            ratioSum += ratio[k];
        else
            rest -= width[k];
    }
    if (ratioSum <= 0) return;
    for (int32_t k = 0; k < span; ++k)
        if (ratio[k] > 0) width[k] = std::max(width[k], rest * ratio[k] / ratioSum);
}

} // namespace

void ZGridLayout::WidenForSpans(Columns& cols, const ZLayoutMeasure& m) {
    const int32_t largest = MaxSpan();
    // Short spans come first, so that the widths they add are already counted when a longer span
    // over the same columns is tested.
    for (int32_t s = 2; s <= largest; ++s)
        for (int32_t c = 0; c < columns_; ++c)
            for (int32_t r = 0; r < GetRowCount(); ++r) {
                ZControl* member = GetCell(c, r);
                if (!InGrid(member) || EffectiveSpan(*member, c) != s) continue;
                int64_t* width = &cols.width[(size_t)c];
                int64_t* ratio = &cols.ratio[(size_t)c];
                const int64_t w = m.width(*member);
                int64_t sum = 0;
                bool anyRatio = false;
                for (int32_t k = 0; k < s; ++k) {
                    sum += width[k];
                    anyRatio |= ratio[k] > 0;
                }
                if (w <= sum) continue;
                if (anyRatio) {
                    RaiseRatioColumns(width, ratio, s, w);
                } else if (sum == 0) {
                    // None of the columns has a width yet, so there is no proportion to spread by;
                    // the first takes the width and the member's ratio.
                    width[0] += w;
                    ratio[0] = std::max<int64_t>(ratio[0], member->LayoutRatio.x);
                } else {
                    SpreadByWidth(width, s, w - sum);
                }
            }
}

void ZGridLayout::SizePlasticRows(const Columns& cols) {
    for (int32_t r = 0; r < GetRowCount(); ++r) {
        Row& row = rows_[(size_t)r];
        if (!row.plasticOnly) continue;
        int64_t height = 0;
        for (int32_t c = 0; c < columns_; ++c) {
            ZControl* member = GetCell(c, r);
            if (InGrid(member) && member->flags.plastic && GetVerticalSpan(*member) <= 1)
                height = std::max(height, PlasticHeight(member, cols.width[(size_t)c]));
        }
        row.height = ClampGrid(height);
    }
}

void ZGridLayout::ComputeSize(ZControl* control, ZLayoutAccumulators& a, const ZLayoutMeasure& m) {
    (void)control;
    // With no visible member the accumulators stay untouched, so the grid adds not even a gap.
    if (VisibleCount() == 0) return;
    MeasureRows(m);
    Columns cols(columns_);
    ColumnsFromSingles(cols, &m);
    WidenForSpans(cols, m);
    // Ratio columns keep the proportions of their ratios.
    int64_t ratioSum = 0, unit = 0;
    for (int32_t c = 0; c < columns_; ++c)
        ratioSum += cols.ratio[(size_t)c];
    // unit is the common width at which each ratio column's share is large enough. Widths 30 and
    // 20 with ratios 1 and 3: the first asks for 30 * 4 / 1 = 120, the second for 26, so 120 is
    // split into 30 and 90.
    if (ratioSum > 0) {
        for (int32_t c = 0; c < columns_; ++c)
            if (cols.ratio[(size_t)c] > 0)
                unit = std::max(unit, cols.width[(size_t)c] * ratioSum / cols.ratio[(size_t)c]);
        for (int32_t c = 0; c < columns_; ++c)
            if (cols.ratio[(size_t)c] > 0) cols.width[(size_t)c] = cols.ratio[(size_t)c] * unit / ratioSum;
    }
    SizePlasticRows(cols);

    const int32_t gRow = GetSpacing(true), gCol = GetAxisSpacing(false, true);
    int64_t totalWidth = 0, totalHeight = 0;
    int32_t used = 0;
    for (int32_t c = 0; c < columns_; ++c) {
        totalWidth += cols.width[(size_t)c];
        used += cols.used[(size_t)c] ? 1 : 0;
    }
    // Gaps are counted between used columns only; the lower bound covers the case of no used
    // column, where used - 1 is negative.
    totalWidth = std::max<int64_t>(totalWidth + (int64_t)(used - 1) * gCol, 0);
    for (const Row& row : rows_)
        if (row.height > 0) totalHeight += row.height + gRow;
    totalHeight = std::max<int64_t>(totalHeight - gRow, 0);

    a.consumedHeight = ClampGrid(a.consumedHeight + totalHeight + gRow);
    a.innerMinimumHeight = ClampGrid(a.innerMinimumHeight - totalHeight - gRow);
    // Has to run before the minimum is cut off at 0, since it measures the overshoot. Minimum 100,
    // rows 95 and gap 8 leave -3, so gapTop is 3.
    a.gapTop = std::max(std::min(gRow, -a.innerMinimumHeight), 0);
    a.gapLeft = a.gapRight = 0;
    a.innerMinimumHeight = std::max(a.innerMinimumHeight, 0);
    a.innerMinimumWidth = std::max(a.innerMinimumWidth, ClampGrid(totalWidth));
}

// --- Arrangement ---

void ZGridLayout::WidenForSpansAtArrange(Columns& cols) {
    for (int32_t c = 0; c < columns_; ++c)
        for (int32_t r = 0; r < GetRowCount(); ++r) {
            ZControl* member = GetCell(c, r);
            if (!InGrid(member)) continue;
            const int32_t s = EffectiveSpan(*member, c);
            if (s < 2) continue;
            int64_t* width = &cols.width[(size_t)c];
            int64_t* ratio = &cols.ratio[(size_t)c];
            const int64_t needed = member->flags.plastic ? PlasticWidth(member, rows_[(size_t)r].height)
                                                         : ZLayoutMeasure::Minimum().width(*member);
            int64_t sum = 0, largestRatio = 0;
            for (int32_t k = 0; k < s; ++k) {
                sum += width[k];
                largestRatio = std::max(largestRatio, ratio[k]);
            }
            // A member with a ratio widens nothing; its ratio goes to its first column if no
            // covered column has one as large.
            if (member->LayoutRatio.x > 0) {
                if (member->LayoutRatio.x > largestRatio) ratio[0] = member->LayoutRatio.x;
                continue;
            }
            if (needed <= sum) continue;
            if (largestRatio > 0) {
                RaiseRatioColumns(width, ratio, s, needed);
            } else {
                const int64_t extra = needed - sum;
                for (int32_t k = 0; k < s; ++k)
                    width[k] += extra / s;
                width[0] += extra % s;
            }
        }
}

void ZGridLayout::ArrangeRows(std::vector<int64_t>& rowRatio) {
    // Heights come from the members' current sizes plus the border on both sides, where
    // MeasureRows asks the measure. rowRatio must arrive zeroed, with one entry per row.
    for (int32_t r = 0; r < GetRowCount(); ++r) {
        Row& row = rows_[(size_t)r];
        int64_t height = 0;
        row.plasticOnly = true;
        for (int32_t c = 0; c < columns_; ++c) {
            ZControl* member = GetCell(c, r);
            if (!InGrid(member) || GetVerticalSpan(*member) > 1) continue;
            const int32_t own = member->IsCollapsed() ? member->CollapsedSize.y : member->Size.y;
            height = std::max(height, 2 * (int64_t)member->EffectiveLayoutBorder.y + own);
            rowRatio[(size_t)r] = std::max<int64_t>(rowRatio[(size_t)r], member->LayoutRatio.y);
            if (!member->flags.plastic) row.plasticOnly = false;
        }
        row.height = ClampGrid(height);
    }
}

void ZGridLayout::FillVertically(const ZRect& rect, const std::vector<int64_t>& rowRatio) {
    int64_t free = rect.Height(), ratioSum = 0;
    int32_t n = 0;
    for (int32_t r = 0; r < GetRowCount(); ++r) {
        const int64_t ratio = rowRatio[(size_t)r];
        if (ratio > 0)
            ratioSum += ratio;
        else
            free -= rows_[(size_t)r].height;
        n += ratio > 0 || rows_[(size_t)r].height > 0 ? 1 : 0;
    }
    free -= (int64_t)std::max(n - 1, 0) * GetSpacing(true);
    // Dividing what is left by the ratios left leaves no remainder: 100 over ratios 1, 1, 1 gives
    // 33, 33, 34. If the other rows need more than the rectangle has, ratio rows get height 0.
    for (int32_t r = 0; r < GetRowCount() && ratioSum > 0; ++r) {
        const int64_t ratio = rowRatio[(size_t)r];
        if (ratio <= 0) continue;
        const int64_t height = std::max<int64_t>(free * ratio / ratioSum, 0);
        rows_[(size_t)r].height = ClampGrid(height);
        free -= height;
        ratioSum -= ratio;
    }
}

void ZGridLayout::PlaceMembers(const Columns& cols, int32_t left, int32_t& y) {
    const int32_t gRow = GetSpacing(true), gCol = GetAxisSpacing(false, true);
    std::vector<int64_t> leftEdge((size_t)columns_), rightEdge((size_t)columns_);
    int64_t x = left;
    for (int32_t c = 0; c < columns_; ++c) {
        leftEdge[(size_t)c] = x;
        // Right edges are inclusive: left 0, width 50 and gap 4 give right 49 and put the next
        // column at 54. An unused column adds no gap.
        x += cols.width[(size_t)c] + (cols.used[(size_t)c] ? gCol : 0);
        rightEdge[(size_t)c] = x - gCol - 1;
    }
    int64_t top = y;
    const int32_t rowCount = GetRowCount();
    for (int32_t r = 0; r < rowCount; ++r) {
        const int32_t height = rows_[(size_t)r].height;
        // Rows without height take neither space nor gap, and the members that start in them are
        // not placed.
        if (height <= 0) continue;
        for (int32_t c = 0; c < columns_; ++c) {
            ZControl* member = GetCell(c, r);
            if (!InGrid(member)) continue;
            const int32_t last = std::min(r + GetVerticalSpan(*member) - 1, rowCount - 1);
            int64_t bottom = top + height;
            for (int32_t k = r + 1; k <= last; ++k)
                if (rows_[(size_t)k].height > 0) bottom += gRow + rows_[(size_t)k].height;
            const int32_t lastColumn = c + EffectiveSpan(*member, c) - 1;
            member->PlaceClientControl(ZRect{ClampGrid(leftEdge[(size_t)c]), ClampGrid(top),
                                             ClampGrid(rightEdge[(size_t)lastColumn]),
                                             ClampGrid(bottom - 1)});
        }
        top += (int64_t)height + gRow;
    }
    // The y handed back lies one gap below the last row with height, so whatever uses the
    // remaining rectangle starts spaced.
    y = ClampGrid(top);
}

ZRect ZGridLayout::Arrange(ZControl* control, ZRect rect) {
    (void)control;
    if (rows_.empty()) return rect;
    Columns cols(columns_);
    // Without a measure the members' present widths count. Plastic members use row heights from
    // the previous pass, as ArrangeRows has not run yet.
    ColumnsFromSingles(cols, nullptr);
    WidenForSpansAtArrange(cols);
    std::vector<int64_t> rowRatio((size_t)GetRowCount());
    ArrangeRows(rowRatio);
    if (verticalFill) FillVertically(rect, rowRatio);

    // The free width goes to the ratio columns, each at least as wide as it is.
    int32_t used = 0;
    int64_t free = rect.Width(), ratioSum = 0;
    for (int32_t c = 0; c < columns_; ++c) {
        used += cols.used[(size_t)c] ? 1 : 0;
        if (cols.ratio[(size_t)c] > 0)
            ratioSum += cols.ratio[(size_t)c];
        else
            free -= cols.width[(size_t)c];
    }
    free -= (int64_t)std::max(used - 1, 0) * GetAxisSpacing(false, true);
    for (int32_t c = 0; c < columns_ && ratioSum > 0; ++c) {
        const int64_t ratio = cols.ratio[(size_t)c];
        if (ratio <= 0) continue;
        int64_t& width = cols.width[(size_t)c];
        // free shrinks by what a column really took: 100 with ratios 1 and 1 and own widths 70 and
        // 0 gives 70, then 30.
        width = std::max(width, free * ratio / ratioSum);
        free -= width;
        ratioSum -= ratio;
    }
    // Replaces the heights of plastic-only rows now that the widths are final; it must precede
    // placing.
    SizePlasticRows(cols);
    int32_t y = rect.top;
    PlaceMembers(cols, rect.left, y);
    return ZRect{rect.left, y, rect.right, rect.bottom};
}

uint8_t ZGridLayout::GetResizable() {
    uint8_t result = 0;
    // An axis counts when a visible member both has a ratio on it and reports it resizable.
    // Heights count only with verticalFill, because otherwise Arrange gives ratio rows no extra
    // height.
    for (ZControl* member : cells_) {
        if (!InGrid(member)) continue;
        uint8_t bits = 0;
        member->GetResizable(&bits);
        if (member->LayoutRatio.x > 0 && (bits & 1)) result |= 1;
        if (verticalFill && member->LayoutRatio.y > 0 && (bits & 2)) result |= 2;
    }
    return result;
}
