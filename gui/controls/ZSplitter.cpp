/*
 * Divides a panel into a grid whose track sizes are kept as doubles and cut to whole pixels
 * wherever something is placed. UpdateStyle computes the minimums, fits both track lists to the
 * client area and places the controls. Painting, hit testing and dragging work out bar positions
 * from the same whole sizes, which keeps bars and cells aligned. A left press stores the bars hit,
 * each move shifts length between the two tracks beside them, and the release forgets them. Saved
 * state covers the sizes but not the grid's dimensions, so the grid must exist before LoadState.
 */
#include "gui/controls/ZSplitter.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/ZFormatter.h"
#include "base/ZVariant.h"
#include "gui/markup/ZNameTables.h"
#include "gui/tree/ZStyle.h"
#include "io/ZXMLItem.h"

namespace {

constexpr int32_t kSplitterPlain = 1;          // "nobackground"
constexpr int32_t kSplitterWithBackground = 4; // "control"
constexpr int32_t kBetweenRows = 1;
constexpr int32_t kBetweenColumns = 2;
constexpr int32_t kSplitterCursorCross = 10;
constexpr int32_t kSplitterCursorUpDown = 11;
constexpr int32_t kSplitterCursorLeftRight = 12;

int32_t Whole(double size) {
    // Written as a negation so that NaN also gives 0, along with zero and negative sizes.
    // Fractions are dropped: 120.9 becomes 120.
    if (!(size > 0)) return 0;
    return size >= std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max() : (int32_t)size;
}

// Adds the whole sizes of the first count tracks. Each is truncated before adding, as the layout
// does; truncating the sum instead could differ by some pixels.
int32_t SumWhole(const std::vector<ZSplitter::Track>& tracks, size_t count) {
    int64_t sum = 0;
    for (size_t i = 0; i < count && i < tracks.size(); ++i)
        sum += Whole(tracks[i].size.Get());
    return (int32_t)std::min<int64_t>(sum, std::numeric_limits<int32_t>::max());
}

void SetTrackSize(ZSplitter::Track& track, double size) {
    track.size.Set(size);
    track.changed = true;
}

// Shares the length among the tracks: each raised to its minimum, all
// scaled to the length, then those left below their minimums take it from
// those above theirs when these have enough to give.
void Distribute(std::vector<ZSplitter::Track>& tracks, int32_t length) {
    if (tracks.empty()) return;
    double sum = 0;
    // Counting each track as at least 1 keeps the sum above zero for the division below.
    for (ZSplitter::Track& t : tracks) {
        if (t.size.Get() < t.minimum) SetTrackSize(t, t.minimum);
        sum += std::max(t.size.Get(), 1.0);
    }
    const double target = std::max(length, 0);
    // Sizes of 100 and 300 in a length of 200 become 50 and 150. No track drops below 1, even when
    // the length is zero or negative.
    if (sum != target)
        for (ZSplitter::Track& t : tracks)
            SetTrackSize(t, std::max(std::min(t.size.Get() * target / sum, target), 1.0));
    // In that example, with minimums of 80 and 1, the first track lacks 30 and the second has 149
    // to spare.
    double deficit = 0, excess = 0;
    for (const ZSplitter::Track& t : tracks) {
        const double s = t.size.Get();
        if (s < t.minimum)
            deficit += std::trunc(t.minimum - s);
        else
            excess += s - t.minimum;
    }
    // A shortage under one pixel is ignored. If the spare length cannot cover the shortage, the
    // proportional sizes stay, and some tracks remain under their minimums.
    if (deficit < 1 || excess < deficit) return;
    for (ZSplitter::Track& t : tracks) {
        const double s = t.size.Get();
        if (s < t.minimum) {
            SetTrackSize(t, t.minimum);
        } else {
            // Earlier tracks give first, each down to its minimum at most, until the deficit is
            // used up. The example ends with 80 and 120, still 200 in total.
            const double give = std::min(deficit, s - t.minimum);
            SetTrackSize(t, s - give);
            deficit -= give;
        }
    }
}

// The margin is counted on both sides of the style's thickness: a metric of 4 with a margin of 2
// makes 8. Without a style only the margins remain.
int32_t BarSize(const ZControl& splitter, const char* metric, int32_t margin) {
    ZStyle* style = splitter.GetScaledStyle();
    const int32_t size = style ? style->GetMetric(GetStyleMetricIndex(ZString::FromNarrow(metric))) : 0;
    return size + 2 * margin;
}

// The pattern's placeholder takes the zero-based index, so "row{0}" with 2 gives "row2".
ZHashedName TrackKey(const char* pattern, size_t index) {
    return ZHashedName(ZFormatter(ZString::FromNarrow(pattern)).Arg((int64_t)index).Text());
}

} // namespace

