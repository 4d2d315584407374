#pragma once
// The tree of a parsed markup document: blocks stacked from top to bottom
// (paragraphs, table rows, lines, rectangles, indicators), rows of cells side
// by side, cells holding blocks again, and paragraphs of styled text runs,
// some of which carry an inline image. Every element measures itself for a
// width, is laid out for a size (storing its height) and paints through a
// ZDrawer; painting reads the heights of the last layout.

#include <cstdint>
#include <memory>
#include <vector>

#include "base/ZColor.h"
#include "base/ZGeometry.h"
#include "base/ZString.h"
#include "graphics/ZDrawerServices.h"

class ZDrawer;
class ZFont;
class ZStmlDocument;

// A requested length: pixels (scaled by the drawer), a percentage of the
// space at hand, or a style metric.
struct ZStmlSize {
    enum Kind : int32_t { kPixels = 0, kPercent = 1, kMetric = 2 };
    int32_t kind = kPixels;
    int32_t value = 0;
    int32_t metric = 0;

    // Pixels above 0 or a metric: a length that does not depend on the space.
    bool IsFixed() const { return kind == kMetric || (kind == kPixels && value > 0); }
    bool IsSet() const { return kind == kMetric || value > 0; }
};

// An empty text is 0 pixels; a text that does not start with a digit names a
// style metric; otherwise its leading number, a percentage when the text
// holds '%' anywhere.
ZStmlSize ReadStmlSize(const ZString& text);

// What every element operation works with.
struct ZStmlContext {
    // A font index of -1 becomes 0; a colour with alpha 0 becomes the
    // drawer's colour 0.
    ZStmlContext(const ZStmlDocument* document, ZDrawer& drawer, int32_t fontIndex, ZColor color);

    const ZStmlDocument* document; // its image table; may be null
    ZDrawer& drawer;
    int32_t fontIndex;
    ZColor color;

    ZFont* Font(int32_t index) const;
    // The line height of the font, 0 without a face.
    int32_t LineHeight(int32_t index) const;
    // The scaled length of a size that does not depend on the space (pixels
    // through ScaleX or ScaleY, or the metric).
    int32_t FixedLength(const ZStmlSize& size, bool vertical) const;
};

class ZStmlElement {
public:
    virtual ~ZStmlElement() = default;
    virtual std::unique_ptr<ZStmlElement> Clone() const = 0;
    // Lays out for the size, stores the height and returns it.
    virtual int32_t Layout(ZStmlContext& c, int32_t width, int32_t height) = 0;
    // The height at the width; widest (when given) gets the width used.
    virtual int32_t GetHeightForWidth(ZStmlContext& c, int32_t width, int32_t* widest) = 0;
    virtual int32_t GetMinimumWidth(ZStmlContext& c) = 0;
    virtual int32_t GetNaturalHeight(ZStmlContext& c) = 0;
    virtual void Paint(ZStmlContext& c, const ZRect& rect, bool inverted) = 0;
    virtual bool CanWrap() const = 0;

    // The invert, fill-alpha and fill background of the block, with an
    // outline of border pixels; returns whether the content is inverted.
    bool PaintBackground(ZStmlContext& c, ZRect rect, bool inverted, int32_t border,
                         uint8_t borderAlpha) const;

    int32_t height = 0; // written by Layout
    bool invert = false;
    uint8_t fillAlpha = 0;
    ZColor fillColor{0x00FFFFFFu}; // alpha 0: no fill
};

// Blocks from top to bottom.
class ZStmlContainer : public ZStmlElement {
public:
    ZStmlContainer() = default;
    ZStmlContainer(const ZStmlContainer& other);
    ZStmlContainer& operator=(const ZStmlContainer&) = delete;

    std::unique_ptr<ZStmlElement> Clone() const override;
    int32_t Layout(ZStmlContext& c, int32_t width, int32_t height) override;
    int32_t GetHeightForWidth(ZStmlContext& c, int32_t width, int32_t* widest) override;
    int32_t GetMinimumWidth(ZStmlContext& c) override;
    int32_t GetNaturalHeight(ZStmlContext& c) override;
    void Paint(ZStmlContext& c, const ZRect& rect, bool inverted) override;
    bool CanWrap() const override;

