#pragma once
// ZGridLayout: members in a table of cells filled row by row, columns as
// wide as their widest member, rows as high as their highest, with
// horizontal and vertical spans and stretch ratios. Like a top side layout
// it takes its rows from the top of the rectangle and hands on the rest.

#include <cstdint>
#include <vector>

#include "base/ZArray.h"
#include "gui/tree/ZLayout.h"

class ZGridLayout : public ZLayout {
public:
    // Layout files may ask for any number of columns; the table is held to this.
    static constexpr int32_t kMaxColumns = 4096;
    static constexpr int32_t kMaxVerticalSpan = 32767;

    ZGridLayout(ZControl* owner, int32_t columns);

    // The layout attributes, then "columns" (rebuilds the cells, empty) and "verticalfill".
    void ReadProperties(ZXMLItem& element) override;
    // "hspan" (moves the cursor past the spanned cells) and "vspan".
    void ReadControlProperties(ZControl* member, ZXMLItem& element) override;
    void RemoveControl(ZControl* control) override;
    // Puts the member into the cursor cell and moves the cursor on.
    void InsertControl(ZControl* control) override;
    void SetSpan(ZControl* control, int32_t span, bool advance) override;
    ZRect Arrange(ZControl* control, ZRect rect) override;
    void ComputeSize(ZControl* control, ZLayoutAccumulators& acc, const ZLayoutMeasure& measure) override;
    uint8_t GetResizable() override;

    // Puts the member into a cell; a member already there leaves the layout.
    void PutControl(ZControl* member, int32_t column, int32_t row);
    void SetColumns(int32_t columns);
    void AdvanceCursor();

    int32_t GetColumns() const { return columns_; }
    int32_t GetRowCount() const { return (int32_t)rows_.size(); }
    int32_t GetCursorRow() const { return cursorRow_; }
    int32_t GetCursorColumn() const { return cursorColumn_; }
    ZControl* GetCell(int32_t column, int32_t row) const { return cells_[column + columns_ * row]; }
    int32_t GetRowHeight(int32_t row) const { return rows_[(size_t)row].height; }

    // The spans a grid keeps in a member's LayoutSpace (low half horizontal).
    static int32_t GetHorizontalSpan(const ZControl& member);
    static int32_t GetVerticalSpan(const ZControl& member);
    static void SetSpans(ZControl& member, int32_t horizontal, int32_t vertical);

    bool verticalFill = false;

private:
    struct Row {
        int32_t height = 0;
        bool plasticOnly = false;
    };
    // Per-column working values of one size computation or arrangement.
    struct Columns {
        std::vector<int64_t> width, ratio;
        std::vector<bool> used;
        explicit Columns(int32_t n) : width((size_t)n), ratio((size_t)n), used((size_t)n) {}
    };

    void AddRow();
    int32_t EffectiveSpan(const ZControl& member, int32_t column) const;
    int32_t MaxSpan() const;
    void MeasureRows(const ZLayoutMeasure& m);
    void ColumnsFromSingles(Columns& cols, const ZLayoutMeasure* m);
    void WidenForSpans(Columns& cols, const ZLayoutMeasure& m);
    void WidenForSpansAtArrange(Columns& cols);
    void SizePlasticRows(const Columns& cols);
    void ArrangeRows(std::vector<int64_t>& rowRatio);
    void FillVertically(const ZRect& rect, const std::vector<int64_t>& rowRatio);
    void PlaceMembers(const Columns& cols, int32_t left, int32_t& y);

    int32_t columns_;
    int32_t cursorRow_ = 0;
    int32_t cursorColumn_ = 0;
    std::vector<Row> rows_;
    ZSmallArray<ZControl*, 64> cells_; // columns_ x rows, row-major; none for an empty cell
};