ZSplitter::ZSplitter(ZControl* parent, const ZString& splitterName, bool withBackground)
    : ZPanel(parent, splitterName, withBackground) {
    if (!withBackground) ControlType = kSplitterPlain;
    flags.showsHotState = true;
    flags.helpRoot = true;
    // The cells place the children: their positions say nothing of the size.
    flags.childrenPositionsCount = false;
}

ZSplitter::~ZSplitter() = default;

// --- Grid ---

void ZSplitter::SetGridSize(int32_t columnCount, int32_t rowCount) {
    const size_t newColumns = (size_t)std::clamp(columnCount, 0, kMaximumTracks);
    const size_t newRows = (size_t)std::clamp(rowCount, 0, kMaximumTracks);
    std::vector<Cell> grid(newColumns * newRows);
    // Cells are stored row by row, so a new column count moves them: going from 2 to 3 columns,
    // the first cell of the second row moves from index 2 to 3. The old count is needed for
    // reading, so the track vectors are resized only after this copy. Controls in cells that are
    // cut off are not deleted here.
    for (size_t r = 0; r < std::min(newRows, rows.size()); ++r)
        for (size_t c = 0; c < std::min(newColumns, columns.size()); ++c)
            grid[r * newColumns + c] = cells[r * columns.size() + c];
    cells = std::move(grid);
    columns.resize(newColumns);
    rows.resize(newRows);
    // Before the window's first layout there is nothing to redo. Afterwards the cached minimum
    // size must be dropped, as the number of tracks and bars enters into it.
    if (Window && Window->flags.windowLaidOut) {
        Window->flags.minimumSizeValid = false;
        Window->Repaint();
    }
}

void ZSplitter::SetCell(int32_t column, int32_t row, ZControl* control) {
    if (column < 0 || row < 0 || column >= GetColumnCount() || row >= GetRowCount()) return;
    CellAt(column, row).control = control;
    if (!control) return;
    Track& across = columns[(size_t)column];
    // A size of practically zero means that the track has none yet. The first control with a ratio
    // decides it, and later ones in the same track leave it alone. Clearing a cell keeps the
    // track's size.
    if (across.size.Get() <= 1e-10) SetTrackSize(across, control->LayoutRatio.x);
    Track& down = rows[(size_t)row];
    if (down.size.Get() <= 1e-10) SetTrackSize(down, control->LayoutRatio.y);
}

// The stored pointer is only compared here, not followed. Use the returned pointer instead of
// cell.control wherever the control is accessed.
ZControl* ZSplitter::ControlOf(const Cell& cell) const {
    if (!cell.control) return nullptr;
    // A child deleted on its own leaves its cell empty.
    return std::find(Children.begin(), Children.end(), cell.control) != Children.end() ? cell.control
                                                                                       : nullptr;
}

int32_t ZSplitter::GetColumnBarSize() const {
    return BarSize(*this, "VSplitterSize", barMargin);
}

int32_t ZSplitter::GetRowBarSize() const {
    return BarSize(*this, "HSplitterSize", barMargin);
}