    // Each child in its laid-out height, from the top.
    void PaintChildren(ZStmlContext& c, const ZRect& rect, bool inverted);
    ZStmlElement* Add(std::unique_ptr<ZStmlElement> child);

    std::vector<std::unique_ptr<ZStmlElement>> children;
};

class ZStmlCell : public ZStmlContainer {
public:
    enum VAlign : int32_t { kTop = 0, kCenter = 1, kBottom = 2 };

    ZStmlCell() { width.kind = ZStmlSize::kPercent; }
    std::unique_ptr<ZStmlElement> Clone() const override;
    int32_t Layout(ZStmlContext& c, int32_t width, int32_t height) override;
    int32_t GetHeightForWidth(ZStmlContext& c, int32_t width, int32_t* widest) override;
    int32_t GetMinimumWidth(ZStmlContext& c) override;
    int32_t GetNaturalHeight(ZStmlContext& c) override;
    void Paint(ZStmlContext& c, const ZRect& rect, bool inverted) override;

    // Padding plus border, scaled, on one side.
    int32_t Inset(ZStmlContext& c) const;
    bool IsPercent() const { return !autosize && width.kind == ZStmlSize::kPercent; }

    int32_t computedWidth = 0;
    int32_t share = 0; // the percentage in effect: its own, or a share of what is left
    ZStmlSize width;   // 0 %: an equal share of the width left
    int16_t padding = 2;
    uint8_t borderAlpha = 255;
    int16_t border = 0;
    int32_t valign = kTop;
    bool autosize = false;
};

class ZStmlRow : public ZStmlElement {
public:
    ZStmlRow() = default;
    ZStmlRow(const ZStmlRow& other);
    ZStmlRow& operator=(const ZStmlRow&) = delete;

    std::unique_ptr<ZStmlElement> Clone() const override;
    int32_t Layout(ZStmlContext& c, int32_t width, int32_t height) override;
    int32_t GetHeightForWidth(ZStmlContext& c, int32_t width, int32_t* widest) override;
    int32_t GetMinimumWidth(ZStmlContext& c) override;
    int32_t GetNaturalHeight(ZStmlContext& c) override;
    void Paint(ZStmlContext& c, const ZRect& rect, bool inverted) override;
    bool CanWrap() const override;

    // Widths of autosize and fixed cells and the percentages of the others;
    // returns the sum of the fixed widths.
    int32_t MeasureFixedCells(ZStmlContext& c);
    // Every cell's width for the inner width.
    void AssignCellWidths(ZStmlContext& c, int32_t width);
    // Padding plus border, scaled, on one side; all spaces between cells.
    int32_t Inset(ZStmlContext& c) const;
    int32_t Spacing() const;

    std::vector<std::unique_ptr<ZStmlCell>> cells;
    ZStmlSize rowHeight;
    int16_t padding = 0;
    uint8_t borderAlpha = 255;
    int16_t border = 0;
    int16_t cellSpacing = 0;
};

class ZStmlInlineElement;

// One stretch of a paragraph in one style; an inline element's run holds
// one space.
struct ZStmlRun {
    ZStmlRun() = default;
    ZStmlRun(const ZStmlRun& other);
    ZStmlRun& operator=(const ZStmlRun&) = delete;
    ZStmlRun(ZStmlRun&&) noexcept;
    ZStmlRun& operator=(ZStmlRun&&) noexcept;
    ~ZStmlRun();

    std::unique_ptr<ZStmlInlineElement> element;
    ZString text;
    int32_t font = -1;
    int32_t colorIndex = -1;
    ZColor explicitColor{0xFFFFFFFFu}; // alpha 0: the colour index applies
    uint8_t alpha = 255;
    bool inverse = false;
};

class ZStmlParagraph : public ZStmlElement {
public:
    std::unique_ptr<ZStmlElement> Clone() const override;
    int32_t Layout(ZStmlContext& c, int32_t width, int32_t height) override;
    int32_t GetHeightForWidth(ZStmlContext& c, int32_t width, int32_t* widest) override;
    int32_t GetMinimumWidth(ZStmlContext& c) override;
    int32_t GetNaturalHeight(ZStmlContext& c) override;
    void Paint(ZStmlContext& c, const ZRect& rect, bool inverted) override;
    bool CanWrap() const override { return (layoutFlags & 0x10) == 0; }

