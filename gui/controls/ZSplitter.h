#pragma once
// ZSplitter: a panel that lays its children out in a grid of cells whose
// column widths and row heights the user changes by dragging the bars
// between them. The first layout turns the children's layout ratios into
// proportional sizes; every later one scales the present sizes to the new
// length, each track kept at its minimum where it can be. The sizes persist
// in the window state.

#include <cstdint>
#include <vector>

#include "gui/controls/ZPanel.h"
#include "values/ZValue.h"

class ZSplitter : public ZPanel {
public:
    // One column or row. The size may be bound to someone else's double,
    // which must then outlive the splitter.
    struct Track {
        ZValueRef<double> size{0.0};
        bool changed = true;
        int32_t minimum = 1; // computed by each layout
        bool flexible = true;
    };
    struct Cell {
        int32_t minimumWidth = 0;
        int32_t minimumHeight = 0;
        ZControl* control = nullptr; // a child, not owned
    };

    ZSplitter(ZControl* parent, const ZString& name, bool withBackground);
    ~ZSplitter() override;

    void ReadProperties(ZXMLItem& element) override;
    void MeasureContent(int32_t& width, int32_t& height) override;
    uint8_t GetResizable(uint8_t* bits) override;
    void UpdateStyle() override;
    void Paint(ZDrawer* drawer) override;
    void WriteHelp(ZXMLItem& element) override { ZControl::WriteHelp(element); }
    bool HasClassHelp() override { return true; }
    int32_t OnEvent(ZInputEvent& event) override;
    int32_t GetCursorAt(ZPoint point, ZCursorBitmap** custom) override;
    bool SaveState(ZXMLItem& element) override;
    void LoadState(ZXMLItem& element) override;

    // Keeps the cells that remain; relays the window out when it is shown.
    void SetGridSize(int32_t columnCount, int32_t rowCount);
    // The control (or none) goes into the cell; an unsized track takes the
    // control's layout ratio along it.
    void SetCell(int32_t column, int32_t row, ZControl* control);

    int32_t GetColumnCount() const { return (int32_t)columns.size(); }
    int32_t GetRowCount() const { return (int32_t)rows.size(); }
    Cell& CellAt(int32_t column, int32_t row) { return cells[(size_t)row * columns.size() + (size_t)column]; }
    // Thickness of the bars between columns and between rows.
    int32_t GetColumnBarSize() const;
    int32_t GetRowBarSize() const;

    // Grids beyond this many columns or rows are cut to it.
    static constexpr int32_t kMaximumTracks = 1024;

    std::vector<Cell> cells; // row by row
    std::vector<Track> rows;
    std::vector<Track> columns;
    int32_t dragColumn = -1;
    int32_t dragRow = -1;
    int32_t grabOffsetX = 0;
    int32_t grabOffsetY = 0;
    int32_t barMargin = 2;

private:
    // The control of a cell while it is still one of the children.
    ZControl* ControlOf(const Cell& cell) const;
    // Minimums of the cells and the tracks, from the controls' minimum sizes.
    void ComputeMinimums();
    // Start of the bar after each track, in the splitter's coordinates.
    std::vector<int32_t> BarStarts(const std::vector<Track>& tracks, int32_t from, int32_t bar) const;
    // The bars under a point of the splitter: column and row, -1 for none.
    void HitBars(ZPoint point, int32_t& column, int32_t& row, int32_t& offsetX, int32_t& offsetY) const;
    void DragTrack(std::vector<Track>& tracks, int32_t index, int32_t pointer, int32_t grab, int32_t from,
                   int32_t bar);
};
