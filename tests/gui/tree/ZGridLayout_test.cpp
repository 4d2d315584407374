/*
 * Checks how a grid layout places its members in cells, shares out width and height, and keeps its
 * insertion cursor. A table of arrangements runs at two scales through ComputeMinimumSize and then
 * Arrange, comparing the totals, the rectangle left over and each member's cell. The other tests
 * cover the cursor, attributes read from XML elements, limits on columns and spans, very large
 * ratios and the resizable bits. Rectangles are inclusive throughout: a width of 60 starting at 0
 * ends at 59.
 */
#include "gui/tree/ZGridLayout.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "io/ZXMLItem.h"
#include "tests/support/ZTestStyle.h"

namespace {

class Grid : public ::testing::Test {
protected:
    void SetUp() override {
        root.flags.root = true;
        window = std::make_unique<ZGenericControl>(&root, ZString("W"));
        window->Style = &style;
        SetScale(1);
    }
    // The gaps grow along with the scale, which lets a table case hold its lengths once and
    // multiply them. The two gaps differ, so a mix-up of rows and columns changes the result.
    void SetScale(int32_t s) {
        style.scale = s;
        style.metrics[kMetricDefLayoutSpace] = 4 * s;     // between rows
        style.metrics[kMetricDefGridLayoutSpace] = 6 * s; // between columns
    }
    ZGenericControl* Member(int32_t width, int32_t height, int32_t ratioX = 0, int32_t ratioY = 0) {
        auto* c = new ZGenericControl(window.get(), ZString("M"));
        c->Size = ZPoint{width, height};
        c->LayoutRatio = ZPoint{ratioX, ratioY};
        c->LayoutPlacement = 16; // the member's rectangle is its cell
        return c;
    }
    // Turns position and size into an inclusive rectangle, hence the -1 on the far edges.
    static ZRect Cell(const ZControl* c) {
        return ZRect{c->Position.x, c->Position.y, c->Position.x + c->Size.x - 1,
                     c->Position.y + c->Size.y - 1};
    }
    ZControl root;
    ZTestStyle style;
    std::unique_ptr<ZGenericControl> window;
};

// One member of a table case; lengths at scale 1.
struct CaseMember {
    int32_t width, height, ratioX, ratioY;
    int32_t minimumWidth = 0;
    int32_t hspan = 1, vspan = 1;
    bool visible = true;
    int32_t column = -1, row = -1; // -1: inserted at the cursor
    ZRect cell = {};               // expected; empty when not placed
};

// The last three fields are results: restTop is the first free y below the grid, and
// consumedHeight counts the gap after each row that is shown, the last one included.
struct GridCase {
    std::string name;
    int32_t columns;
    bool verticalFill;
    ZRect rect;
    std::vector<CaseMember> members;
    int32_t restTop;
    int32_t minimumWidth, consumedHeight;
};

// The far edges are scaled as exclusive ends and then stepped back: 59 at scale 2 becomes 60 * 2 -
// 1 = 119, where plain doubling would give 118 and lose a pixel.
ZRect Scaled(const ZRect& r, int32_t s) {
    return ZRect{r.left * s, r.top * s, (r.right + 1) * s - 1, (r.bottom + 1) * s - 1};
}

// In the first case the edit starts at 60 + 6 = 66 and takes the rest up to 299, but the minimum
// width counts only its minimum: 60 + 6 + 40 = 106. In the span case the wide member needs 300
// while its columns have 50 + 150, so the missing 100 is split evenly into 100 and 200, and the
// gap comes on top: 306. In the hidden case the middle row takes neither height nor gap, so the
// last member starts at 24.
const std::vector<GridCase>& Cases() {
    static const std::vector<GridCase> cases = {
        {"LabelAndStretchedEdit",
         2,
         false,
         {0, 0, 299, 199},
         {{60, 20, 0, 0, 0, 1, 1, true, -1, -1, {0, 0, 59, 19}},
          {10, 20, 100, 0, 40, 1, 1, true, -1, -1, {66, 0, 299, 19}}},
         24,
         106,
         24},
        {"RowWideMemberThenNextRow",
         2,
         false,
         {0, 0, 299, 199},
         {{100, 20, 0, 0, 0, 2, 1, true, -1, -1, {0, 0, 125, 19}},
          {50, 20, 0, 0, 0, 1, 1, true, -1, -1, {0, 24, 49, 43}},
          {70, 20, 0, 0, 0, 1, 1, true, -1, -1, {56, 24, 125, 43}}},
         48,
         126,
         48},
        {"SpanWiderThanItsColumns",
         2,
         false,
         {0, 0, 399, 199},
         {{300, 20, 0, 0, 0, 2, 1, true, -1, -1, {0, 0, 305, 19}},
          {50, 20, 0, 0, 0, 1, 1, true, -1, -1, {0, 24, 99, 43}},
          {150, 20, 0, 0, 0, 1, 1, true, -1, -1, {106, 24, 305, 43}}},
         48,
         306,
         48},
        {"VerticalFillGivesTheRatioRowTheRest",
         1,
         true,
         {0, 0, 99, 199},
         {{50, 20, 0, 0, 0, 1, 1, true, -1, -1, {0, 0, 49, 19}},
          {50, 20, 0, 100, 0, 1, 1, true, -1, -1, {0, 24, 49, 199}}},
         204,
         50,
         48},
        {"WithoutVerticalFillRowsKeepTheirHeights",
         1,
         false,
         {0, 0, 99, 199},
         {{50, 20, 0, 0, 0, 1, 1, true, -1, -1, {0, 0, 49, 19}},
          {50, 20, 0, 100, 0, 1, 1, true, -1, -1, {0, 24, 49, 43}}},
         48,
         50,
         48},
        {"HiddenMembersNeitherWidenNorTakeRows",
         2,
         false,
         {0, 0, 299, 199},
         {{50, 20, 0, 0, 0, 1, 1, true, -1, -1, {0, 0, 49, 19}},
          {300, 20, 0, 0, 0, 1, 1, false, -1, -1, {}},
          {40, 30, 0, 0, 0, 1, 1, false, -1, -1, {}},
          {40, 20, 0, 0, 0, 1, 1, false, -1, -1, {}},
          {30, 10, 0, 0, 0, 1, 1, true, -1, -1, {0, 24, 49, 33}}},
         38,
         50,
         38},
        {"VerticalSpanCoversBothRowsAndTheGap",
         2,
         false,
         {0, 0, 299, 199},
         {{40, 60, 0, 0, 0, 1, 2, true, 0, 0, {0, 0, 39, 43}},
          {50, 20, 0, 0, 0, 1, 1, true, 1, 0, {46, 0, 95, 19}},
          {50, 20, 0, 0, 0, 1, 1, true, 1, 1, {46, 24, 95, 43}}},
         48,
         96,
         48},
    };
    return cases;
}

TEST_F(Grid, TableOfArrangementsAndSizesAtScalesOneAndTwo) {
    for (const int32_t s : {1, 2})
        for (const GridCase& k : Cases()) {
            SCOPED_TRACE(k.name + " at scale " + std::to_string(s));
            // Members of the previous case must go before the next grid is made in the same
            // window.
            window->DeleteChildren(0);
            SetScale(s);
            auto* grid = ZLayout::Make<ZGridLayout>(window.get(), k.columns);
            grid->verticalFill = k.verticalFill;
            std::vector<ZControl*> members;
            for (const CaseMember& m : k.members) {
                ZGenericControl* c = Member(m.width * s, m.height * s, m.ratioX, m.ratioY);
                c->MinimumSize.x = m.minimumWidth * s;
                c->MinimumSize.y = m.height * s;
                c->flags.visible = m.visible;
                // A marker position: a member that Arrange skips still has it afterwards.
                c->Position = ZPoint{-777, -777};
                if (m.column >= 0) {
                    // A cell can only be named once its row exists, so the cursor is moved on
                    // until the table has enough rows.
                    while (grid->GetRowCount() <= m.row)
                        grid->AdvanceCursor();
                    grid->PutControl(c, m.column, m.row);
                } else {
                    grid->InsertControl(c);
                }
                // The span is set after the insertion and still has to move the cursor past the
                // extra columns; otherwise the member after a row-wide one would land beneath it
                // instead of in the next row.
                if (m.hspan > 1) grid->SetSpan(c, m.hspan, true);
                if (m.vspan > 1) ZGridLayout::SetSpans(*c, m.hspan, m.vspan);
                members.push_back(c);
            }
            ZLayoutAccumulators acc;
            grid->ComputeMinimumSize(window.get(), acc);
            EXPECT_EQ(acc.innerMinimumWidth, k.minimumWidth * s);
            EXPECT_EQ(acc.consumedHeight, k.consumedHeight * s);
            // The height is reported through consumedHeight alone, so this total stays 0.
            EXPECT_EQ(acc.innerMinimumHeight, 0);
            const ZRect rest = grid->Arrange(window.get(), Scaled(k.rect, s));
            // Only the top edge moves. With vertical fill the rows use all 200 pixels and the
            // final gap still counts, so the top is 204, below the bottom edge at 199, and nothing
            // is left for a later layout.
            EXPECT_EQ(rest, (ZRect{k.rect.left * s, k.restTop * s, Scaled(k.rect, s).right,
                                   Scaled(k.rect, s).bottom}));
            for (size_t i = 0; i < members.size(); ++i) {
                SCOPED_TRACE("member " + std::to_string(i));
                if (k.members[i].cell.IsEmpty())
                    EXPECT_EQ(members[i]->Position, (ZPoint{-777, -777}));
                else
                    EXPECT_EQ(Cell(members[i]), Scaled(k.members[i].cell, s));
            }
        }
}

TEST_F(Grid, CursorFillsRowsLeftToRightAndOpensRows) {
    auto* grid = ZLayout::Make<ZGridLayout>(window.get(), 2);
    std::vector<ZControl*> c;
    for (int i = 0; i < 6; ++i) {
        c.push_back(Member(10, 10));
        grid->InsertControl(c.back());
    }
    // GetCell takes the column first, then the row, so the sixth member sits at 1,2. The cursor
    // already points to row 3 while only three rows exist: a row is added when a member needs it,
    // not when the previous one fills up.
    EXPECT_EQ(grid->GetRowCount(), 3);
    EXPECT_EQ(grid->GetCell(1, 2), c[5]);
    EXPECT_EQ(grid->GetCursorRow(), 3); // the next member opens a row
    c.push_back(Member(10, 10));
    grid->InsertControl(c.back());
    EXPECT_EQ(grid->GetRowCount(), 4);
    EXPECT_EQ(grid->GetCell(0, 3), c[6]);
    // Removing empties the cell; the next member still goes to the cursor.
    grid->RemoveControl(c[2]);
    EXPECT_EQ(grid->GetCell(0, 1), nullptr);
    EXPECT_EQ(c[2]->OwnerLayout, nullptr);
    ZControl* late = Member(10, 10);
    grid->InsertControl(late);
    // The gap left at 0,1 isn't reused; the cursor stood at column 1 of row 3. The count is back
    // at 7 after one removal and one insertion.
    EXPECT_EQ(grid->GetCell(1, 3), late);
    EXPECT_EQ(grid->Count(), 7);
    // A control put where another sits pushes that one out of the layout.
    grid->PutControl(c[0], 1, 0);
    EXPECT_EQ(grid->GetCell(0, 0), nullptr);
    EXPECT_EQ(grid->GetCell(1, 0), c[0]);
    EXPECT_EQ(c[1]->OwnerLayout, nullptr);
}

// Returns the element so that calls can be nested to set several attributes. Values go in as text,
// the form a layout file gives them.
ZXMLItem& Element(ZXMLItem& e, const char* name, const char* value) {
    e.SetAttribute(ZHashedName::FromNarrow(name), ZVariant(ZString::FromNarrow(value)));
    return e;
}

TEST_F(Grid, ColumnsFromTheElementRebuildTheCellsEmpty) {
    auto* grid = ZLayout::Make<ZGridLayout>(window.get(), 1);
    ZControl* a = Member(10, 10);
    grid->InsertControl(a);
    ZXMLItem e(ZString("grid"));
    grid->ReadProperties(Element(Element(e, "columns", "3"), "verticalfill", "1"));
    EXPECT_EQ(grid->GetColumns(), 3);
    EXPECT_TRUE(grid->verticalFill);
    EXPECT_EQ(grid->GetCell(0, 0), nullptr);
    EXPECT_EQ(a->OwnerLayout, grid); // still a member, without a cell
    // Changing the column count doesn't rewind the cursor: it stays at the start of row 1, where
    // the insertion into the single-column grid left it.
    EXPECT_EQ(grid->GetCursorRow(), 1);
    EXPECT_EQ(grid->GetCursorColumn(), 0);
}

// Layout files may carry any integers: no count of columns or span leaves a
// member outside the table or runs the cursor far.
TEST_F(Grid, OutOfRangeColumnsAndSpansAreHeldToTheTable) {
    for (const char* columns : {"0", "-5"}) {
        auto* grid = ZLayout::Make<ZGridLayout>(window.get(), 2);
        ZXMLItem e(ZString("grid"));
        grid->ReadProperties(Element(e, "columns", columns));
        // Zero and negative counts become one column, so the first insertion always finds a cell.
        EXPECT_EQ(grid->GetColumns(), 1);
        ZControl* a = Member(10, 10);
        grid->InsertControl(a);
        EXPECT_EQ(grid->GetCell(0, 0), a);
    }
    auto* grid = ZLayout::Make<ZGridLayout>(window.get(), 3);
    ZXMLItem huge(ZString("grid"));
    grid->ReadProperties(Element(huge, "columns", "2147483647"));
    EXPECT_EQ(grid->GetColumns(), ZGridLayout::kMaxColumns);
    grid->SetColumns(3);

    struct Span {
        const char *hspan, *vspan;
        int32_t h, v, cursorColumn, cursorRow;
    };
    // The cursor moves by the held span, not by the text: span 2 leaves it at column 2, while 99
    // is cut to the 3 columns and wraps it to column 0 of row 1.
    const Span spans[] = {{"0", "0", 1, 1, 1, 0},
                          {"-7", "-7", 1, 1, 1, 0},
                          {"2", "3", 2, 3, 2, 0},
                          {"99", "40000", 3, ZGridLayout::kMaxVerticalSpan, 0, 1},
                          {"2147483647", "2147483647", 3, ZGridLayout::kMaxVerticalSpan, 0, 1}};
    for (const Span& k : spans) {
        SCOPED_TRACE(std::string(k.hspan) + " " + k.vspan);
        window->DeleteChildren(0);
        grid = ZLayout::Make<ZGridLayout>(window.get(), 3);
        ZControl* a = Member(10, 10);
        grid->InsertControl(a);
        ZXMLItem e(ZString("control"));
        // Read after the insertion, which had already moved the cursor by one column; the new span
        // has to correct that position.
        grid->ReadControlProperties(a, Element(Element(e, "hspan", k.hspan), "vspan", k.vspan));
        EXPECT_EQ(ZGridLayout::GetHorizontalSpan(*a), k.h);
        EXPECT_EQ(ZGridLayout::GetVerticalSpan(*a), k.v);
        EXPECT_EQ(grid->GetCursorColumn(), k.cursorColumn);
        EXPECT_EQ(grid->GetCursorRow(), k.cursorRow);
        // A large vertical span is stored on the control but adds no rows to the table.
        EXPECT_LE(grid->GetRowCount(), 2);
        grid->Arrange(window.get(), ZRect{0, 0, 99, 99}); // spans past the last row stop there
        EXPECT_EQ(a->Position.y, 0);
    }
}

// The ratios add up to 4294967295, more than a 32-bit signed integer holds, so sums and products
// need a wider type.
TEST_F(Grid, HugeRatiosShareWithoutOverflow) {
    auto* grid = ZLayout::Make<ZGridLayout>(window.get(), 3);
    ZControl* a = Member(0, 10, INT_MAX);
    ZControl* b = Member(0, 10, INT_MAX);
    ZControl* c = Member(0, 10, 1);
    for (ZControl* m : {a, b, c})
        grid->InsertControl(m);
    // These minimums count in ComputeMinimumSize, not in Arrange, which gives both columns about
    // 500 pixels.
    a->MinimumSize.x = b->MinimumSize.x = 1000000;
    grid->Arrange(window.get(), ZRect{0, 0, 1011, 99});
    // 1000 free: 1000 * max / (2 max + 1), then the rest by the remaining ratios.
    EXPECT_EQ(a->Size.x, 499);
    EXPECT_EQ(b->Size.x, 500);
    EXPECT_EQ(c->Position.x, 1011);
    EXPECT_EQ(c->Size.x, 1);
    ZLayoutAccumulators acc;
    grid->ComputeMinimumSize(window.get(), acc);
    EXPECT_GT(acc.innerMinimumWidth, 2000000);
}

TEST_F(Grid, ResizableBitsFromStretchedMembers) {
    auto* grid = ZLayout::Make<ZGridLayout>(window.get(), 2);
    ZControl* a = Member(10, 10, 0, 100);
    grid->InsertControl(a);
    // A stretch ratio alone sets no bit; the member itself must also report that it can be
    // resized.
    EXPECT_EQ(grid->GetResizable(), 0);
    struct Stretchy : ZGenericControl {
        using ZGenericControl::ZGenericControl;
        uint8_t GetResizable(uint8_t* bits) override { return *bits = 3; }
    };
    auto* s = new Stretchy(window.get(), ZString("S"));
    s->LayoutRatio = ZPoint{100, 100};
    grid->InsertControl(s);
    // The member offers both bits, but without vertical fill rows keep their heights, so only the
    // width bit, 1, passes. Vertical fill lets the height bit, 2, through as well.
    EXPECT_EQ(grid->GetResizable(), 1);
    grid->verticalFill = true;
    EXPECT_EQ(grid->GetResizable(), 3);
    s->flags.visible = false;
    // A hidden member contributes nothing, even with vertical fill still on.
    EXPECT_EQ(grid->GetResizable(), 0);
}

} // namespace