    // The line height of the first run's font.
    int32_t FirstLineHeight(ZStmlContext& c) const;

    std::vector<ZStmlRun> runs;
    uint8_t layoutFlags = 0; // text layout flags: alignment, 0x10 single line
};

// An element of a requested size, placed in the space it gets.
class ZStmlInlineElement : public ZStmlElement {
public:
    enum Align : int32_t { kStart = 0, kCenter = 1, kEnd = 2 };

    int32_t Layout(ZStmlContext& c, int32_t width, int32_t height) override;
    int32_t GetHeightForWidth(ZStmlContext& c, int32_t width, int32_t* widest) override;
    int32_t GetMinimumWidth(ZStmlContext& c) override;
    int32_t GetNaturalHeight(ZStmlContext& c) override;
    void Paint(ZStmlContext& c, const ZRect& rect, bool inverted) override;
    bool CanWrap() const override { return false; }

    virtual ZSize NaturalSize(ZStmlContext& c) = 0;
    virtual void PaintContent(ZStmlContext& c, const ZRect& box, bool inverted) = 0;

    // The natural height, raised to a requested pixel or metric height.
    int32_t BlockHeight(ZStmlContext& c);

    ZStmlSize width;
    ZStmlSize heightRequest;
    int32_t halign = kStart;
    int32_t valign = kCenter;
};

class ZStmlImage : public ZStmlInlineElement {
public:
    enum Kind : int32_t { kNone = -1, kById = 0, kStdIcon = 1, kStdBitmap = 2 };

    std::unique_ptr<ZStmlElement> Clone() const override { return std::make_unique<ZStmlImage>(*this); }
    ZSize NaturalSize(ZStmlContext& c) override;
    void PaintContent(ZStmlContext& c, const ZRect& box, bool inverted) override;

    int32_t kind = kNone;
    int32_t id = 0; // the image id, or the standard icon or bitmap index
};

class ZStmlLine : public ZStmlInlineElement {
public:
    ZStmlLine() {
        width.kind = ZStmlSize::kPercent;
        width.value = 100;
    }
    std::unique_ptr<ZStmlElement> Clone() const override { return std::make_unique<ZStmlLine>(*this); }
    ZSize NaturalSize(ZStmlContext& c) override;
    void PaintContent(ZStmlContext& c, const ZRect& box, bool inverted) override;

    int32_t thickness = 1;
    int32_t colorIndex = kColorShape;
    uint8_t alpha = 200;
    int32_t hspace = 6;
    int32_t vspace = 6;
};

class ZStmlRectangle : public ZStmlInlineElement {
public:
    std::unique_ptr<ZStmlElement> Clone() const override { return std::make_unique<ZStmlRectangle>(*this); }
    ZSize NaturalSize(ZStmlContext&) override { return {1, 1}; }
    void PaintContent(ZStmlContext& c, const ZRect& box, bool inverted) override;

    ZColor color{0xFFFF0000u};
    ZColor borderColor{0x00FFFFFFu};
};

// A bar from a middle value to the value, in a range, with a marker at the
// middle.
class ZStmlIndicator : public ZStmlInlineElement {
public:
    std::unique_ptr<ZStmlElement> Clone() const override { return std::make_unique<ZStmlIndicator>(*this); }
    ZSize NaturalSize(ZStmlContext&) override { return {1, 1}; }
    void PaintContent(ZStmlContext& c, const ZRect& box, bool inverted) override;

    // The pixel offsets of the middle and of the value in a box w wide.
    void BarOffsets(int32_t w, int32_t& middleAt, int32_t& valueAt) const;

    ZColor color{0xFFFF0000u};
    ZColor borderColor{0xFF000000u};
    double value = 0, minimum = 0, maximum = 1, middle = 0;
};

// The colour with red, green and blue each replaced by 255 minus itself.
ZColor InvertStmlRGB(ZColor color);
// The colour's brightest channel moved by 16 towards the middle grey, the
// others in proportion (black gives 16, 16, 16); alpha kept.
ZColor ShiftStmlBrightness(ZColor color);