void ZSplitter::ReadProperties(ZXMLItem& element) {
    ZPanel::ReadProperties(element);
    if (element.HasAttribute(ZHashedName("background")))
        ControlType = element.GetAttribute().ToBool() ? kSplitterWithBackground : kSplitterPlain;
    // Missing attributes give a grid of one cell.
    int32_t columnCount = 1, rowCount = 1;
    if (element.HasAttribute(ZHashedName("columns"))) columnCount = element.GetAttribute().ToInt();
    if (element.HasAttribute(ZHashedName("rows"))) rowCount = element.GetAttribute().ToInt();
    SetGridSize(columnCount, rowCount);
    // The children present after the base call fill the cells row by row: with two columns, the
    // third child starts the second row. Children beyond the last cell get none.
    const std::vector<ZControl*> made = Children;
    size_t next = 0;
    for (int32_t r = 0; r < GetRowCount() && next < made.size(); ++r)
        for (int32_t c = 0; c < GetColumnCount() && next < made.size(); ++c)
            SetCell(c, r, made[next++]);
}

// --- Layout ---

void ZSplitter::ComputeMinimums() {
    // Minimums start from 1 on each pass, so a track can also get a lower minimum when its
    // controls shrink.
    for (Track& t : columns)
        t.minimum = 1;
    for (Track& t : rows)
        t.minimum = 1;
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < columns.size(); ++c) {
            Cell& cell = cells[r * columns.size() + c];
            if (ZControl* control = ControlOf(cell)) {
                // The layout border counts on both sides, and the track adds 1: a control at least
                // 100 wide with a border of 5 needs 110, which makes the column's minimum 111.
                // Hidden controls count too.
                cell.minimumWidth = control->MinimumSize.x + 2 * control->EffectiveLayoutBorder.x;
                cell.minimumHeight = control->MinimumSize.y + 2 * control->EffectiveLayoutBorder.y;
            } else {
                cell.minimumWidth = cell.minimumHeight = 1;
            }
            columns[c].minimum = std::max(columns[c].minimum, 1 + cell.minimumWidth);
            rows[r].minimum = std::max(rows[r].minimum, 1 + cell.minimumHeight);
        }
}

void ZSplitter::MeasureContent(int32_t& width, int32_t& height) {
    // Refreshed here because measuring can come before UpdateStyle, and the controls' minimum
    // sizes may have changed since.
    ComputeMinimums();
    // There is one bar fewer than tracks, and none in an empty grid. Column minimums of 111 and 61
    // with a bar of 8 give a width of 180. The sums are 64-bit and capped at the end.
    int64_t w = (int64_t)std::max(GetColumnCount() - 1, 0) * GetColumnBarSize();
    int64_t h = (int64_t)std::max(GetRowCount() - 1, 0) * GetRowBarSize();
    for (const Track& t : columns)
        w += t.minimum;
    for (const Track& t : rows)
        h += t.minimum;
    width = (int32_t)std::min<int64_t>(w, std::numeric_limits<int32_t>::max());
    height = (int32_t)std::min<int64_t>(h, std::numeric_limits<int32_t>::max());
}

uint8_t ZSplitter::GetResizable(uint8_t* bits) {
    uint8_t result = 0;
    for (const Cell& cell : cells)
        if (ZControl* control = ControlOf(cell); control && control->flags.visible) {
            // Bit 1 stands for the width and bit 2 for the height. One visible control with a
            // positive ratio is enough to set a bit.
            if (control->LayoutRatio.x > 0) result |= 1;
            if (control->LayoutRatio.y > 0) result |= 2;
        }
    return *bits = result;
}

void ZSplitter::UpdateStyle() {
    ZPanel::UpdateStyle();
    ComputeMinimums();
    const int32_t columnBar = GetColumnBarSize(), rowBar = GetRowBarSize();
    const ZRect& c = ClientRect;
    // The client rectangle includes its right and bottom edges, hence the 1: from 0 to 499 with
    // one bar of 8 leaves 492 for two columns. On the first layout the sizes are still layout
    // ratios, and this call turns them into pixels.
    Distribute(columns, c.right - c.left + 1 - std::max(GetColumnCount() - 1, 0) * columnBar);
    Distribute(rows, c.bottom - c.top + 1 - std::max(GetRowCount() - 1, 0) * rowBar);
    int32_t x0 = 0;
    for (size_t col = 0; col < columns.size(); ++col) {
        // Cell rectangles include their last pixel. A column of 120 covers 0 to 119, a bar of 8
        // covers 120 to 127, and the next column starts at 128. Dropped fractions can leave a few
        // pixels free at the far edge.
        const int32_t x1 = x0 - 1 + Whole(columns[col].size.Get());
        int32_t y0 = 0;
        for (size_t row = 0; row < rows.size(); ++row) {
            const int32_t y1 = y0 - 1 + Whole(rows[row].size.Get());
            if (ZControl* control = ControlOf(cells[row * columns.size() + col]))
                control->PlaceClientControl(ZRect{x0, y0, x1, y1});
            y0 = y1 + rowBar + 1;
        }
        x0 = x1 + columnBar + 1;
    }
}

// --- Bars ---

std::vector<int32_t> ZSplitter::BarStarts(const std::vector<Track>& tracks, int32_t from, int32_t bar) const {
    std::vector<int32_t> starts;
    int64_t at = from;
    // The last track has no bar after it, so a grid with one track or none yields an empty list.
    for (size_t i = 0; i + 1 < tracks.size(); ++i) {
        at += Whole(tracks[i].size.Get());
        starts.push_back((int32_t)std::clamp<int64_t>(at, INT32_MIN, INT32_MAX));
        at += bar;
    }
    return starts;
}

// Column and row are looked up independently, so a point where two bars cross reports both. An
// offset is written only when its bar is hit; otherwise the caller's value stays. The hit zone
// includes the margins that Paint leaves out.
void ZSplitter::HitBars(ZPoint p, int32_t& column, int32_t& row, int32_t& offsetX, int32_t& offsetY) const {
    column = row = -1;
    const ZRect& c = ClientRect;
    if (p.x < c.left || p.x > c.right || p.y < c.top || p.y > c.bottom) return;
    const int32_t columnBar = GetColumnBarSize(), rowBar = GetRowBarSize();
    const std::vector<int32_t> across = BarStarts(columns, c.left, columnBar);
    for (size_t i = 0; i < across.size(); ++i)
        if (p.x >= across[i] && p.x < across[i] + columnBar) {
            column = (int32_t)i;
            offsetX = p.x - across[i];
            break;
        }
    const std::vector<int32_t> down = BarStarts(rows, c.top, rowBar);
    for (size_t i = 0; i < down.size(); ++i)
        if (p.y >= down[i] && p.y < down[i] + rowBar) {
            row = (int32_t)i;
            offsetY = p.y - down[i];
            break;
        }
}

void ZSplitter::DragTrack(std::vector<Track>& tracks, int32_t index, int32_t pointer, int32_t grab,
                          int32_t from, int32_t bar) {
    // The last track has no neighbour to trade with. The check also covers a grid that was made
    // smaller during a drag.
    if (index < 0 || (size_t)index + 1 >= tracks.size()) return;
    Track& dragged = tracks[(size_t)index];
    Track& next = tracks[(size_t)index + 1];
    // The two tracks keep their combined size, so the bars and cells beyond them do not move.
    const double total = dragged.size.Get() + next.size.Get();
    // Subtracts everything before the track from the pointer. For index 1 with a first track of
    // 120, a bar of 8, a grab of 3 and from 0, a pointer at 351 gives 220.
    double size = (double)pointer - grab - from - SumWhole(tracks, (size_t)index) - (double)index * bar;
    // The track after keeps its minimum first; the dragged one keeps its own over that.
    size = std::min(size, total - next.minimum);
    size = std::max(size, (double)dragged.minimum);
    SetTrackSize(dragged, size);
    SetTrackSize(next, total - size);
}

void ZSplitter::Paint(ZDrawer* drawer) {
    ZStyle* style = GetScaledStyle();
    if (!style) return;
    const ZRect& c = ClientRect;
    const int32_t columnBar = GetColumnBarSize(), rowBar = GetRowBarSize();
    const std::vector<int32_t> across = BarStarts(columns, c.left, columnBar);
    // Trims the margin from both sides, leaving the style's own thickness: a bar of 8 starting at
    // 120 is painted from 122 to 125 with a margin of 2. The last argument marks the bar being
    // dragged.
    for (size_t i = 0; i < across.size(); ++i)
        style->PaintSplitter(
            this, drawer,
            ZRect{across[i] + barMargin, c.top, across[i] + columnBar - 1 - barMargin, c.bottom},
            kBetweenColumns, (int32_t)i == dragColumn);
    const std::vector<int32_t> down = BarStarts(rows, c.top, rowBar);
    for (size_t i = 0; i < down.size(); ++i)
        style->PaintSplitter(this, drawer,
                             ZRect{c.left, down[i] + barMargin, c.right, down[i] + rowBar - 1 - barMargin},
                             kBetweenRows, (int32_t)i == dragRow);
}

// --- Input ---

int32_t ZSplitter::OnEvent(ZInputEvent& event) {
    // Event points are relative to the window, while the bars are computed in the splitter's own
    // coordinates.
    const ZPoint p{event.point.x - Origin.x, event.point.y - Origin.y};
    switch (event.code) {
    case EventLeftDown: {
        int32_t column, row;
        // The grab offsets go straight into the members, so that later moves keep the same point
        // of the bar under the pointer.
        HitBars(p, column, row, grabOffsetX, grabOffsetY);
        if (column < 0 && row < 0) return 1;
        dragColumn = column;
        dragRow = row;
        Invalidate();
        return 1;
    }
    case EventMouseMove:
        if (!flags.leftPressed) return ZPanel::OnEvent(event);
        // Both branches can run in one move: dragging a crossing resizes columns and rows
        // together.
        if (dragColumn >= 0)
            DragTrack(columns, dragColumn, p.x, grabOffsetX, ClientRect.left, GetColumnBarSize());
        if (dragRow >= 0) DragTrack(rows, dragRow, p.y, grabOffsetY, ClientRect.top, GetRowBarSize());
        if (dragColumn >= 0 || dragRow >= 0) Repaint();
        return 1;
    case EventLeftUp:
        dragColumn = dragRow = -1;
        Invalidate();
        return 1;
    default:
        return ZPanel::OnEvent(event);
    }
}

int32_t ZSplitter::GetCursorAt(ZPoint point, ZCursorBitmap** custom) {
    // During a drag the stored bars decide, so the cursor keeps its shape when the pointer runs
    // ahead of a bar held back by a minimum.
    int32_t column = dragColumn, row = dragRow;
    if (column < 0 && row < 0) {
        // These offsets are discarded, which leaves the grab offsets of the press untouched.
        int32_t x = 0, y = 0;
        HitBars(point, column, row, x, y);
    }
    if (column >= 0 && row >= 0) return kSplitterCursorCross;
    if (column >= 0) return kSplitterCursorLeftRight;
    if (row >= 0) return kSplitterCursorUpDown;
    return ZPanel::GetCursorAt(point, custom);
}

// --- State ---

bool ZSplitter::SaveState(ZXMLItem& element) {
    ZPanel::SaveState(element);
    // Sizes are saved with their fractions. LoadState builds its keys from the same two patterns,
    // so they must stay equal in both methods.
    for (size_t i = 0; i < rows.size(); ++i)
        element.SetAttribute(TrackKey("row{0}", i), ZVariant::FromDouble(rows[i].size.Get()));
    for (size_t i = 0; i < columns.size(); ++i)
        element.SetAttribute(TrackKey("columns{0}", i), ZVariant::FromDouble(columns[i].size.Get()));
    return true;
}

void ZSplitter::LoadState(ZXMLItem& element) {
    ZPanel::LoadState(element);
    const auto load = [&](std::vector<Track>& tracks, const char* pattern) {
        // Only tracks of the present grid are looked up. Saved entries beyond it are ignored, and
        // tracks without an entry keep their size. The next layout scales the loaded sizes to the
        // current length, so state saved at another window size still fits.
        for (size_t i = 0; i < tracks.size(); ++i) {
            const ZHashedName key = TrackKey(pattern, i);
            if (element.HasAttribute(key)) {
                // A damaged file's size that is no finite length keeps the present one.
                const double size = element.GetAttribute().ToDouble();
                if (std::isfinite(size) && size >= 0) tracks[i].size.Set(size);
            }
            tracks[i].changed = true;
        }
    };
    load(rows, "row{0}");
    load(columns, "columns{0}");
}
